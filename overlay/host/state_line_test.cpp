#include "host/state_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/json_depth.h"

namespace gp {
namespace {

std::optional<nlohmann::json> parse(std::string line) { return parseStateLine(line); }

TEST(StateLine, AcceptsOnlyOneJsonObject) {
  struct Case {
    std::string line;
    bool accepted;
  };
  const Case cases[] = {
      {"{}", true},          {"  {\"a\":1}\t ", true},
      {"{\"a\":1}\r", true}, {"", false},
      {"   ", false},        {"{", false},
      {"[1,2]", false},      {"\"text\"", false},
      {"42", false},         {"true", false},
      {"null", false},       {"{} x", false},
      {"{}{}", false},       {"{\"a\":01}", false},
      {"{'a':1}", false},    {"{\"a\":\"tab\tinside\"}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.line).has_value(), c.accepted) << c.line;
}

TEST(StateLine, KeepsValuesAndTypes) {
  auto state = parse(
      R"({"visible":true,"line":"héllo","positionX":0.25,"n":-3,"big":123456789012345678901234,"a":[null,{"x":"y"}]})");
  ASSERT_TRUE(state);
  EXPECT_EQ((*state)["visible"], true);
  EXPECT_EQ((*state)["line"], "héllo");
  EXPECT_EQ((*state)["positionX"], 0.25);
  EXPECT_EQ((*state)["n"], -3);
  EXPECT_TRUE((*state)["big"].is_number());
  EXPECT_EQ((*state)["a"][1]["x"], "y");
}

TEST(StateLine, InvalidUtf8BecomesOneReplacementPerMaximalIllFormedSubsequence) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"a\xE2\x82"
       "b",
       "a" + fffd + "b"},  // a truncated three-byte character
      {"a\xF0\x9F\x8E"
       "b",
       "a" + fffd + "b"},                                       // a truncated four-byte character
      {"\xE2\x82\xE2\x82\xAC", fffd + "\xE2\x82\xAC"},          // truncated, then a whole euro sign
      {"\x80\xBF", fffd + fffd},                                // lone continuation bytes, one each
      {"\xC0\xAF", fffd + fffd},                                // an overlong form is never a start
      {"\xE0\x80\xAF", fffd + fffd + fffd},                     // overlong three-byte form
      {"\xED\xA0\x80", fffd + fffd + fffd},                     // a surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},          // above U+10FFFF
      {"\xF0\x9F\x8E\xB5\xE2\x82", "\xF0\x9F\x8E\xB5" + fffd},  // valid, then truncated at the end
  };
  for (const auto& c : cases) {
    auto state = parse("{\"line\":\"" + c.text + "\"}");
    ASSERT_TRUE(state) << c.text;
    EXPECT_EQ((*state)["line"], c.expected) << c.text;
  }
}

TEST(StateLine, LimitAppliesAfterDecoding) {
  // {"k":"…"} around a filler so that the whole line has an exact size.
  auto lineOfSize = [](std::size_t size, const std::string& tail = "") {
    return "{\"k\":\"" + std::string(size - 8 - tail.size(), 'a') + tail + "\"}";
  };
  EXPECT_TRUE(parse(lineOfSize(kMaxLineBytes)));
  EXPECT_FALSE(parse(lineOfSize(kMaxLineBytes + 1)));
  // One invalid byte grows to the three bytes of U+FFFD: 299999 raw bytes become 300001.
  EXPECT_FALSE(parse(lineOfSize(kMaxLineBytes - 1, "\xff")));
  EXPECT_TRUE(parse(lineOfSize(kMaxLineBytes - 2, "\xff")));
}

// `depth` levels: arrays under the appearance's stops, beside `extra` members, the innermost
// holding `inner` (empty or not).
std::string nestedLine(std::size_t depth, const std::string& extra = "", const std::string& inner = "0") {
  // The object itself and `appearance` are two levels; the arrays make up the rest.
  std::size_t arrays = depth - 2;
  return "{" + extra + "\"appearance\":{\"stops\":" + std::string(arrays, '[') + inner + std::string(arrays, ']') +
         "}}";
}

TEST(StateLine, OneDepthLimitOnEveryRouteForEmptyAndFilledContainers) {
  // A number beyond 64 bits sends the line down the route that reads such numbers; the limit
  // must hold there too, and an empty innermost container counts as a level like a filled one.
  for (const std::string extra : {"", "\"n\":123456789012345678901234567890,", "\"x\":1e400,"}) {
    for (const std::string inner : {"0", "", "{}", "[1]"}) {
      SCOPED_TRACE(extra + " inner " + inner);
      // "[1]" adds a level of its own.
      const std::size_t extraLevel = inner == "[1]" || inner == "{}" ? 1 : 0;
      EXPECT_TRUE(parse(nestedLine(kMaxJsonDepth - extraLevel, extra, inner)));
      EXPECT_FALSE(parse(nestedLine(kMaxJsonDepth + 1 - extraLevel, extra, inner)));
      EXPECT_FALSE(parse(nestedLine(50000, extra, inner)));  // crashed the program once
    }
  }
}

TEST(StateLine, EscapedLoneSurrogatesBecomeReplacementCharactersOnEveryRoute) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string escaped;
    std::string expected;
  };
  const Case cases[] = {
      {R"(\ud800)", fffd},
      {R"(\uDBFF)", fffd},
      {R"(\udc00)", fffd},
      {R"(a\ud800\ud800b)", "a" + fffd + fffd + "b"},
      {R"(\udc00\ud800)", fffd + fffd},                  // a low half before a high one is no pair
      {R"(\ud800\u0041)", fffd + "A"},                   // a high half before a plain character
      {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},           // a pair stays one character
      {R"(\\ud800)", "\\ud800"},                         // an escaped backslash, then plain letters
      {R"(\\\ud800)", "\\" + fffd},                      // an escaped backslash, then a lone half
      {R"(\ud800)" + std::string("\xFF"), fffd + fffd},  // with ill-formed UTF-8 in the same line
  };
  // Every route: plain, a number the fast parser cannot hold, and the escape in a key too.
  for (const std::string extra : {"", "\"n\":1e400,"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(extra + c.escaped);
      auto state = parse("{" + extra + "\"line\":\"" + c.escaped + "\",\"appearance\":{\"" + c.escaped + "\":1}}");
      ASSERT_TRUE(state);
      EXPECT_EQ((*state)["line"], c.expected);
      EXPECT_EQ((*state)["appearance"].begin().key(), c.expected);
      EXPECT_NO_THROW((void)state->dump());  // the theme's change key writes the appearance
    }
  }
  EXPECT_FALSE(parse(R"({"line":\ud800})"));  // outside a string it is still no JSON
}

// The reason a line is dropped, as render_overlay --explain reports it; on both routes (plain
// numbers and numbers beyond a double) and after invalid UTF-8 is repaired.
TEST(StateLine, SaysWhyALineIsDropped) {
  struct Case {
    std::string line;
    LineRefusal why;
  };
  const Case cases[] = {
      {"{\"line\":\"a\"}", LineRefusal::None},
      {"{\"line\":\"a\xff\"}", LineRefusal::None},
      {"{\"k\":\"" + std::string(kMaxLineBytes, 'a') + "\"}", LineRefusal::TooLong},
      {"{\"k\":\"" + std::string(kMaxLineBytes - 9, 'a') + "\xff\"}", LineRefusal::TooLong},
      {"", LineRefusal::NotJson},
      {"{\"a\":1", LineRefusal::NotJson},
      {"{}{}", LineRefusal::NotJson},
      {"{\"n\":1e400,", LineRefusal::NotJson},
      {"[1,2]", LineRefusal::NotAnObject},
      {"\"text\"", LineRefusal::NotAnObject},
      {"[1e400]", LineRefusal::NotAnObject},
      {nestedLine(kMaxJsonDepth + 1), LineRefusal::NestedTooDeep},
      {nestedLine(kMaxJsonDepth + 1, "\"x\":1e400,"), LineRefusal::NestedTooDeep},
      {nestedLine(50000), LineRefusal::NestedTooDeep},
  };
  for (const auto& c : cases) {
    LineRefusal why = LineRefusal::TooLong;  // overwritten on every path
    const bool accepted = parseStateLine(c.line, &why).has_value();
    EXPECT_EQ(accepted, c.why == LineRefusal::None) << c.line.substr(0, 40);
    EXPECT_EQ(static_cast<int>(why), static_cast<int>(c.why)) << c.line.substr(0, 40);
  }
}

TEST(StateLine, NumbersBeyondADoubleKeepTheLineWithASoundReading) {
  const double largest = std::numeric_limits<double>::max();
  struct Case {
    std::string number;
    double expected;
  };
  const Case cases[] = {
      {"1e400", largest},
      {"-1e400", -largest},
      {"123456789e99999999999999999999", largest},
      {"1e-400", 0.0},
      {"-0.000001e-400", -0.0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"-123456789012345678901234567890", -1.2345678901234568e29},
      {"18446744073709551616", 18446744073709551616.0},  // one more than the largest 64-bit integer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    auto state = parse("{\"positionX\":" + c.number + ",\"line\":\"still here 1e400\",\"a\":[" + c.number + "]}");
    ASSERT_TRUE(state);
    ASSERT_TRUE((*state)["positionX"].is_number());
    EXPECT_EQ((*state)["positionX"].get<double>(), c.expected);
    EXPECT_EQ(std::signbit((*state)["positionX"].get<double>()), std::signbit(c.expected));
    EXPECT_EQ((*state)["a"][0], (*state)["positionX"]);
    EXPECT_EQ((*state)["line"], "still here 1e400");  // text is never rewritten
  }
  // Integers that fit 64 bits stay exact.
  auto exact = parse(R"({"max":18446744073709551615,"min":-9223372036854775808})");
  ASSERT_TRUE(exact);
  EXPECT_EQ((*exact)["max"].get<std::uint64_t>(), 18446744073709551615u);
  EXPECT_EQ((*exact)["min"].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
}

TEST(StateLine, ANumberOutOfRangeDoesNotExcuseMalformedJson) {
  for (const std::string line : {R"({"n":1e400,"a":01})", R"({"n":1e400,"a":-})", R"({"n":1e400,"a":1.})",
                                 R"({"n":1e400,"a":1e})", R"({"n":1e400} x)", R"([1e400])", "{\"n\":1e400"}) {
    EXPECT_FALSE(parse(line)) << line;
  }
}

}  // namespace
}  // namespace gp
