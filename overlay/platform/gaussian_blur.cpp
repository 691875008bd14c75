// Gaussian blur of premultiplied bitmaps. The fast blur runs three box filters in a row (their
// convolution is close to a Gaussian); each box is a running sum, so the cost per pixel does not
// depend on the radius. Rows are blurred, the image transposed, and its columns blurred as rows.
#include "gaussian_blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace gp {

namespace {

constexpr int kChannels = 4;
constexpr int kBoxPasses = 3;
// Below this sigma the boxes are too short to shape a Gaussian, and the exact kernel is short.
constexpr double kSmallSigma = 2.0;
// Beyond about twice the image's size the result is a near-uniform wash; the cap bounds the
// edge padding, which grows with sigma.
constexpr double kMaxSigmaPerSide = 2.0;

// Interleaved premultiplied channels as floats, in the order of their bit shifts: b, g, r, a.
struct FloatImage {
  int width = 0;
  int height = 0;
  std::vector<float> data;
};

FloatImage toFloat(const Bitmap& bitmap) {
  FloatImage image{bitmap.width, bitmap.height, std::vector<float>(bitmap.pixels.size() * kChannels)};
  for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
    const std::uint32_t pixel = bitmap.pixels[i];
    for (int c = 0; c < kChannels; ++c) image.data[i * kChannels + c] = static_cast<float>((pixel >> (8 * c)) & 0xFF);
  }
  return image;
}

Bitmap toBitmap(const FloatImage& image) {
  Bitmap bitmap(image.width, image.height);
  for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
    std::uint32_t pixel = 0;
    for (int c = 0; c < kChannels; ++c) {
      const float value = std::clamp(std::nearbyint(image.data[i * kChannels + c]), 0.0f, 255.0f);
      pixel |= static_cast<std::uint32_t>(value) << (8 * c);
    }
    bitmap.pixels[i] = pixel;
  }
  return bitmap;
}

FloatImage transposed(const FloatImage& image) {
  FloatImage out{image.height, image.width, std::vector<float>(image.data.size())};
  constexpr int kBlock = 32;
  for (int y0 = 0; y0 < image.height; y0 += kBlock) {
    for (int x0 = 0; x0 < image.width; x0 += kBlock) {
      for (int y = y0; y < std::min(y0 + kBlock, image.height); ++y) {
        for (int x = x0; x < std::min(x0 + kBlock, image.width); ++x) {
          const std::size_t from = (static_cast<std::size_t>(y) * image.width + x) * kChannels;
          const std::size_t to = (static_cast<std::size_t>(x) * image.height + y) * kChannels;
          for (int c = 0; c < kChannels; ++c) out.data[to + c] = image.data[from + c];
        }
      }
    }
  }
  return out;
}

// Copies a row into `padded` with `pad` copies of its first and last pixel on either side: the
// image extended by its edge pixels.
void padRow(const float* row, int width, int pad, std::vector<float>& padded) {
  padded.resize(static_cast<std::size_t>(width + 2 * pad) * kChannels);
  float* out = padded.data();
  for (int i = 0; i < pad; ++i, out += kChannels) std::copy(row, row + kChannels, out);
  std::copy(row, row + static_cast<std::size_t>(width) * kChannels, out);
  out += static_cast<std::size_t>(width) * kChannels;
  const float* last = row + static_cast<std::size_t>(width - 1) * kChannels;
  for (int i = 0; i < pad; ++i, out += kChannels) std::copy(last, last + kChannels, out);
}

// One box filter of radius r over a padded row, as a running sum. Past the buffer's ends the
// row holds its end values, which the padding has made constant.
void boxPass(const std::vector<float>& in, std::vector<float>& out, int r) {
  const int length = static_cast<int>(in.size() / kChannels);
  out.resize(in.size());
  auto at = [&](int i, int c) { return static_cast<double>(in[static_cast<std::size_t>(std::clamp(i, 0, length - 1)) * kChannels + c]); };
  std::array<double, kChannels> sum{};
  for (int c = 0; c < kChannels; ++c) {
    for (int j = -r; j <= r; ++j) sum[c] += at(j, c);
  }
  const double scale = 1.0 / (2 * r + 1);
  for (int i = 0; i < length; ++i) {
    for (int c = 0; c < kChannels; ++c) {
      out[static_cast<std::size_t>(i) * kChannels + c] = static_cast<float>(sum[c] * scale);
      sum[c] += at(i + r + 1, c) - at(i - r, c);
    }
  }
}

// Radii of box filters whose sequence has the variance sigma² (widths w and w + 2, w odd).
std::vector<int> boxRadii(double sigma, int passes) {
  const double variance = sigma * sigma;
  int lower = static_cast<int>(std::floor(std::sqrt(12 * variance / passes + 1)));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double lowerCount = (12 * variance - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) /
                            (-4.0 * lower - 4);
  const int m = std::clamp(static_cast<int>(std::lround(lowerCount)), 0, passes);
  std::vector<int> radii;
  for (int i = 0; i < passes; ++i) radii.push_back(((i < m ? lower : upper) - 1) / 2);
  return radii;
}

void boxBlurRows(FloatImage& image, const std::vector<int>& radii) {
  int pad = 1;
  for (int r : radii) pad += r;
  std::vector<float> a, b;
  for (int y = 0; y < image.height; ++y) {
    float* row = image.data.data() + static_cast<std::size_t>(y) * image.width * kChannels;
    padRow(row, image.width, pad, a);
    for (int r : radii) {
      boxPass(a, b, r);
      std::swap(a, b);
    }
    std::copy(a.begin() + static_cast<std::ptrdiff_t>(pad) * kChannels,
              a.begin() + static_cast<std::ptrdiff_t>(pad + image.width) * kChannels, row);
  }
}

std::vector<float> gaussianKernel(double sigma) {
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
  double total = 0;
  for (int i = -radius; i <= radius; ++i) total += std::exp(-0.5 * i * i / (sigma * sigma));
  for (int i = -radius; i <= radius; ++i) {
    kernel[static_cast<std::size_t>(i + radius)] = static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma)) / total);
  }
  return kernel;
}

void convolveRows(FloatImage& image, const std::vector<float>& kernel) {
  const int radius = static_cast<int>(kernel.size() / 2);
  std::vector<float> padded;
  for (int y = 0; y < image.height; ++y) {
    float* row = image.data.data() + static_cast<std::size_t>(y) * image.width * kChannels;
    padRow(row, image.width, radius, padded);
    for (int x = 0; x < image.width; ++x) {
      std::array<float, kChannels> sum{};
      const float* window = padded.data() + static_cast<std::size_t>(x) * kChannels;
      for (std::size_t k = 0; k < kernel.size(); ++k) {
        for (int c = 0; c < kChannels; ++c) sum[c] += kernel[k] * window[k * kChannels + c];
      }
      std::copy(sum.begin(), sum.end(), row + static_cast<std::size_t>(x) * kChannels);
    }
  }
}

bool blursNothing(const Bitmap& input, double sigma) {
  return !(sigma > 0) || input.width <= 0 || input.height <= 0;
}

}  // namespace

Bitmap gaussianBlur(const Bitmap& input, double sigma) {
  if (blursNothing(input, sigma)) return input;
  if (sigma < kSmallSigma) return exactGaussianBlur(input, sigma);
  sigma = std::min(sigma, kMaxSigmaPerSide * std::max(input.width, input.height));
  const auto radii = boxRadii(sigma, kBoxPasses);
  FloatImage image = toFloat(input);
  boxBlurRows(image, radii);
  image = transposed(image);
  boxBlurRows(image, radii);
  return toBitmap(transposed(image));
}

Bitmap exactGaussianBlur(const Bitmap& input, double sigma) {
  if (blursNothing(input, sigma)) return input;
  sigma = std::min(sigma, kMaxSigmaPerSide * std::max(input.width, input.height));
  const auto kernel = gaussianKernel(sigma);
  FloatImage image = toFloat(input);
  convolveRows(image, kernel);
  image = transposed(image);
  convolveRows(image, kernel);
  return toBitmap(transposed(image));
}

}  // namespace gp
