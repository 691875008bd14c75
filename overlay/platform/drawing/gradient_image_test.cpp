/*
 * Checks the gradient drawing by reading single pixels of the image it returns, each holding alpha
 * in its top byte, then red, green and blue.
 */
#include "platform/drawing/gradient_image.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gp {
namespace {

bool transparent(const Image& image) {
  return std::all_of(image->pixels.begin(), image->pixels.end(), [](std::uint32_t p) { return p == 0; });
}

TEST(HorizontalGradient, RunsFromTheLeftEdgeToTheRightEdge) {
  const Image image = drawHorizontalGradient({Color::sRGB(1, 0, 0), Color::sRGB(0, 0, 1)}, {0, 1}, 100, 10, 2);
  ASSERT_EQ(image->width, 200);
  ASSERT_EQ(image->height, 20);
  // Colours are taken at pixel centres, so the first of 200 columns is already 0.25% blue: 255 *
  // 0.9975 is about 254.4, hence the tolerance.
  EXPECT_GE((image->at(0, 0) >> 16) & 0xFF, 254u);
  EXPECT_LE(image->at(0, 0) & 0xFF, 1u);
  EXPECT_GE(image->at(199, 19) & 0xFF, 254u);
  EXPECT_EQ(image->at(100, 5), image->at(100, 15));  // the same colour down each column
}

TEST(HorizontalGradient, ClampsComponentsAndKeepsAlpha) {
  const Image image = drawHorizontalGradient({Color::sRGB(2, -1, 0, 0.5), Color::sRGB(2, -1, 0, 0.5)}, {0, 1}, 4, 1);
  // Red 2 clamps to 1 and green -1 to 0; premultiplied by alpha 0.5, red becomes 0x80 like the
  // alpha itself.
  EXPECT_EQ(image->at(2, 0), 0x80800000u);
}

TEST(HorizontalGradient, MismatchedOrTooFewStopsGiveATransparentImage) {
  EXPECT_TRUE(transparent(drawHorizontalGradient({Color::white(), Color::black()}, {0}, 10, 10)));
  EXPECT_TRUE(transparent(drawHorizontalGradient({Color::white()}, {0}, 10, 10)));
  EXPECT_TRUE(transparent(drawHorizontalGradient({}, {}, 10, 10)));
}

TEST(HorizontalGradient, OutOfOrderLocationsAreSorted) {
  // Red at 1, blue at 0: blue on the left.
  const Image image = drawHorizontalGradient({Color::sRGB(1, 0, 0), Color::sRGB(0, 0, 1)}, {1, 0}, 50, 1);
  // Over 50 columns the first centre lies 1% in, about 252 of 255.
  EXPECT_GE(image->at(0, 0) & 0xFF, 250u);
  EXPECT_GE((image->at(49, 0) >> 16) & 0xFF, 250u);
}

}  // namespace
}  // namespace gp
