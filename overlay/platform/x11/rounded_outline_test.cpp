/*
 * Checks roundedOutline pixel by pixel against a distance test computed separately, then
 * spot-checks a 360x112 panel and an empty size.
 */
#include "platform/x11/rounded_outline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gp {
namespace {

bool covered(const std::vector<PixelRect>& rects, int x, int y) {
  int hits = 0;
  // Hits are counted rather than stopping at the first, so that overlapping rectangles fail too.
  for (const PixelRect& r : rects) hits += x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
  EXPECT_LE(hits, 1) << "rectangles overlap at " << x << "," << y;
  return hits == 1;
}

// Every pixel of the window against the rounded rectangle's own definition: inside when its
// centre is no farther than the radius from the nearest corner's centre, or outside the corners.
TEST(RoundedOutline, HoldsExactlyThePixelsWhoseCentreIsInside) {
  struct Case {
    int width, height;
    double radius;
  };
  const Case cases[] = {{360, 112, 20}, {720, 224, 40}, {30, 10, 20}, {50, 50, 0}, {41, 41, 20.5}, {7, 3, 1.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " r" << c.radius);
    auto rects = roundedOutline(c.width, c.height, c.radius);
    // The cap at half the shorter side also keeps the clamps below valid: 30x10 with radius 20
    // gives r = 5.
    double r = std::min({c.radius, c.width / 2.0, c.height / 2.0});
    int wrong = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        double px = x + 0.5, py = y + 0.5;
        // The nearest point of the rectangle shrunk by r. With r = 20, pixel (3,3) is measured
        // from (20,20): hypot(16.5, 16.5) is about 23.3, so it is cut.
        double cx = std::clamp(px, r, c.width - r), cy = std::clamp(py, r, c.height - r);
        // The tolerance keeps rounding from excluding a centre that lies on the curve.
        bool inside = std::hypot(px - cx, py - cy) <= r + 1e-9;
        wrong += covered(rects, x, y) != inside;
      }
    }
    EXPECT_EQ(wrong, 0);
    // At most one rectangle per corner row plus one for the middle: 41 for radius 20.
    EXPECT_LE(rects.size(), static_cast<std::size_t>(2 * std::ceil(r) + 1)) << "rows of equal width not merged";
  }
}

TEST(RoundedOutline, CornersOfTheStandardPanelAreCutAndItsEdgesKept) {
  auto rects = roundedOutline(360, 112, 20);
  EXPECT_FALSE(covered(rects, 0, 0));
  EXPECT_FALSE(covered(rects, 359, 111));
  EXPECT_FALSE(covered(rects, 3, 3));
  EXPECT_TRUE(covered(rects, 180, 0));
  EXPECT_TRUE(covered(rects, 0, 56));
  EXPECT_TRUE(covered(rects, 10, 10));
  EXPECT_TRUE(roundedOutline(0, 10, 5).empty());
}

}  // namespace
}  // namespace gp
