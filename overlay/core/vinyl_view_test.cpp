#include "core/vinyl_view.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/drawing/compositor_test_scene.h"

namespace gp {
namespace {

TEST(VinylViewTest, DrawsTheDiscAndItsGrooves) {
  View root{{0, 0, 100, 100}};
  VinylView vinyl{{10, 10, 67.5, 67.5}};
  root.addSubview(vinyl);
  const Bitmap frame = composite(root, 4);
  keep(frame, "vinyl");
  ASSERT_EQ(frame.width, 400);
  const double disc = 0.09 * 255, groove = 0.23 * 255;
  const double cx = 43.75, cy = 43.75;
  // Centre, and between the outer grooves (radius 29.75): disc fill.
  for (auto [x, y] : {std::pair{cx, cy}, std::pair{cx + 29.75, cy}, std::pair{cx, cy - 29.75}}) {
    const Rgba p = pixelAt(frame, 4, x, y);
    EXPECT_NEAR(p.r, disc, 1.5) << x << "," << y;
    EXPECT_EQ(p.a, 255);
  }
  // On the outer groove (radius 31.75, 0.7 points wide) and on the innermost one (15.75).
  for (auto [x, y] : {std::pair{cx + 31.75, cy + 0.1}, std::pair{cx - 15.75, cy + 0.1}, std::pair{cx, cy + 31.75}}) {
    const Rgba p = pixelAt(frame, 4, x, y);
    EXPECT_NEAR(p.g, groove, 6) << x << "," << y;
  }
  EXPECT_EQ(pixelAt(frame, 4, cx + 35, cy).a, 0);  // outside the disc
}

}  // namespace
}  // namespace gp
