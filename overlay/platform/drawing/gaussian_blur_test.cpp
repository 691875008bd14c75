#include "platform/drawing/gaussian_blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace gp {
namespace {

std::uint32_t channel(std::uint32_t pixel, int c) { return (pixel >> (8 * c)) & 0xFF; }

double psnr(const Bitmap& a, const Bitmap& b) {
  double squared = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    for (int c = 0; c < 4; ++c) {
      const double d = static_cast<double>(channel(a.pixels[i], c)) - channel(b.pixels[i], c);
      squared += d * d;
    }
  }
  const double mse = squared / (4.0 * static_cast<double>(a.pixels.size()));
  return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

// Opaque blocks of random colours: hard edges everywhere, the worst case for a box blur, and
// bright colours up to the image's border.
Bitmap blocks(int width, int height, int block) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::uint32_t> component(0, 255);
  Bitmap bitmap(width, height);
  const int columns = (width + block - 1) / block;
  std::vector<std::uint32_t> colors(static_cast<std::size_t>(columns * ((height + block - 1) / block)));
  for (auto& c : colors) c = 0xFF000000u | component(random) << 16 | component(random) << 8 | component(random);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bitmap.at(x, y) = colors[static_cast<std::size_t>(y / block * columns + x / block)];
  }
  return bitmap;
}

TEST(GaussianBlur, ZeroSigmaReturnsTheInput) {
  const Bitmap input = blocks(33, 17, 4);
  // A sigma whose square underflows to zero spreads nothing either (and must not divide by zero).
  for (double sigma : {0.0, -3.0, 1e-300, std::nan("")}) {
    EXPECT_EQ(gaussianBlur(input, sigma).pixels, input.pixels) << sigma;
    EXPECT_EQ(exactGaussianBlur(input, sigma).pixels, input.pixels) << sigma;
  }
  EXPECT_EQ(gaussianBlur(Bitmap{}, 10).pixels.size(), 0u);
}

// Sigma squared underflows to zero below about 1e-162: a tiny sigma must not make a 0/0 kernel.
TEST(GaussianBlur, TinySigmaReturnsTheInput) {
  const Bitmap input = blocks(33, 17, 4);
  for (double sigma : {1e-200, 1e-163, 1e-9, 0.05}) {
    EXPECT_EQ(gaussianBlur(input, sigma).pixels, input.pixels) << sigma;
    EXPECT_EQ(exactGaussianBlur(input, sigma).pixels, input.pixels) << sigma;
  }
}

TEST(GaussianBlur, KeepsAUniformImageUniformUpToItsEdges) {
  Bitmap input(97, 61);
  std::fill(input.pixels.begin(), input.pixels.end(), 0xFFC08040u);
  for (double sigma : {1.0, 5.0, 40.0, 500.0, static_cast<double>(INFINITY)}) {
    const Bitmap blurred = gaussianBlur(input, sigma);
    EXPECT_EQ(blurred.width, 97);
    EXPECT_EQ(blurred.height, 61);
    EXPECT_EQ(blurred.pixels, input.pixels) << sigma;
  }
}

TEST(GaussianBlur, MatchesTheExactGaussianAtLargeSigma) {
  const Bitmap input = blocks(1040, 1040, 65);
  const Bitmap fast = gaussianBlur(input, 120);
  const Bitmap exact = exactGaussianBlur(input, 120);
  EXPECT_GE(psnr(fast, exact), 40.0);
  // The edges are as bright as the exact blur's: the image is extended by its edge pixels.
  for (int i = 0; i < 1040; i += 13) {
    for (auto [x, y] : {std::pair{i, 0}, std::pair{i, 1039}, std::pair{0, i}, std::pair{1039, i}}) {
      EXPECT_EQ(channel(fast.at(x, y), 3), 255u);
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(channel(fast.at(x, y), c), channel(exact.at(x, y), c), 3.0) << x << "," << y;
      }
    }
  }
}

TEST(GaussianBlur, SmallSigmaStaysCloseToExact) {
  const Bitmap input = blocks(120, 80, 3);
  for (double sigma : {0.6, 1.5, 2.5, 4.0})
    EXPECT_GE(psnr(gaussianBlur(input, sigma), exactGaussianBlur(input, sigma)), 35.0) << sigma;
}

TEST(GaussianBlur, ExactBlurSpreadsAnImpulseAsAGaussian) {
  Bitmap input(101, 1);
  input.at(50, 0) = 0xFFFFFFFFu;
  const Bitmap blurred = exactGaussianBlur(input, 10);
  // The peak of a Gaussian of sigma 10 is 1 / (10 sqrt(2 pi)) of the impulse: 255 * 0.03989.
  EXPECT_NEAR(channel(blurred.at(50, 0), 0), 10.17, 1.0);
  EXPECT_NEAR(channel(blurred.at(60, 0), 0), 10.17 * std::exp(-0.5), 1.0);
  EXPECT_EQ(channel(blurred.at(50, 0), 0), channel(blurred.at(50, 0), 3));  // stays premultiplied
}

}  // namespace
}  // namespace gp
