#pragma once
#include <optional>

#include "platform/base/color.h"
#include "platform/base/image.h"

namespace gp {

// Blur radius in pixels for a bitmap `pixelWidth` pixels wide: `radius` is given relative to a
// 1040-pixel-wide image, so the look does not depend on the artwork's resolution.
double artBlurSigma(int pixelWidth, double radius);

// Visits the pixels sampled for the artwork colours: every fourth column from the left and,
// within each column, every fourth row from the top.
template <typename Visit>
void forEachSampledPixel(int width, int height, Visit&& visit) {
  for (int x = 0; x < width; x += 4) {
    for (int y = 0; y < height; y += 4) visit(x, y);
  }
}

// The average colour (unpremultiplied red, green, blue in 0…1) of the sampled pixels that are
// neither too dark nor too light; none when no pixel counts.
std::optional<Color> averageArtworkColor(const Bitmap& bitmap);

// The picture blurred by `radius` for the art background, made on a copy halved as long as the
// blur keeps at least a few of its pixels of sigma, then shown stretched: a Gaussian blur
// commutes with scaling, so this looks as the full-size picture blurred where it is drawn, at a
// fraction of the cost. A radius of 0 or less gives the picture itself.
Image blurredArtPicture(const Image& picture, double radius);

// An artwork as the theme uses it, made where the artwork is decoded so that drawing never
// samples or blurs a large image: the picture shown (a smaller copy when the artwork is large),
// the average colour of the artwork itself, and for the art background the picture blurred.
struct ThemeArtwork {
  Image picture;
  std::optional<Color> average;
  Image blurred;
};

// Makes it all on the caller's thread; the picture is `picture` when given, else the image, and
// it is blurred when a radius is given.
ThemeArtwork themeArtworkOf(const Image& image, const Image& picture = nullptr,
                            std::optional<double> blurRadius = std::nullopt);

}  // namespace gp
