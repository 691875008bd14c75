/*
 * Checks the break and cutting functions on small runs, mostly through tables of input and
 * expected output. Runs are built from plain strings and compared as strings again, so the number
 * of runs and the place of each cut count, while fonts and colours are not compared.
 */
#include "platform/drawing/text_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gp {
namespace {

std::vector<TextRun> runsOf(std::vector<std::string> texts) {
  std::vector<TextRun> runs;
  for (auto& text : texts) runs.push_back({std::move(text), Font{}, Color::white()});
  return runs;
}

std::vector<std::string> textsOf(const std::vector<TextRun>& runs) {
  std::vector<std::string> texts;
  for (const auto& run : runs) texts.push_back(run.text);
  return texts;
}

const std::string kLs(kLineSeparator);

TEST(TextBreaks, EveryLineBreakBecomesOneLineSeparator) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> out;
  };
  // CR LF is one break but LF CR is two, since only an LF after a CR is dropped. The U+2029
  // literal is split in two because the "b" would otherwise be read as another hex digit of the
  // escape.
  const Case cases[] = {
      {{"a\nb"}, {"a" + kLs + "b"}},
      {{"a\rb"}, {"a" + kLs + "b"}},
      {{"a\r\nb"}, {"a" + kLs + "b"}},
      {{"a\r\r\nb"}, {"a" + kLs + kLs + "b"}},
      {{"a\n\rb"}, {"a" + kLs + kLs + "b"}},
      {{"a\xE2\x80\xA9"
        "b"},
       {"a" + kLs + "b"}},
      {{"a" + kLs + "b"}, {"a" + kLs + "b"}},
      // A CR LF pair split over two runs is one break.
      {{"a\r", "\nb"}, {"a" + kLs, "b"}},
      {{"a\r", "", "\nb"}, {"a" + kLs, "", "b"}},
      {{"no breaks"}, {"no breaks"}},
  };
  for (const auto& c : cases) {
    auto runs = runsOf(c.in);
    unifyLineBreaks(runs);
    EXPECT_EQ(textsOf(runs), c.out) << testing::PrintToString(c.in);
  }
}

TEST(TextBreaks, KeepsTheFirstLinesAndSaysWhetherItCut) {
  struct Case {
    std::vector<std::string> in;
    int lines;
    std::size_t maxBytes;
    std::vector<std::string> out;
    bool cut;
  };
  // Expected lists may be shorter than the input, as runs after the cut are removed: "ab", "cd",
  // "ef" limited to 3 bytes leaves "ab" and "c".
  const Case cases[] = {
      {{"one" + kLs + "two"}, 2, 100, {"one" + kLs + "two"}, false},
      {{"one" + kLs + "two" + kLs + "three"}, 2, 100, {"one" + kLs + "two"}, true},
      // Breaks at the end hide no text: nothing to mark as cut.
      {{"one" + kLs + "two" + kLs + kLs}, 2, 100, {"one" + kLs + "two"}, false},
      {{"one" + kLs, kLs, ""}, 1, 100, {"one"}, false},
      {{"one", kLs + "two", kLs + "three"}, 2, 100, {"one", kLs + "two"}, true},
      {{"one", kLs + "two", kLs, "three"}, 2, 100, {"one", kLs + "two"}, true},
      {{"one" + kLs + "two"}, 1, 100, {"one"}, true},
      {{"abcdef"}, 1, 4, {"abcd"}, true},
      // The byte limit never splits a character (é is two bytes).
      {{"ab\xC3\xA9"}, 1, 3, {"ab"}, true},
      {{"ab", "cd", "ef"}, 1, 3, {"ab", "c"}, true},
  };
  for (const auto& c : cases) {
    auto runs = runsOf(c.in);
    // The call changes the runs, so it has to come before their texts are compared.
    EXPECT_EQ(keepFirstLines(runs, c.lines, c.maxBytes), c.cut) << testing::PrintToString(c.in);
    EXPECT_EQ(textsOf(runs), c.out) << testing::PrintToString(c.in);
  }
}

TEST(TextBreaks, TheEllipsisReplacesTrailingBreaksAndSpaces) {
  const std::string ellipsis(kEllipsis);
  // The empty last run is passed over, then the middle one loses a space, a break and another
  // space. Its leading space stays, and the ellipsis goes into the empty run rather than after
  // "two".
  auto runs = runsOf({"one", " two " + kLs + " ", ""});
  endWithEllipsis(runs);
  EXPECT_EQ(textsOf(runs), (std::vector<std::string>{"one", " two", ellipsis}));
}

TEST(TextBreaks, ThousandsOfBreaksAreCutBeforeAnyIsCopied) {
  std::string lyric;
  // Each "la" and its break take 5 bytes once unified, 499900 in all. The second break is at byte
  // 7, so the line limit makes the cut here and the limit of 8192 bytes is not reached.
  for (int i = 0; i < 99980; ++i) lyric += "la\n";
  auto runs = runsOf({lyric});
  unifyLineBreaks(runs);
  EXPECT_TRUE(keepFirstLines(runs, 2, 8192));
  EXPECT_EQ(textsOf(runs), (std::vector<std::string>{"la" + kLs + "la"}));
}

}  // namespace
}  // namespace gp
