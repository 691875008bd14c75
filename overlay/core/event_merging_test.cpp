/*
 * Runs mergeWaitingEvents over short queues of literal event lines and compares both what stays
 * and its order: cancelling lock events, events of which only the newest counts, and a long run of
 * toggles.
 */
#include "core/event_merging.h"

#include <gtest/gtest.h>

#include <vector>

namespace gp {
namespace {

// Lock, unlock and preview lines are recognised by their whole text, so a missing newline or an
// added space would make them unknown events.
const std::string L = "{\"locked\":true}\n";
const std::string U = "{\"locked\":false}\n";
const std::string C = "{\"previewClosed\":true}\n";
const std::string E = "{\"error\":\"Native lock-screen space is unavailable on this macOS version.\"}\n";
std::string position(double x) { return "{\"position\":{\"x\":" + std::to_string(x) + ",\"y\":0.5}}\n"; }

std::vector<std::string> merged(std::vector<std::string> lines) {
  std::deque<std::string> waiting(lines.begin(), lines.end());
  mergeWaitingEvents(waiting);
  return {waiting.begin(), waiting.end()};
}

TEST(EventMerging, LockEventsThatCancelGoAndTheNewestStateStays) {
  struct Case {
    std::vector<std::string> waiting;
    std::vector<std::string> expected;
  };
  // In the last case L and U cancel across C, so the lock that stays is the later one, behind C.
  const Case cases[] = {
      {{L, U}, {}},     {{U, L}, {}},     {{L, U, L}, {L}},       {{L, U, L, U, L, U, L, U}, {}},
      {{L, L, U}, {}},                                             // a repeated lock counts once
      {{L, L, L}, {L}}, {{U, L, U}, {U}}, {{L, C, U, L}, {C, L}},  // other events keep their order around the lock
                                                                   // events
  };
  for (const auto& c : cases) EXPECT_EQ(merged(c.waiting), c.expected);
}

TEST(EventMerging, NewestPositionAndOneOfEachOtherEventStay) {
  // The later duplicate survives in its own place, which is why E ends up after position 0.3.
  EXPECT_EQ(merged({position(0.1), L, position(0.2), C, C, E, position(0.3), E}),
            (std::vector{L, C, position(0.3), E}));
  // Shares its start with an unlock line but is not equal to it, so it must not count as one.
  const std::string ready = "{\"locked\":false,\"ready\":true}\n";
  EXPECT_EQ(merged({ready, ready}), (std::vector{ready, ready}));  // what it does not know stays
}

TEST(EventMerging, ThousandsOfTogglesShrinkToTheLastState) {
  std::vector<std::string> toggles;
  // Even indexes are locks: 2500 pairs cancel and the lock at index 5000 is left.
  for (int i = 0; i < 5001; ++i) toggles.push_back(i % 2 ? U : L);
  EXPECT_EQ(merged(toggles), std::vector{L});
}

}  // namespace
}  // namespace gp
