#include "theme/artwork_colors.h"

#include <algorithm>

#include "platform/drawing/gaussian_blur.h"
#include "platform/images/image_halving.h"

namespace gp {

namespace {

constexpr double kTooDark = 0.11;   // brightest component below this: a near-black pixel
constexpr double kTooLight = 0.92;  // darkest component above this: a near-white pixel
// A blurred picture is made on a copy small enough to keep this sigma, in the copy's pixels.
constexpr double kMinReducedSigma = 4;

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

Image blurredArtPicture(const Image& picture, double radius) {
  if (!picture || picture->width <= 0 || picture->height <= 0 || !(radius > 0)) return picture;
  const double sigma = artBlurSigma(picture->width, radius);
  const int longSide = std::max(picture->width, picture->height);
  int reduction = 1;
  while (reduction < longSide && sigma / (2 * reduction) >= kMinReducedSigma) reduction *= 2;
  const Image reduced = halvedDownTo(picture, std::max(1, (longSide + reduction - 1) / reduction));
  return std::make_shared<Bitmap>(gaussianBlur(*reduced, artBlurSigma(reduced->width, radius)));
}

ThemeArtwork themeArtworkOf(const Image& image, const Image& picture, std::optional<double> blurRadius) {
  if (!image || image->width <= 0 || image->height <= 0) return {};
  ThemeArtwork artwork{picture ? picture : image, averageArtworkColor(*image), nullptr};
  if (blurRadius) artwork.blurred = blurredArtPicture(artwork.picture, *blurRadius);
  return artwork;
}

}  // namespace gp
