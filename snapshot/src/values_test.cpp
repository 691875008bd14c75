/*
 * Pins down the fallbacks and limits of the three value readers, mostly with tables of given and
 * expected values. Lengths are measured through GLib's UTF-16 conversion, independently of the
 * count that text keeps itself.
 */
#include "values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tunewhisk {
namespace {

// UTF-16 length of valid UTF-8, the way the cut counts.
std::size_t utf16Length(const std::string& utf8) {
  glong units = 0;
  // The conversion returns null for invalid UTF-8, which fails the expectation; g_free accepts
  // null.
  gunichar2* wide = g_utf8_to_utf16(utf8.c_str(), -1, nullptr, &units, nullptr);
  EXPECT_NE(wide, nullptr) << "not valid UTF-8";
  g_free(wide);
  return static_cast<std::size_t>(units);
}

std::string repeat(const std::string& piece, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) all += piece;
  return all;
}

const std::string clef = "\xF0\x9D\x84\x9E";  // U+1D11E, a surrogate pair in UTF-16

struct TextCase {
  const char* name;
  std::string given;
  std::string expected;
};

// The limit counts neither bytes nor characters: 8192 two-byte characters fit, but only 4096
// clefs, at two units each. After 8191 letters one unit is free, too few for a clef, and the "b"
// behind it goes too, because the text ends at the cut.
TEST(Text, CutsAt8192Utf16Units) {
  const TextCase cases[] = {
      {"short text unchanged", "Song", "Song"},
      {"empty text", "", ""},
      {"exactly 8192 units", repeat("a", 8192), repeat("a", 8192)},
      {"10000 units cut", repeat("a", 10000), repeat("a", 8192)},
      {"two-byte characters count one unit", repeat("\xC3\xA9", 9000), repeat("\xC3\xA9", 8192)},
      {"pair ending exactly at the cut kept", repeat("a", 8190) + clef + "b", repeat("a", 8190) + clef},
      {"pair across the cut dropped whole", repeat("a", 8191) + clef + "b", repeat("a", 8191)},
      {"pairs only", repeat(clef, 5000), repeat(clef, 4096)},
  };
  for (const TextCase& c : cases) {
    std::string result = text(Value(c.given));
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_LE(utf16Length(result), maxTextUnits) << c.name;
  }
}

TEST(Text, RepairsInvalidUtf8) {
  // The zero byte is added as a string of its own, since a literal converted without a length
  // would end at it.
  std::string result = text(Value(std::string("ab\xFF\xC3", 4) + std::string(1, '\0') + "c"));
  EXPECT_TRUE(g_utf8_validate(result.data(), static_cast<gssize>(result.size()), nullptr));
  EXPECT_EQ(result.substr(0, 2), "ab");
  // Shows that the text continues past the zero byte.
  EXPECT_EQ(result.back(), 'c');
}

TEST(Text, AnythingButTextIsEmpty) {
  // The list and the dictionary contain text, but it is not searched for.
  const Value notText[] = {Value(), Value(42.0), Value(Date{1.0}), Value(List{Value("a")}),
                           Value(Dictionary{{"a", Value("b")}})};
  for (const Value& value : notText) EXPECT_EQ(text(value), "");
}

TEST(Property, ReadsByNameOrGivesNone) {
  Value client(Dictionary{{"bundleIdentifier", Value("org.example")}});
  EXPECT_EQ(*property(client, "bundleIdentifier").text(), "org.example");
  EXPECT_TRUE(property(client, "displayName").isNone());
  // Reading from something that is not a dictionary is allowed and gives none, so callers need not
  // check the kind first.
  EXPECT_TRUE(property(Value("not an object"), "bundleIdentifier").isNone());
  EXPECT_TRUE(property(Value(), "bundleIdentifier").isNone());
}

// The longest leading numeral counts: "-3.25e2 seconds" gives -325 with its exponent, and "0x10"
// gives 0 because the x ends the numeral.
TEST(Number, ReadsNumbersAndLeadingNumerals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double infinity = std::numeric_limits<double>::infinity();
  const struct {
    Value given;
    double expected;
  } cases[] = {
      {Value(215.5), 215.5},
      {Value(-5.0), -5.0},
      {Value(nan), 0},
      {Value(infinity), 0},
      {Value(-infinity), 0},
      {Value("215.5"), 215.5},
      {Value("  \t\n-3.25e2 seconds"), -325},
      {Value("+7"), 7},
      {Value(".5"), 0.5},
      {Value("12abc"), 12},
      {Value("abc"), 0},
      {Value(""), 0},
      {Value("nan"), 0},
      {Value("inf"), 0},
      {Value("1e999"), 0},
      {Value("0x10"), 0},
      {Value(), 0},
      {Value(Date{100.0}), 0},
      {Value(List{Value(3.0)}), 0},
      {Value(Dictionary{}), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number(c.given), c.expected) << (c.given.text() ? *c.given.text() : "non-text");
  }
}

}  // namespace
}  // namespace tunewhisk
