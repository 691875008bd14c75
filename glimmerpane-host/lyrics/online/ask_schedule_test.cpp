#include "lyrics/online/ask_schedule.h"

#include <gtest/gtest.h>

namespace gp::host {
namespace {

using Kind = OnlineStatus::Kind;

const OnlineAnswer kFailed{OnlineAnswer::Kind::Failed, {}, "the server answered 500"};
const OnlineAnswer kNotFound{OnlineAnswer::Kind::NotFound, {}, {}};
const OnlineAnswer kFound{OnlineAnswer::Kind::Synced, "[00:01.00]x", {}};

// A track asked at t0 whose tries keep failing: the waits double from a minute up to an hour, and
// the track is never asked twice within a minute.
TEST(AskSchedule, FailuresBackOffFromAMinuteToAnHour) {
  AskSchedule schedule;
  double now = 1'000'000;
  EXPECT_EQ(schedule.status("k", std::nullopt, now).kind, Kind::Ask);
  const double waits[] = {60, 120, 240, 480, 960, 1920, 3600, 3600};
  for (double wait : waits) {
    schedule.asked("k", now);
    EXPECT_EQ(schedule.status("k", std::nullopt, now + 5).kind, Kind::Asking);
    schedule.finished("k", kFailed);
    OnlineStatus waiting = schedule.status("k", std::nullopt, now + wait - 1);
    EXPECT_EQ(waiting.kind, Kind::Waiting) << wait;
    EXPECT_EQ(waiting.untilS, now + wait) << wait;
    EXPECT_EQ(waiting.lastError, "the server answered 500");
    EXPECT_EQ(schedule.status("k", std::nullopt, now + wait).kind, Kind::Ask) << wait;
    now += wait;
  }
  // An answer ends the back-off; even then the track waits a minute before it may be asked again.
  schedule.asked("k", now);
  schedule.finished("k", kFound);
  EXPECT_EQ(schedule.status("k", std::nullopt, now + 59).kind, Kind::Waiting);
  EXPECT_EQ(schedule.status("k", std::nullopt, now + 59).lastError, "");
  EXPECT_EQ(schedule.status("k", std::nullopt, now + 60).kind, Kind::Ask);
  schedule.asked("k", now + 60);
  schedule.finished("k", kFailed);
  EXPECT_EQ(schedule.status("k", std::nullopt, now + 120).kind, Kind::Ask);
  // Other tracks have their own schedule.
  EXPECT_EQ(schedule.status("other", std::nullopt, now + 61).kind, Kind::Ask);
}

TEST(AskSchedule, AnswerWithoutLyricsIsRememberedForAWeek) {
  AskSchedule schedule;
  const double at = 1'700'000'000;
  const double week = 7 * 24 * 3600;
  schedule.asked("k", at);
  schedule.finished("k", kNotFound);
  for (auto kind : {OnlineAnswer::Kind::NotFound, OnlineAnswer::Kind::PlainOnly, OnlineAnswer::Kind::Instrumental}) {
    RememberedAnswer note{kind, static_cast<std::int64_t>(at)};
    OnlineStatus status = schedule.status("k", note, at + week - 1);
    EXPECT_EQ(status.kind, Kind::Remembered);
    EXPECT_EQ(status.untilS, at + week);
    EXPECT_EQ(status.answer, kind);
    EXPECT_EQ(schedule.status("k", note, at + week).kind, Kind::Ask);
    // A fresh run (nothing tried yet) reads the same from the note.
    EXPECT_EQ(AskSchedule().status("k", note, at + 10).kind, Kind::Remembered);
  }
  // A note dated well into the future was written by a wrong clock: it is not believed.
  RememberedAnswer future{OnlineAnswer::Kind::NotFound, static_cast<std::int64_t>(at + 3 * 24 * 3600)};
  EXPECT_EQ(AskSchedule().status("k", future, at).kind, Kind::Ask);
}

TEST(AskSchedule, ClockSetBackDoesNotStretchTheWait) {
  AskSchedule schedule;
  schedule.asked("k", 10'000);
  schedule.finished("k", kFailed);
  OnlineStatus status = schedule.status("k", std::nullopt, 5'000);
  EXPECT_EQ(status.kind, Kind::Waiting);
  EXPECT_EQ(status.untilS, 5'060);
}

TEST(AskSchedule, ForgetsTheOldestTracksBeyondItsBound) {
  AskSchedule schedule;
  for (std::size_t i = 0; i <= kMaxAttempts; ++i) {
    schedule.asked(std::to_string(i), 1000 + static_cast<double>(i));
    schedule.finished(std::to_string(i), kFailed);
  }
  EXPECT_EQ(schedule.status("0", std::nullopt, 1030).kind, Kind::Ask);
  EXPECT_EQ(schedule.status("1", std::nullopt, 1030).kind, Kind::Waiting);
  EXPECT_EQ(schedule.status(std::to_string(kMaxAttempts), std::nullopt, 1030).kind, Kind::Waiting);
}

TEST(AskSchedule, DescribesEachState) {
  const std::string server = "https://lrclib.net";
  // Noon UTC: the same date in every time zone within twelve hours of it.
  const double noon = 1797940800;  // 2026-12-22 12:00 UTC
  struct Case {
    OnlineStatus status;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {{Kind::Ask, 0, {}, {}}, {"not asked yet", server}},
      {{Kind::Asking, 0, {}, {}}, {"asked", server, "waiting for the answer"}},
      {{Kind::Remembered, noon, OnlineAnswer::Kind::NotFound, {}}, {"not found on", server, "2026-12-22"}},
      {{Kind::Remembered, noon, OnlineAnswer::Kind::Instrumental, {}}, {"instrumental", "2026-12-22"}},
      {{Kind::Remembered, noon, OnlineAnswer::Kind::PlainOnly, {}}, {"only plain lyrics", "2026-12-22"}},
      {{Kind::Waiting, noon, {}, "the name was not found"}, {"offline", "the name was not found", "2026-12-22"}},
      {{Kind::Waiting, noon, {}, ""}, {"asked", "lately", "2026-12-22"}},
  };
  for (const auto& c : cases) {
    std::string text = describeOnlineStatus(c.status, server);
    for (const auto& word : c.words) EXPECT_NE(text.find(word), std::string::npos) << text << " lacks " << word;
  }
}

}  // namespace
}  // namespace gp::host
