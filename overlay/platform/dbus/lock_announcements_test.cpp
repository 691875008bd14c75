/*
 * Feeds short sequences of announcements to isNew and compares the whole list of answers with the
 * expected one. The cases share one loop, but each starts with a fresh LockAnnouncements, so no
 * earlier change leaks into the next. Times are offsets from one start point, so nothing waits for
 * the clock.
 */
#include "platform/dbus/lock_announcements.h"

#include <gtest/gtest.h>

#include <vector>

namespace gp {
namespace {

using namespace std::chrono_literals;

struct Announcement {
  const char* source;
  bool locked;
  LockAnnouncements::Clock::duration at;
};

TEST(LockAnnouncements, MergesOnlyOtherSourcesSayingTheSameWithinTheWindow) {
  struct Case {
    const char* name;
    std::vector<Announcement> announcements;
    std::vector<bool> expectedNew;
  };
  // The window excludes its end: in "another source after the window" b speaks exactly 2 s after
  // a, 2 s < 2 s is false, and the answer is true.
  const Case cases[] = {
      {"one lock on three sources", {{"a", true, 0ms}, {"b", true, 10ms}, {"c", true, 1s}}, {true, false, false}},
      {"the same source twice", {{"a", false, 0ms}, {"a", false, 10ms}}, {true, true}},
      {"locked twice by one source", {{"a", true, 0ms}, {"a", true, 1s}}, {true, true}},
      {"another source after the window", {{"a", true, 0ms}, {"b", true, 2s}}, {true, true}},
      {"a repeat after merging", {{"a", true, 0ms}, {"b", true, 10ms}, {"b", true, 20ms}}, {true, false, true}},
      {"lock then unlock on two sources",
       {{"a", true, 0ms}, {"b", true, 5ms}, {"a", false, 10ms}, {"b", false, 15ms}},
       {true, false, true, false}},
      {"an unlock between ends the merge",
       {{"a", true, 0ms}, {"b", false, 5ms}, {"c", true, 10ms}},
       {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LockAnnouncements announcements;
    const auto start = LockAnnouncements::Clock::now();
    std::vector<bool> got;
    for (const Announcement& a : c.announcements) got.push_back(announcements.isNew(a.source, a.locked, start + a.at));
    EXPECT_EQ(got, c.expectedNew);
  }
}

}  // namespace
}  // namespace gp
