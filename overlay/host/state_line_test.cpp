#include "host/state_line.h"

#include <gtest/gtest.h>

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

TEST(StateLine, InvalidUtf8BecomesReplacementCharacter) {
  auto state = parse(
      "{\"line\":\"a\xff"
      "b\"}");
  ASSERT_TRUE(state);
  EXPECT_EQ((*state)["line"],
            "a\xEF\xBF\xBD"
            "b");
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

}  // namespace
}  // namespace gp
