// One render pass of the overlay, compositing included: with a state equal to the last one; a
// karaoke step (one more word lit) at scale 1 and 2; with only the active words changed; with the
// background changed (everything drawn again); and with a new artwork each pass (decode,
// blurred-artwork background, highlight, compositing) at 600 x 600 and 4096 x 4096, beside the
// decoding alone of those artworks (what a new artwork costs before anything is drawn). BM_Ratios
// times the full, highlight-only and unchanged passes in one run and reports their ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/overlay.h"
#include "host/intake.h"
#include "platform/base/base64.h"
#include "platform/images/image_decoder.h"
#include "platform/images/png_writer.h"
#include "platform/system/headless_presenter.h"
#include "platform/system/system_platform.h"

namespace {

// A side × side artwork PNG, its colours depending on `seed`, as base64.
std::string artwork(int seed, int side = 600) {
  gp::Bitmap bitmap(side, side);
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

nlohmann::json stateWith(const std::string& art, int activeWords = 1, int dim = 30) {
  return {{"visible", true},
          {"preview", true},
          {"showTrack", true},
          {"style", "vinyl"},
          {"title", "Harbour Lights"},
          {"artist", "The Evening Tides"},
          {"line", "Golden hour over the harbour"},
          {"artwork", art},
          {"appearance",
           {{"background", "art"},
            {"backgroundDim", dim},
            {"highlightStops", {{{"at", 0}, {"color", "#ffe29a"}}, {{"at", 1}, {"color", "#ff7eb3"}}}}}},
          {"highlightWords",
           {{{"text", "Golden "}, {"active", activeWords > 0}},
            {{"text", "hour "}, {"active", activeWords > 1}},
            {{"text", "over the harbour"}, {"active", activeWords > 2}}}}};
}

struct Scene {
  explicit Scene(double scale = 2) : presenter(scale) {}
  gp::SystemPlatform platform;
  gp::HeadlessPresenter presenter;
  gp::Overlay overlay{platform, presenter, false, "/nonexistent"};
};

// The karaoke line of the live-window benchmark with its first `active` words lit.
nlohmann::json karaokeLine(const std::string& art, std::size_t active) {
  static const char* const words[] = {"Golden ", "hour ", "over ", "the ", "harbour, ",
                                      "lights ", "on ",   "the ",  "water"};
  nlohmann::json state = stateWith(art);
  std::string line;
  state["highlightWords"] = nlohmann::json::array();
  for (std::size_t i = 0; i < std::size(words); ++i) {
    line += words[i];
    state["highlightWords"].push_back({{"text", words[i]}, {"active", i < active}});
  }
  state["line"] = line;
  return state;
}

// Karaoke steps: one more word lit each pass, around the line, at the panel's scale.
void karaokeSteps(benchmark::State& state, double scale) {
  Scene scene(scale);
  const std::string art = artwork(4);
  std::vector<nlohmann::json> lines;
  for (std::size_t active = 1; active <= 9; ++active) lines.push_back(karaokeLine(art, active));
  gp::applyState(scene.overlay, karaokeLine(art, 0));
  std::size_t next = 0;
  for (auto _ : state) {
    gp::applyState(scene.overlay, lines[next]);
    next = (next + 1) % lines.size();
  }
  benchmark::DoNotOptimize(scene.presenter.lastFrame().pixels.data());
}

void BM_KaraokeStep(benchmark::State& state) { karaokeSteps(state, 1); }
void BM_KaraokeStepScale2(benchmark::State& state) { karaokeSteps(state, 2); }

void BM_RenderUnchangedState(benchmark::State& state) {
  Scene scene;
  const nlohmann::json line = stateWith(artwork(0));
  gp::applyState(scene.overlay, line);
  for (auto _ : state) gp::applyState(scene.overlay, line);
  benchmark::DoNotOptimize(scene.presenter.lastFrame().pixels.data());
}

void newArtworkEachPass(benchmark::State& state, int side) {
  Scene scene;
  const nlohmann::json lines[] = {stateWith(artwork(1, side)), stateWith(artwork(2, side))};
  int next = 0;
  for (auto _ : state) {
    gp::applyState(scene.overlay, lines[next]);
    next ^= 1;
  }
  benchmark::DoNotOptimize(scene.presenter.lastFrame().pixels.data());
}

void BM_RenderNewArtwork(benchmark::State& state) { newArtworkEachPass(state, 600); }
void BM_RenderNewArtwork4096(benchmark::State& state) { newArtworkEachPass(state, 4096); }

void decodeEachPass(benchmark::State& state, int side) {
  const auto bytes = gp::decodeBase64(artwork(1, side));
  for (auto _ : state) benchmark::DoNotOptimize(gp::decodeImage(*bytes));
}

void BM_DecodeArtwork(benchmark::State& state) { decodeEachPass(state, 600); }
void BM_DecodeArtwork4096(benchmark::State& state) { decodeEachPass(state, 4096); }

double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Mean CPU time of one pass over `passes` passes that alternate between two states.
double meanPassMs(Scene& scene, const nlohmann::json& a, const nlohmann::json& b, int passes) {
  gp::applyState(scene.overlay, a);
  gp::applyState(scene.overlay, b);
  const double start = threadCpuMs();
  for (int i = 0; i < passes; ++i) gp::applyState(scene.overlay, i % 2 ? b : a);
  return (threadCpuMs() - start) / passes;
}

// A full pass (the background changes), a pass that changes only the active words and an
// unchanged pass, in one run, with their ratios.
void BM_Ratios(benchmark::State& state) {
  const std::string art = artwork(3);
  for (auto _ : state) {
    Scene scene;
    const double full = meanPassMs(scene, stateWith(art, 1, 30), stateWith(art, 1, 40), 40);
    const double highlight = meanPassMs(scene, stateWith(art, 1), stateWith(art, 2), 200);
    const double unchanged = meanPassMs(scene, stateWith(art, 2), stateWith(art, 2), 400);
    state.counters["full_ms"] = full;
    state.counters["highlight_ms"] = highlight;
    state.counters["unchanged_ms"] = unchanged;
    state.counters["full_over_highlight"] = full / highlight;
    state.counters["full_over_unchanged"] = full / unchanged;
  }
}

}  // namespace

BENCHMARK(BM_RenderUnchangedState)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KaraokeStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KaraokeStepScale2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderNewArtwork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderNewArtwork4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeArtwork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeArtwork4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratios)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
