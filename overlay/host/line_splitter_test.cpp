/*
 * Checks the splitter on short inputs with a limit of 10 bytes, cut into chunks as reads might cut
 * them, and then on one line of about 4 MB to see that its buffer does not grow.
 */
#include "host/line_splitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace gp {
namespace {

std::vector<std::string> split(const std::vector<std::string>& chunks, std::size_t maxBytes = 10) {
  std::vector<std::string> lines;
  // The line is copied, because the splitter clears its buffer after the handler returns.
  LineSplitter splitter(maxBytes, [&](std::string& line) { lines.push_back(line); });
  for (const auto& chunk : chunks) splitter.feed(chunk);
  splitter.finish();
  return lines;
}

TEST(LineSplitter, CutsLinesAndRemovesTerminators) {
  struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"lf", {"a\nb\n"}, {"a", "b"}},
      {"cr lf reads like lf", {"a\r\nb\n"}, {"a", "b"}},
      {"only the cr before the lf goes", {"a\r\r\n"}, {"a\r"}},
      {"last line without lf is used unchanged", {"a\nb\r"}, {"a", "b\r"}},
      {"empty lines are lines", {"\n\r\n"}, {"", ""}},
      {"a line split across reads", {"ab", "c\nd", "e\n"}, {"abc", "de"}},
      {"no bytes, no line", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(split(c.chunks), c.lines) << c.name;
}

TEST(LineSplitter, DropsLinesOverTheLimitAndKeepsTheNext) {
  const std::string ten(10, 'x');
  EXPECT_EQ(split({ten + "\n"}), std::vector<std::string>{ten});
  EXPECT_EQ(split({ten + "\r\n"}), std::vector<std::string>{ten});
  // These 11 bytes still fit while being collected, but no CR comes off the end, so the length
  // check in `endLine` drops them. The next line must start clean.
  EXPECT_EQ(split({ten + "y\nok\n"}), std::vector<std::string>{"ok"});
  // A last line is used unchanged, so its CR counts.
  EXPECT_EQ(split({ten + "\r"}), std::vector<std::string>{});
}

TEST(LineSplitter, StreamsPastAnOverlongLineWithoutHoldingIt) {
  // The handler is given the splitter's own buffer, so its capacity is what the splitter holds.
  constexpr std::size_t kMax = 1000;
  std::vector<std::string> lines;
  std::size_t largestHeld = 0;
  LineSplitter splitter(kMax, [&](std::string& line) {
    lines.push_back(line);
    largestHeld = std::max(largestHeld, line.capacity());
  });
  splitter.feed("{}\n");
  // Capacity after a short line is the baseline, as the buffer is reserved in the constructor.
  const std::size_t heldAtStart = largestHeld;
  const std::string chunk(4096, 'z');
  for (int i = 0; i < 1000; ++i) splitter.feed(chunk);  // 4 MB of one line
  // The LF ends the skipped line without a handler call; the second `{}` then reports the capacity
  // again.
  splitter.feed("\n{}\n");
  splitter.finish();
  EXPECT_EQ(lines, (std::vector<std::string>{"{}", "{}"}));
  EXPECT_LE(heldAtStart, 2 * kMax);
  EXPECT_EQ(largestHeld, heldAtStart) << "the over-long line was held";
}

}  // namespace
}  // namespace gp
