#include "platform/images/image_halving.h"

#include <gtest/gtest.h>

#include <memory>

namespace gp {
namespace {

Image blank(int width, int height) { return std::make_shared<Bitmap>(width, height); }

// Down to a side of one pixel too: halving stops where it no longer shrinks the image.
TEST(HalvedDownTo, EndsBetweenTheSideAskedAndTwiceIt) {
  struct Case {
    int width, height, minSide, wantWidth, wantHeight;
  };
  const Case cases[] = {
      {4096, 4096, 1024, 1024, 1024},
      {3000, 1000, 1024, 1500, 500},
      {2048, 600, 1024, 1024, 300},
      {2047, 2047, 1024, 1024, 1024},
      {1500, 1500, 1024, 1500, 1500},
      {600, 600, 1024, 600, 600},
      {4096, 1, 1024, 1024, 1},
      {1, 4096, 1024, 1, 1024},
      {1, 1, 1, 1, 1},
      {2, 1, 1, 1, 1},
      {1024, 1024, 1, 1, 1},
      {1000, 3, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " to " + std::to_string(c.minSide));
    const Image copy = halvedDownTo(blank(c.width, c.height), c.minSide);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width, c.wantWidth);
    EXPECT_EQ(copy->height, c.wantHeight);
    EXPECT_EQ(copy->pixels.size(), static_cast<std::size_t>(c.wantWidth) * static_cast<std::size_t>(c.wantHeight));
  }
  // A small image is the image itself, not a copy; none stays none.
  const Image small = blank(600, 600);
  EXPECT_EQ(halvedDownTo(small, 1024), small);
  EXPECT_EQ(halvedDownTo(nullptr, 1024), nullptr);
  EXPECT_EQ(halvedDownTo(small, 0), small);
}

// Each pixel is the rounded mean of its block, channel by channel (premultiplied, so a
// translucent block stays valid); an odd last column is averaged with itself.
TEST(HalvedDownTo, AveragesEachBlockChannelByChannel) {
  auto source = std::make_shared<Bitmap>(3, 2);
  source->at(0, 0) = 0xFF000000u;
  source->at(1, 0) = 0xFFFFFFFFu;
  source->at(0, 1) = 0x80800000u;
  source->at(1, 1) = 0x00000000u;
  source->at(2, 0) = 0xFF102030u;
  source->at(2, 1) = 0x7F000010u;
  const Image half = halvedDownTo(source, 2);
  ASSERT_EQ(half->width, 2);
  ASSERT_EQ(half->height, 1);
  // alpha (255 + 255 + 128 + 0) / 4, red (0 + 255 + 128 + 0) / 4, green and blue 255 / 4, rounded.
  EXPECT_EQ(half->at(0, 0), 0xA0604040u);
  // (0xFF + 0xFF + 0x7F + 0x7F) / 4 = 0xBF, red 0x10 / 2, green 0x20 / 2, blue (0x30 + 0x10) / 2.
  EXPECT_EQ(half->at(1, 0), 0xBF081020u);
}

}  // namespace
}  // namespace gp
