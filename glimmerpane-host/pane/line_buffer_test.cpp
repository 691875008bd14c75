#include "pane/line_buffer.h"

#include <gtest/gtest.h>

namespace gp::host {
namespace {

std::vector<std::string> linesOf(std::vector<std::string> chunks, std::size_t limit = 8) {
  std::vector<std::string> lines;
  LineBuffer buffer(limit, [&lines](std::string_view line) { lines.emplace_back(line); });
  for (const auto& chunk : chunks) buffer.feed(chunk);
  return lines;
}

TEST(LineBuffer, CutsLinesAcrossChunksAndDropsOverlongOnes) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(linesOf({"a\nbc\n"}), (Lines{"a", "bc"}));
  EXPECT_EQ(linesOf({"ab", "c\nd", "", "e\n"}), (Lines{"abc", "de"}));
  EXPECT_EQ(linesOf({"no end yet"}), Lines{});
  EXPECT_EQ(linesOf({"\n\n"}), (Lines{"", ""}));
  EXPECT_EQ(linesOf({"12345678\n"}), Lines{"12345678"});  // exactly the limit
  EXPECT_EQ(linesOf({"123456789\nok\n"}), Lines{"ok"});
  EXPECT_EQ(linesOf({"1234", "5678", "9abc", "def\nok\n"}), Lines{"ok"});  // too long only over chunks
}

}  // namespace
}  // namespace gp::host
