/*
 * Checks equalNFC on pairs that differ only after a NUL, by a trailing NUL, or only in how é is
 * composed.
 */
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace gp {
namespace {

using namespace std::string_literals;

TEST(Unicode, EqualNfcComparesWholeTextsNulsIncluded) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  // The s suffix keeps embedded NULs: without it "Hello\0 world" would shrink to the five bytes of
  // "Hello".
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
