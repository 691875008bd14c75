#include "lyrics/timing.h"

#include <gtest/gtest.h>

namespace gp::host {
namespace {

TEST(Timing, LineAndWordsAtAPosition) {
  Lyrics lyrics = parseLrc(
      "[00:01.00]<00:01.00>One <00:01.50>two <00:02.00>three\n"
      "[00:04.00]Plain line here\n"
      "[00:07.00]\n"
      "[00:08.00]Last");
  struct Case {
    std::int64_t position;
    std::optional<std::size_t> line;
    std::size_t activeWords;
    std::optional<std::int64_t> nextChange;
  };
  const Case cases[] = {
      {0, std::nullopt, 0, 1000},                        // before the first line
      {999, std::nullopt, 0, 1000}, {1000, 0, 1, 1500},  // a line's first word starts with it
      {1499, 0, 1, 1500},           {1500, 0, 2, 2000},
      {2000, 0, 3, 4000},                                // all words sung: the next line is the next change
      {3999, 0, 3, 4000},           {4000, 1, 1, 5000},  // a plain line's words share the 3 s until the next line
      {5000, 1, 2, 6000},           {6500, 1, 3, 7000},
      {7000, 2, 0, 8000},          // a pause
      {8000, 3, 1, std::nullopt},  // nothing changes after the last word
      {100000, 3, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cueAt(lyrics, c.position), (Cue{c.line, c.activeWords, c.nextChange})) << c.position;
  }
}

TEST(Timing, NoLines) { EXPECT_EQ(cueAt(Lyrics{}, 5000), Cue{}); }

}  // namespace
}  // namespace gp::host
