// Gaussian blur of premultiplied bitmaps. The fast blur runs three box filters in a row (their
// convolution is close to a Gaussian); each box is a running sum, so the cost per pixel does not
// depend on the radius. Both blurs filter the rows and write them out transposed, twice: the
// second round filters the columns as rows and restores the orientation.
#include "platform/drawing/gaussian_blur.h"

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

std::uint32_t toPixel(const float* channels) {
  std::uint32_t pixel = 0;
  for (int c = 0; c < kChannels; ++c) {
    const float rounded = std::clamp(channels[c], 0.0f, 255.0f) + 0.5f;
    pixel |= static_cast<std::uint32_t>(rounded) << (8 * c);
  }
  return pixel;
}

// Lays a line out in `padded` with `pad` copies of its first and last pixel on either side: the
// image extended by its edge pixels. `load(out)` writes the line's own pixels.
template <typename Load>
void padLine(int length, int pad, std::vector<float>& padded, Load load) {
  padded.resize(static_cast<std::size_t>(length + 2 * pad) * kChannels);
  float* first = padded.data() + static_cast<std::size_t>(pad) * kChannels;
  load(first);
  const float* last = first + static_cast<std::size_t>(length - 1) * kChannels;
  for (int i = 0; i < pad; ++i) {
    std::copy(first, first + kChannels, padded.data() + static_cast<std::size_t>(i) * kChannels);
    std::copy(last, last + kChannels, padded.data() + static_cast<std::size_t>(pad + length + i) * kChannels);
  }
}

// Filters `lines` lines of `length` pixels, each padded by `pad`. `load(line, out)` writes a
// line's pixels as floats; `filter` takes the padded line and answers the filtered one;
// `store(line, index, channels)` receives the results. Lines go in blocks so that a store that
// transposes writes neighbouring pixels together.
template <typename Load, typename Filter, typename Store>
void filterLines(int lines, int length, int pad, Load load, Filter& filter, Store store) {
  constexpr int kBlock = 16;
  const std::size_t lineSize = static_cast<std::size_t>(length) * kChannels;
  std::vector<float> padded;
  std::vector<float> block(lineSize * kBlock);
  for (int first = 0; first < lines; first += kBlock) {
    const int count = std::min(kBlock, lines - first);
    for (int b = 0; b < count; ++b) {
      padLine(length, pad, padded, [&](float* out) { load(first + b, out); });
      const float* filtered = filter(padded) + static_cast<std::size_t>(pad) * kChannels;
      std::copy(filtered, filtered + lineSize, block.data() + b * lineSize);
    }
    for (int i = 0; i < length; ++i) {
      for (int b = 0; b < count; ++b)
        store(first + b, i, block.data() + b * lineSize + static_cast<std::size_t>(i) * kChannels);
    }
  }
}

// Runs a line filter over the rows and then over the columns of the image.
template <typename Filter>
Bitmap separable(const Bitmap& input, int pad, Filter filter) {
  const int width = input.width, height = input.height;
  std::vector<float> columns(input.pixels.size() * kChannels);
  auto loadRow = [&](int y, float* out) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = input.at(x, y);
      for (int c = 0; c < kChannels; ++c) *out++ = static_cast<float>((pixel >> (8 * c)) & 0xFF);
    }
  };
  filterLines(height, width, pad, loadRow, filter, [&](int y, int x, const float* channels) {
    std::copy(channels, channels + kChannels, columns.data() + (static_cast<std::size_t>(x) * height + y) * kChannels);
  });
  auto loadColumn = [&](int x, float* out) {
    const float* column = columns.data() + static_cast<std::size_t>(x) * height * kChannels;
    std::copy(column, column + static_cast<std::size_t>(height) * kChannels, out);
  };
  Bitmap output(width, height);
  filterLines(width, height, pad, loadColumn, filter,
              [&](int x, int y, const float* channels) { output.at(x, y) = toPixel(channels); });
  return output;
}

// Four channels held in registers while a line slides by.
struct Sum {
  float c0 = 0, c1 = 0, c2 = 0, c3 = 0;
  void add(const float* p) { c0 += p[0], c1 += p[1], c2 += p[2], c3 += p[3]; }
  void slide(const float* in, const float* out) {
    c0 += in[0] - out[0], c1 += in[1] - out[1], c2 += in[2] - out[2], c3 += in[3] - out[3];
  }
  void store(float* p, float scale) const {
    p[0] = c0 * scale, p[1] = c1 * scale, p[2] = c2 * scale, p[3] = c3 * scale;
  }
};

// One box filter of radius r over the pixels [from, to) of a padded line, as a running sum of
// the 2r + 1 pixels around each one. Past the buffer's ends the line keeps its end values, which
// the padding made constant.
void boxPass(const std::vector<float>& in, std::vector<float>& out, int r, int from, int to) {
  const int length = static_cast<int>(in.size() / kChannels);
  out.resize(in.size());
  const float* source = in.data();
  float* target = out.data();
  auto pixel = [&](int i) { return source + static_cast<std::size_t>(std::clamp(i, 0, length - 1)) * kChannels; };
  Sum sum;
  for (int j = from - r; j <= from + r; ++j) sum.add(pixel(j));
  const float scale = 1.0f / static_cast<float>(2 * r + 1);
  // Clamped reads only near the buffer's ends; elsewhere the sum slides over plain pointers.
  const int first = std::clamp(r, from, to);
  const int last = std::clamp(length - r - 1, first, to);
  int i = from;
  for (; i < first; ++i) {
    sum.store(target + static_cast<std::size_t>(i) * kChannels, scale);
    sum.slide(pixel(i + r + 1), pixel(i - r));
  }
  if (first < last) {
    const float* add = source + static_cast<std::size_t>(first + r + 1) * kChannels;
    const float* remove = source + static_cast<std::size_t>(first - r) * kChannels;
    for (; i < last; ++i, add += kChannels, remove += kChannels) {
      sum.store(target + static_cast<std::size_t>(i) * kChannels, scale);
      sum.slide(add, remove);
    }
  }
  for (; i < to; ++i) {
    sum.store(target + static_cast<std::size_t>(i) * kChannels, scale);
    sum.slide(pixel(i + r + 1), pixel(i - r));
  }
}

// Radii of box filters whose sequence has the variance sigma² (widths w and w + 2, w odd).
std::vector<int> boxRadii(double sigma, int passes) {
  const double variance = sigma * sigma;
  int lower = static_cast<int>(std::floor(std::sqrt(12 * variance / passes + 1)));
  if (lower % 2 == 0) --lower;
  const int upper = lower + 2;
  const double lowerCount =
      (12 * variance - passes * lower * lower - 4.0 * passes * lower - 3.0 * passes) / (-4.0 * lower - 4);
  const int m = std::clamp(static_cast<int>(std::lround(lowerCount)), 0, passes);
  std::vector<int> radii;
  for (int i = 0; i < passes; ++i) radii.push_back(((i < m ? lower : upper) - 1) / 2);
  return radii;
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

// Below this sigma a neighbour's weight is under e^-50: nothing visible changes, and far below it
// sigma squared underflows to zero, which would make the kernel 0/0.
constexpr double kNoBlurSigma = 0.1;

bool blursNothing(const Bitmap& input, double sigma) {
  return !(sigma >= kNoBlurSigma) || input.width <= 0 || input.height <= 0;
}

double cappedSigma(const Bitmap& input, double sigma) {
  return std::min(sigma, kMaxSigmaPerSide * std::max(input.width, input.height));
}

}  // namespace

Bitmap gaussianBlur(const Bitmap& input, double sigma) {
  if (blursNothing(input, sigma)) return input;
  if (sigma < kSmallSigma) return exactGaussianBlur(input, sigma);
  const auto radii = boxRadii(cappedSigma(input, sigma), kBoxPasses);
  // Each box spreads the difference from the padding's edge value by its radius.
  int pad = 1;
  for (int r : radii) pad += r;
  std::vector<float> other;
  return separable(input, pad, [&](std::vector<float>& line) {
    // Each pass needs to fill only as far into the padding as the passes after it will read.
    const int length = static_cast<int>(line.size() / kChannels);
    int reach = pad - 1;
    for (int r : radii) {
      reach -= r;
      boxPass(line, other, r, pad - 1 - reach, length - pad + 1 + reach);
      std::swap(line, other);
    }
    return line.data();
  });
}

Bitmap exactGaussianBlur(const Bitmap& input, double sigma) {
  if (blursNothing(input, sigma)) return input;
  const auto kernel = gaussianKernel(cappedSigma(input, sigma));
  const int radius = static_cast<int>(kernel.size() / 2);
  std::vector<float> out;
  return separable(input, radius, [&](const std::vector<float>& line) {
    out.assign(line.size(), 0.0f);
    const int length = static_cast<int>(line.size() / kChannels) - 2 * radius;
    for (int x = 0; x < length; ++x) {
      Sum sum;
      const float* window = line.data() + static_cast<std::size_t>(x) * kChannels;
      for (std::size_t k = 0; k < kernel.size(); ++k, window += kChannels) {
        sum.c0 += kernel[k] * window[0], sum.c1 += kernel[k] * window[1];
        sum.c2 += kernel[k] * window[2], sum.c3 += kernel[k] * window[3];
      }
      sum.store(out.data() + static_cast<std::size_t>(x + radius) * kChannels, 1.0f);
    }
    return static_cast<const float*>(out.data());
  });
}

}  // namespace gp
