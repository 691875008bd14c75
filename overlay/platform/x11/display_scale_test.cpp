/*
 * Runs a table of Xft.dpi and GDK_SCALE texts through displayScale and compares each result with
 * the expected factor.
 */
#include "platform/x11/display_scale.h"

#include <gtest/gtest.h>

namespace gp {
namespace {

struct ScaleCase {
  std::optional<std::string_view> xftDpi;
  std::optional<std::string_view> gdkScale;
  double scale;
};

TEST(DisplayScale, ReadsXftDpiOverStandardDpiWithGdkScaleOverIt) {
  // Scales outside 0.5 to 8 are dropped: 9600 / 96 = 100 and 24 / 96 = 0.25 both fall back to 1,
  // as does a GDK_SCALE of 100.
  const ScaleCase cases[] = {
      {std::nullopt, std::nullopt, 1},
      {"96", std::nullopt, 1},
      {"192", std::nullopt, 2},
      {"144", std::nullopt, 1.5},
      {" 120 ", std::nullopt, 1.25},
      {"192", "1", 1},  // the override wins
      {std::nullopt, "3", 3},
      {"96", "1.75", 1.75},  // fractional overrides count too
      {"192", "zero", 2},    // an unreadable override is no override
      {"192", "", 2},
      {"abc", std::nullopt, 1},
      {"192dpi", std::nullopt, 1},
      {"-192", std::nullopt, 1},
      {"nan", std::nullopt, 1},
      {"1e300", std::nullopt, 1},
      {"9600", std::nullopt, 1},  // out of reason
      {"24", std::nullopt, 1},
      {std::nullopt, "0", 1},
      {std::nullopt, "100", 1},
  };
  for (const auto& c : cases) {
    // Names the failing row; "(none)" tells an absent value from an empty one.
    SCOPED_TRACE(std::string(c.xftDpi.value_or("(none)")) + " / " + std::string(c.gdkScale.value_or("(none)")));
    EXPECT_DOUBLE_EQ(displayScale(c.xftDpi, c.gdkScale), c.scale);
  }
}

}  // namespace
}  // namespace gp
