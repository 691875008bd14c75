// The artwork background's blur: the box-pass approximation against the exact separable
// Gaussian, at the default radius on a 1040-pixel-wide artwork. Reports both times, their ratio
// and the approximation's PSNR against the exact result.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>

#include "platform/drawing/gaussian_blur.h"

namespace {

constexpr int kSide = 1040;
constexpr double kSigma = 120;

// A smooth artwork-like picture with a few hard-edged shapes on it.
gp::Bitmap artwork() {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> position(0, kSide - 1), component(0, 255);
  gp::Bitmap bitmap(kSide, kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const auto r = static_cast<std::uint32_t>(255 * x / kSide);
      const auto g = static_cast<std::uint32_t>(255 * y / kSide);
      bitmap.at(x, y) = 0xFF000000u | r << 16 | g << 8 | 128u;
    }
  }
  for (int shape = 0; shape < 40; ++shape) {
    const int x0 = position(random), y0 = position(random), size = 20 + position(random) / 6;
    const std::uint32_t color = 0xFF000000u | static_cast<std::uint32_t>(component(random)) << 16 |
                                static_cast<std::uint32_t>(component(random)) << 8 |
                                static_cast<std::uint32_t>(component(random));
    for (int y = y0; y < std::min(kSide, y0 + size); ++y) {
      for (int x = x0; x < std::min(kSide, x0 + size); ++x) bitmap.at(x, y) = color;
    }
  }
  return bitmap;
}

const gp::Bitmap& input() {
  static const gp::Bitmap bitmap = artwork();
  return bitmap;
}

double psnr(const gp::Bitmap& a, const gp::Bitmap& b) {
  double squared = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    for (int shift = 0; shift < 32; shift += 8) {
      const double d =
          static_cast<double>((a.pixels[i] >> shift) & 0xFF) - static_cast<double>((b.pixels[i] >> shift) & 0xFF);
      squared += d * d;
    }
  }
  return 10 * std::log10(255.0 * 255.0 * 4.0 * static_cast<double>(a.pixels.size()) / squared);
}

void BM_FastBlur(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(gp::gaussianBlur(input(), kSigma));
}
BENCHMARK(BM_FastBlur)->Unit(benchmark::kMillisecond);

void BM_ExactBlur(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(gp::exactGaussianBlur(input(), kSigma));
}
BENCHMARK(BM_ExactBlur)->Unit(benchmark::kMillisecond)->Iterations(2);

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs `blur` `times` times and answers the fastest run, in CPU time of this thread (the machine
// is shared), with its result.
template <typename Blur>
double fastestMs(int times, gp::Bitmap& result, Blur blur) {
  double best = INFINITY;
  for (int i = 0; i < times; ++i) {
    const double start = threadCpuMs();
    result = blur();
    best = std::min(best, threadCpuMs() - start);
  }
  return best;
}

// Times both blurs in the same run and reports their ratio and the approximation's quality.
void BM_RatioAndQuality(benchmark::State& state) {
  for (auto _ : state) {
    gp::Bitmap fast, exact;
    const double fastMs = fastestMs(5, fast, [] { return gp::gaussianBlur(input(), kSigma); });
    const double exactMs = fastestMs(2, exact, [] { return gp::exactGaussianBlur(input(), kSigma); });
    state.counters["fast_ms"] = fastMs;
    state.counters["exact_ms"] = exactMs;
    state.counters["speedup"] = exactMs / fastMs;
    state.counters["psnr_db"] = psnr(fast, exact);
  }
}
BENCHMARK(BM_RatioAndQuality)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
