#include "theme/artwork_colors.h"

#include <algorithm>

namespace gp {

namespace {

constexpr double kTooDark = 0.11;   // brightest component below this: a near-black pixel
constexpr double kTooLight = 0.92;  // darkest component above this: a near-white pixel

double unpremultiplied(std::uint32_t pixel, int shift, double alpha) {
  return std::min(1.0, ((pixel >> shift) & 0xFF) / 255.0 / alpha);
}

}  // namespace

double artBlurSigma(int pixelWidth, double radius) { return pixelWidth * radius / 1040; }

std::optional<Color> averageArtworkColor(const Bitmap& bitmap) {
  double red = 0, green = 0, blue = 0, count = 0;
  forEachSampledPixel(bitmap.width, bitmap.height, [&](int x, int y) {
    const std::uint32_t pixel = bitmap.at(x, y);
    const double alpha = (pixel >> 24) / 255.0;
    // A fully transparent pixel has no colour of its own; it reads as black.
    if (alpha == 0) return;
    const double r = unpremultiplied(pixel, 16, alpha);
    const double g = unpremultiplied(pixel, 8, alpha);
    const double b = unpremultiplied(pixel, 0, alpha);
    if (std::max({r, g, b}) < kTooDark || std::min({r, g, b}) > kTooLight) return;
    red += r;
    green += g;
    blue += b;
    count += 1;
  });
  if (count == 0) return std::nullopt;
  return Color::sRGB(red / count, green / count, blue / count);
}

ThemeArtwork themeArtworkOf(const Image& image, const Image& picture) {
  if (!image || image->width <= 0 || image->height <= 0) return {};
  return {picture ? picture : image, averageArtworkColor(*image)};
}

}  // namespace gp
