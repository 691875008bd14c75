#include "platform/images/image_halving.h"

#include <algorithm>
#include <memory>

namespace gp {

namespace {

// The rounded mean of four premultiplied pixels, channel by channel: two channels at a time, each
// in a 16-bit lane that holds the sum of four bytes.
std::uint32_t meanOf(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  constexpr std::uint32_t kLanes = 0x00FF00FFu;
  const std::uint32_t low = (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + 0x00020002u;
  const std::uint32_t high =
      ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) + ((d >> 8) & kLanes) + 0x00020002u;
  return ((low >> 2) & kLanes) | (((high >> 2) & kLanes) << 8);
}

// One halving; an odd last row or column is averaged with itself.
Bitmap halved(const Bitmap& source) {
  Bitmap out((source.width + 1) / 2, (source.height + 1) / 2);
  const auto width = static_cast<std::size_t>(source.width);
  for (int y = 0; y < out.height; ++y) {
    const std::uint32_t* top = source.pixels.data() + static_cast<std::size_t>(2 * y) * width;
    const std::uint32_t* bottom = 2 * y + 1 < source.height ? top + width : top;
    std::uint32_t* row = out.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width);
    for (std::size_t x = 0; x < static_cast<std::size_t>(out.width); ++x) {
      const std::size_t left = 2 * x, right = std::min(2 * x + 1, width - 1);
      row[x] = meanOf(top[left], top[right], bottom[left], bottom[right]);
    }
  }
  return out;
}

}  // namespace

Image halvedDownTo(const Image& image, int minSide) {
  const auto halvable = [&](const Bitmap& bitmap) {
    // A side of one pixel halves to itself: past it halving would not shrink the image.
    const int longer = std::max(bitmap.width, bitmap.height);
    return minSide >= 1 && longer >= 2 && (longer + 1) / 2 >= minSide;
  };
  if (!image || !halvable(*image)) return image;
  auto current = std::make_shared<Bitmap>(halved(*image));
  while (halvable(*current)) current = std::make_shared<Bitmap>(halved(*current));
  return current;
}

}  // namespace gp
