#include "playing/follower.h"

#include <gtest/gtest.h>

namespace gp::host {
namespace {

constexpr const char* kLrc =
    "[00:01.00]<00:01.00>One <00:01.50>two <00:02.00>three\n"
    "[00:04.00]Plain line here\n"
    "[00:08.00]Last";

// Wall time and monotonic time of the test's snapshots; only their differences matter.
constexpr double kWall = 1.7e12;

PlayerRecord playing(double positionMs, double rate, std::string title = "Song") {
  PlayerRecord record;
  record.track = {"mpv", std::move(title), "Artist", "file:///music/song.ogg"};
  record.positionMs = positionMs;
  record.rate = rate;
  record.updatedAtMs = kWall;
  return record;
}

class FollowerTest : public testing::Test {
 protected:
  // Takes a snapshot whose record was made at the moment it arrived (monotonic `atMs`).
  void snapshot(std::vector<PlayerRecord> players, double atMs) { follower.onSnapshot(players, atMs, kWall); }

  // (line index or -1, active words) at monotonic `atMs`.
  std::pair<int, std::size_t> shown(double atMs) const {
    Frame frame = follower.frameAt(atMs);
    return {frame.cue.line ? static_cast<int>(*frame.cue.line) : -1, frame.cue.activeWords};
  }

  int loads = 0;
  Follower follower{[this](const Track&) {
    ++loads;
    return TrackMedia{parseLrc(kLrc), "QUJD", {}, 0};
  }};
};

TEST_F(FollowerTest, ExtrapolatesAtTheRateBetweenSnapshots) {
  struct Case {
    const char* name;
    double position, rate, atMs;  // the snapshot
    double laterMs;               // when the frame is asked for
    std::pair<int, std::size_t> shown;
    std::optional<double> nextChangeAtMs;
  };
  const Case cases[] = {
      {"normal speed", 1000, 1, 0, 600, {0, 2}, 1000},
      {"double speed reaches each word in half the time", 1000, 2, 0, 250, {0, 2}, 500},
      {"before the first line", 0, 1, 0, 500, {-1, 0}, 1000},
  };
  for (const auto& c : cases) {
    Follower fresh{[](const Track&) { return TrackMedia{parseLrc(kLrc), "", {}, 0}; }};
    fresh.onSnapshot({playing(c.position, c.rate)}, c.atMs, kWall);
    Frame frame = fresh.frameAt(c.laterMs);
    ASSERT_TRUE(frame.track) << c.name;
    EXPECT_EQ(frame.cue.line ? static_cast<int>(*frame.cue.line) : -1, c.shown.first) << c.name;
    EXPECT_EQ(frame.cue.activeWords, c.shown.second) << c.name;
    EXPECT_EQ(frame.nextChangeAtMs, c.nextChangeAtMs) << c.name;
  }
}

TEST_F(FollowerTest, PausedPlayerStaysShownAndStill) {
  snapshot({playing(1000, 1)}, 0);
  snapshot({playing(1600, 0)}, 600);
  Frame frame = follower.frameAt(60000);
  ASSERT_TRUE(frame.track);
  EXPECT_EQ(frame.cue.activeWords, 2u);
  EXPECT_FALSE(frame.nextChangeAtMs);  // no wake-up while nothing moves
}

TEST_F(FollowerTest, PositionIsMovedOnFromWhenTheRecordWasMade) {
  PlayerRecord record = playing(1000, 1);
  record.updatedAtMs = kWall - 600;  // made 0.6 s before the snapshot arrived
  follower.onSnapshot({record}, 0, kWall);
  EXPECT_EQ(shown(0), std::make_pair(0, std::size_t{2}));

  // A stamp from another clock (days away) adds nothing.
  Follower skewed{[](const Track&) { return TrackMedia{parseLrc(kLrc), "", {}, 0}; }};
  record.updatedAtMs = kWall - 86400000.0;
  skewed.onSnapshot({record}, 0, kWall);
  EXPECT_EQ(skewed.frameAt(0).cue.activeWords, 1u);
}

TEST_F(FollowerTest, SeekBackwardsFollowsButStaleReadingsDoNot) {
  snapshot({playing(6500, 1)}, 0);
  EXPECT_EQ(shown(0), std::make_pair(1, std::size_t{2}));
  // A seek back to the first line.
  snapshot({playing(1000, 1)}, 4000);
  EXPECT_EQ(shown(4000), std::make_pair(0, std::size_t{1}));

  // At 4000 + 510 the second word (1500) is lit; readings 20 ms and 300 ms behind (a late or
  // coarse answer) must not put it out.
  snapshot({playing(1490, 1)}, 4510);
  EXPECT_EQ(shown(4510), std::make_pair(0, std::size_t{2}));
  snapshot({playing(1300, 1)}, 4600);
  EXPECT_EQ(shown(4600), std::make_pair(0, std::size_t{2}));
  // The player said it seeked: the clock follows at once, back too.
  follower.seek(1200, 4700);
  EXPECT_EQ(shown(4700), std::make_pair(0, std::size_t{1}));
}

TEST_F(FollowerTest, AFollowedPlayerMissingFromASnapshotStaysWhileItsNameIsOwned) {
  bool owned = true;
  follower.setOwnerCheck([&owned](const std::string& player) { return owned && player == "mpv"; });
  snapshot({playing(1000, 1)}, 0);
  // Busy for a snapshot or two: still shown, still moving.
  snapshot({}, 1000);
  snapshot({}, 2000);
  ASSERT_TRUE(follower.frameAt(2000).track);
  EXPECT_EQ(shown(2000), std::make_pair(0, std::size_t{3}));
  // Answering again, then missing too long: dropped.
  snapshot({playing(3000, 1)}, 2000);
  for (double t : {3000.0, 4000.0, 5000.0}) snapshot({}, t);
  EXPECT_FALSE(follower.frameAt(5000).track);
  // Gone from the bus: dropped at once.
  snapshot({playing(1000, 1)}, 6000);
  owned = false;
  snapshot({}, 7000);
  EXPECT_FALSE(follower.frameAt(7000).track);
}

TEST_F(FollowerTest, LoadsMediaOncePerTrackAndForgetsAVanishedPlayer) {
  snapshot({playing(1000, 1)}, 0);
  snapshot({playing(2000, 1)}, 1000);
  EXPECT_EQ(loads, 1);
  Frame frame = follower.frameAt(1000);
  ASSERT_TRUE(frame.track);
  EXPECT_EQ(frame.media->artworkBase64, "QUJD");

  snapshot({playing(0, 1, "Next song")}, 2000);
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(follower.frameAt(2000).track->title, "Next song");

  snapshot({}, 3000);
  EXPECT_FALSE(follower.frameAt(3000).track);
}

}  // namespace
}  // namespace gp::host
