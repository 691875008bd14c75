#include "platform/base/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace gp {
namespace {

using namespace std::string_literals;

TEST(Unicode, RepairReplacesInvalidSequencesAndKeepsNul) {
  struct Case {
    std::string bytes;
    std::string valid;
  };
  const Case cases[] = {
      {"plain é €", "plain é €"},
      {"a\xff!", "a\uFFFD!"},
      {"\xc3", "\uFFFD"},                  // cut off
      {"\xc0\xb1", "\uFFFD\uFFFD"},        // overlong '1'
      {"a\0b"s, "a\0b"s},                  // NUL is valid UTF-8
      {"\xff\0\xff"s, "\uFFFD\0\uFFFD"s},  // and survives next to a repair
  };
  for (const auto& c : cases) EXPECT_EQ(makeValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(Unicode, ReadsOneCharacterOrOneInvalidByte) {
  struct Case {
    std::string text;
    std::optional<char32_t> codePoint;
    std::size_t length;
  };
  const Case cases[] = {
      {"7x", U'7', 1},
      {"\u0663", U'\u0663', 2},
      {"\u20ac", U'\u20ac', 3},
      {"\U0001D7D8", U'\U0001D7D8', 4},
      {"\0x"s, U'\0', 1},
      {"\xc0\xb1", std::nullopt, 1},          // overlong
      {"\xe0\x80\xb1", std::nullopt, 1},      // overlong
      {"\xed\xa0\x80", std::nullopt, 1},      // a surrogate
      {"\xf4\x90\x80\x80", std::nullopt, 1},  // beyond U+10FFFF
      {"\xe2\x82", std::nullopt, 1},          // cut off
      {"\x82", std::nullopt, 1},              // a lone continuation byte
  };
  for (const auto& c : cases) {
    const Utf8Character read = firstCharacter(c.text);
    EXPECT_EQ(read.codePoint, c.codePoint) << c.text;
    EXPECT_EQ(read.length, c.length) << c.text;
  }
}

TEST(Unicode, DecimalDigitsOfEveryScript) {
  struct Case {
    char32_t c;
    std::optional<int> value;
  };
  const Case cases[] = {
      {U'0', 0},
      {U'9', 9},
      {U'\u0663', 3},      // Arabic-Indic three
      {U'\U0001D7D8', 0},  // mathematical double-struck zero
      {U'\U0001FBF9', 9},  // segmented digit nine
      {U'a', std::nullopt},
      {U'\u00b2', std::nullopt},  // superscript two is no decimal digit
      {U'\u2166', std::nullopt},  // Roman numeral seven
      {U'\0', std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decimalDigitValue(c.c), c.value) << static_cast<std::uint32_t>(c.c);
}

TEST(Unicode, EqualNfcComparesWholeTextsNulsIncluded) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  const Case cases[] = {
      {"Hello\0 world"s, "Hello\0 OTHER WORDS"s, false}, {"Hello\0"s, "Hello"s, false}, {"\0a"s, "\0b"s, false},
      {"caf\xC3\xA9\0x"s, "cafe\xCC\x81\0x"s, true},  // composed and decomposed é, then NUL
      {"caf\xC3\xA9"s, "cafe\xCC\x81"s, true},           {"a\0\0b"s, "a\0\0b"s, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(equalNFC(c.a, c.b), c.equal) << testing::PrintToString(c.a) << " vs " << testing::PrintToString(c.b);
  }
}

}  // namespace
}  // namespace gp
