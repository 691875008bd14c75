/*
 * Tests the shared Cairo helpers: points to whole pixels, clamping of colour components, and
 * drawing through a surface into the bitmap's own memory.
 */
#include "platform/images/cairo_bitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace gp {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(CairoBitmap, PixelsForCoverWholePixelsUpToTheCap) {
  struct Case {
    double points, scale;
    int pixels;
  };
  // The cap is 100 throughout: 1e9 points are cut to it, while an infinite size gives 0 instead.
  const Case cases[] = {
      {36, 2, 72}, {0.5, 1, 1}, {2.0000001, 1, 3}, {1.0000000000001, 1, 1},  // rounding noise
      {0, 1, 0},   {-4, 1, 0},  {kNaN, 1, 0},      {kInfinity, 1, 0},       {1e9, 1, 100}, {100, kInfinity, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(pixelsFor(c.points, c.scale, 100), c.pixels) << c.points << " x " << c.scale;
}

TEST(CairoBitmap, ComponentsClampToTheUnitInterval) {
  const std::pair<double, double> cases[] = {{0.25, 0.25}, {-1, 0}, {2, 1}, {kNaN, 0}, {kInfinity, 1}, {-kInfinity, 0}};
  for (auto [value, clamped] : cases) EXPECT_EQ(clampToUnit(value), clamped) << value;
}

TEST(CairoBitmap, DrawingThroughTheSurfaceLandsInTheBitmap) {
  Bitmap bitmap(3, 2);
  {
    // The inner block ends the surface's life, which flushes the drawing before the pixels are
    // read.
    const BitmapSurface surface(bitmap);
    cairo_t* cr = cairo_create(surface.get());
    cairo_set_source_rgba(cr, 1, 0, 0, 1);
    // Covers exactly one pixel on the grid, so no edge is blended and its neighbours stay 0.
    cairo_rectangle(cr, 1, 0, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
  }
  EXPECT_EQ(bitmap.at(0, 0), 0u);
  EXPECT_EQ(bitmap.at(1, 0), 0xFFFF0000u);
  EXPECT_EQ(bitmap.at(1, 1), 0u);
}

}  // namespace
}  // namespace gp
