/*
 * Checks preloadWithout against a table of lists with both separators, empty entries and nothing
 * left to keep. The predicate compares one fixed path, so the cases depend on neither the file
 * system nor the environment.
 */
#include "preload.h"

#include <gtest/gtest.h>

namespace tunewhisk {
namespace {

TEST(PreloadWithout, DropsOnlyOurEntries) {
  auto isSelf = [](std::string_view entry) { return entry == "/lib/libtunewhisk.so"; };
  const struct {
    const char* given;
    const char* expected;
  } cases[] = {
      {"/lib/libtunewhisk.so", ""},
      {"/lib/libasan.so:/lib/libtunewhisk.so", "/lib/libasan.so"},
      {"/lib/libtunewhisk.so /lib/other.so", "/lib/other.so"},
      {"/lib/a.so::/lib/libtunewhisk.so: /lib/b.so", "/lib/a.so:/lib/b.so"},
      {"/lib/a.so", "/lib/a.so"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(preloadWithout(c.given, isSelf), c.expected) << c.given;
}

}  // namespace
}  // namespace tunewhisk
