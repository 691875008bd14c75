// One render pass of the overlay, compositing included: with a state equal to the last one, and
// with a new artwork each pass (decode, blurred-artwork background, highlight, compositing).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "core/overlay.h"
#include "host/intake.h"
#include "platform/base64.h"
#include "platform/headless_presenter.h"
#include "platform/system_platform.h"
#include "platform/png_writer.h"

namespace {

// A 600 × 600 artwork PNG, its colours depending on `seed`, as base64.
std::string artwork(int seed) {
  gp::Bitmap bitmap(600, 600);
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      auto r = static_cast<std::uint32_t>((x + seed * 40) & 0xff);
      auto g = static_cast<std::uint32_t>((y * 3 + seed) & 0xff);
      auto b = static_cast<std::uint32_t>(((x ^ y) + seed) & 0xff);
      bitmap.at(x, y) = 0xff000000u | (r << 16) | (g << 8) | b;
    }
  }
  std::string path = "/tmp/render_bench_artwork_" + std::to_string(seed) + ".png";
  gp::writePng(bitmap, path);
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return gp::encodeBase64(bytes);
}

nlohmann::json stateWith(const std::string& art) {
  return {{"visible", true},
          {"preview", true},
          {"showTrack", true},
          {"style", "vinyl"},
          {"title", "Harbour Lights"},
          {"artist", "The Evening Tides"},
          {"line", "Golden hour over the harbour"},
          {"artwork", art},
          {"appearance", {{"background", "art"}, {"highlightStops", {{{"at", 0}, {"color", "#ffe29a"}}, {{"at", 1}, {"color", "#ff7eb3"}}}}}},
          {"highlightWords", {{{"text", "Golden hour "}, {"active", true}}, {{"text", "over the harbour"}, {"active", false}}}}};
}

struct Scene {
  gp::SystemPlatform platform;
  gp::HeadlessPresenter presenter{2};
  gp::Overlay overlay{platform, presenter, false, "/nonexistent"};
};

void BM_RenderUnchangedState(benchmark::State& state) {
  Scene scene;
  const nlohmann::json line = stateWith(artwork(0));
  gp::applyState(scene.overlay, line);
  for (auto _ : state) gp::applyState(scene.overlay, line);
  benchmark::DoNotOptimize(scene.presenter.lastFrame().pixels.data());
}

void BM_RenderNewArtwork(benchmark::State& state) {
  Scene scene;
  const nlohmann::json lines[] = {stateWith(artwork(1)), stateWith(artwork(2))};
  int next = 0;
  for (auto _ : state) {
    gp::applyState(scene.overlay, lines[next]);
    next ^= 1;
  }
  benchmark::DoNotOptimize(scene.presenter.lastFrame().pixels.data());
}

}  // namespace

BENCHMARK(BM_RenderUnchangedState)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderNewArtwork)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
