/*
 * Runs LRC texts through parseLrc and single tag bodies through parseTimestamp, and compares what
 * comes back with fixed expectations. The two describe overloads flatten parsed lines into short
 * strings, so the table in the first test can hold start times, words and the word-timed mark as
 * plain text. The other tests check what such strings would show poorly: that the words join to
 * the line's text, where oversized input is cut, and which tag bodies are refused.
 */
#include "lyrics/lrc.h"

#include <gtest/gtest.h>

namespace gp::host {
namespace {

// Has the same value as kMaxLrcBytes in lyrics_file.h; when that limit changes, this one has to
// follow for the angle bracket test to keep its size.
constexpr std::size_t kMaxLrcTestBytes = 1 << 20;  // the largest file the host reads

// A line as "START [word]start[word]start…"; a word-timed line is marked with '*'.
std::string describe(const LyricLine& line) {
  // A pause has no words, so it comes out as its time and a trailing space, as in "3000 ".
  std::string out = std::to_string(line.startMs) + (line.wordTimed ? "* " : " ");
  for (const auto& word : line.words) out += "[" + word.text + "]" + std::to_string(word.startMs);
  return out;
}

std::vector<std::string> describe(const Lyrics& lyrics) {
  std::vector<std::string> out;
  for (const auto& line : lyrics.lines) out.push_back(describe(line));
  return out;
}

TEST(Lrc, ReadsLinesAndWords) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // Spread times are line start + span * index / count, in whole milliseconds rounded down. In the
  // first row "Hello world" spans 12000 to 14500, so its second word starts at 12000 + 2500 * 1 /
  // 2 = 13250; the last line takes 5000 ms, which puts its words at +0, +1666 and +3333.
  // Word-timed rows keep the tag times, except that a time running backwards is raised to that of
  // the word before it: 1500 becomes 2000.
  const Case cases[] = {
      {"plain lines spread their words until the next line, the last one over 5 s",
       "[00:12.00]Hello world\n[00:14.50]Second line here\n",
       {"12000 [Hello ]12000[world]13250", "14500 [Second ]14500[line ]16166[here]17833"}},
      {"word timing; the tag after the last word only ends it",
       "[00:12.00]<00:12.00>Hello <00:12.50>big <00:13.10>world<00:14.00>",
       {"12000* [Hello ]12000[big ]12500[world]13100"}},
      {"syllables are timed apart without spaces; spaces around tags collapse",
       "[00:01.00]<00:01.00> Won<00:01.20>der<00:01.40>ful <00:01.80> day ",
       {"1000* [Won]1000[der]1200[ful ]1400[day]1800"}},
      {"text before the first word tag starts with the line",
       "[00:05.00]Oh <00:05.40>yes",
       {"5000* [Oh ]5000[yes]5400"}},
      {"a word never starts before the one ahead of it",
       "[00:01.00]<00:02.00>a <00:01.50>b",
       {"1000* [a ]2000[b]2000"}},
      {"a positive offset shows lyrics earlier", "[offset:+500]\n[00:10.00]Early", {"9500 [Early]9500"}},
      {"a negative offset later, wherever the tag is", "[00:10.00]Late\n[offset: -250]", {"10250 [Late]10250"}},
      {"a malformed offset is ignored", "[offset:soon]\n[00:10.00]Same", {"10000 [Same]10000"}},
      {"several tags repeat a line in time order",
       "[00:30.00][00:10.00]Chorus\n[00:20.00]Verse",
       {"10000 [Chorus]10000", "20000 [Verse]20000", "30000 [Chorus]30000"}},
      {"a repeated word-timed line moves its words along",
       "[00:10.00][00:40.00]<00:10.00>La <00:10.50>la",
       {"10000* [La ]10000[la]10500", "40000* [La ]40000[la]40500"}},
      {"malformed lines are skipped",
       "[ar:Someone]\n[ti:Song]\nno tags here\n[00:1x.00]bad\n[00:75.00]bad seconds\n[-00:01.00]negative\n"
       "[00:05.00]Good\n[00:06.00 unclosed\n[]\n[00:07.00.5]two fractions",
       {"5000 [Good]5000"}},
      {"angle brackets without a time are text",
       "[00:07.00]<3 you <00:07.5x>more",
       {"7000 [<3 ]7000[you ]8666[<00:07.5x>more]10333"}},
      {"CR LF line ends", "[00:01.00]One\r\n[00:02.00]Two\r\n", {"1000 [One]1000", "2000 [Two]2000"}},
      {"a BOM before the first tag", "\xEF\xBB\xBF[00:01.00]One", {"1000 [One]1000"}},
      {"time formats",
       "[1:02]a\n[01:02.5]b\n[01:02.345]c\n[01:02:34]d\n[100:00.00]e",
       {"62000 [a]62000", "62340 [d]62340", "62345 [c]62345", "62500 [b]62500", "6000000 [e]6000000"}},
      {"an empty line is a pause",
       "[00:01.00]One\n[00:03.00]\n[00:05.00]Two",
       {"1000 [One]1000", "3000 ", "5000 [Two]5000"}},
      {"whitespace runs become one space",
       "  [00:01.00]   lots   of\tspace   ",
       {"1000 [lots ]1000[of ]2666[space]4333"}},
      {"lines at the same time keep the file's order, both spread to the next time",
       "[00:01.00]A b\n[00:01.00]C\n[00:03.00]D",
       {"1000 [A ]1000[b]2000", "1000 [C]1000", "3000 [D]3000"}},
  };
  for (const auto& c : cases) {
    // Compares the full list, so a missing, extra or misplaced line fails as well; EXPECT lets the
    // later rows still run.
    EXPECT_EQ(describe(parseLrc(c.text)), c.lines) << c.name;
  }
}

TEST(Lrc, WordsJoinToTheLine) {
  // White space is only remembered until another character arrives. The blank segment after the 3
  // s tag therefore adds neither a word nor a trailing space, and the tab and space between b and
  // c become one space.
  Lyrics lyrics = parseLrc("[00:01.00] <00:01.00> a  <00:02.00>b\t c <00:03.00>  \n[00:04.00]x  y z ");
  ASSERT_EQ(lyrics.lines.size(), 2u);
  for (const auto& line : lyrics.lines) {
    std::string joined;
    for (const auto& word : line.words) joined += word.text;
    EXPECT_EQ(joined, line.text);
  }
  EXPECT_EQ(lyrics.lines[0].text, "a b c");
  EXPECT_EQ(lyrics.lines[1].text, "x y z");
}

TEST(Lrc, BoundsWhatAFileCanTake) {
  // A long line is cut on a character boundary: 1999 bytes, then a 2-byte letter that does not fit.
  std::string longLine = "[00:01.00]" + std::string(1999, 'a') + "\xC3\xA9" + " more";
  // buildLine stops reading once the text is over the limit, here at 2001 bytes. Byte 2000 is the
  // second half of the two-byte letter, so the cut steps back to 1999 and the letter goes as a
  // whole.
  Lyrics cut = parseLrc(longLine);
  ASSERT_EQ(cut.lines.size(), 1u);
  EXPECT_EQ(cut.lines[0].text, std::string(1999, 'a'));
  EXPECT_EQ(cut.lines[0].words.size(), 1u);

  std::string manyLines;
  for (int i = 0; i < 6000; ++i) manyLines += "[00:01.00]x\n";
  EXPECT_EQ(parseLrc(manyLines).lines.size(), kMaxLyricLines);

  // A line of '<' with a '>' only at its end is read in linear time, not quadratic (tens of seconds).
  std::string angles = "[00:01.00]" + std::string(kMaxLrcTestBytes, '<') + ">";
  // No '<' here opens a time tag, so the whole row stays one segment of text and is cut like any
  // long line.
  EXPECT_EQ(parseLrc(angles).lines.at(0).text.size(), kMaxLineTextBytes);

  std::string manyTags;
  for (int i = 0; i < 6000; ++i) manyTags += "[00:01.00]";
  // All these tags sit on one row, so the limit must also hold while the row's copies are added,
  // not just between rows.
  EXPECT_EQ(parseLrc(manyTags + "x").lines.size(), kMaxLyricLines);
}

TEST(Lrc, Timestamps) {
  struct Case {
    const char* body;
    // -1 marks a body that must be refused; it cannot clash with a real time, since signs are not
    // accepted.
    std::int64_t ms;
  };
  // A fraction is scaled by its number of digits: ".1" is 100 ms, ".12" is 120 ms and ".123" is
  // 123 ms. The largest body gives (9999 * 60 + 59) * 1000 + 999 = 599999999.
  const Case cases[] = {
      {"00:00", 0},
      {"0:05", 5000},
      {"03:07.1", 187100},
      {"03:07.12", 187120},
      {"03:07.123", 187123},
      {"03:07:12", 187120},
      {"9999:59.999", 599999999},
      {"03:60", -1},
      {"03", -1},
      {":07", -1},
      {"03:", -1},
      {"03:07.", -1},
      {"03:07.1234", -1},
      {"03:7x", -1},
      {"+3:07", -1},
      {"12345:00", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(parseTimestamp(c.body), c.ms) << c.body;
}

}  // namespace
}  // namespace gp::host
