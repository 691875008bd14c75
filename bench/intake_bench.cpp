// The intake of one 300 KB state line that carries a base64 artwork: UTF-8 check, length test,
// parse and hand-over of the object to the main thread's queue, beside nlohmann::json::parse of
// the same line and a plain copy of it. Run all three in one run and compare.
#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "host/state_line.h"
#include "platform/base/base64.h"

namespace {

// A state line like the host's: texts, appearance, word highlighting and ~290 KB of artwork.
std::string artworkLine() {
  std::mt19937 random(7);
  std::string bytes(216 * 1024, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  nlohmann::json state = {
      {"visible", true},
      {"showTrack", true},
      {"title", "Harbour Lights"},
      {"artist", "The Evening Tides"},
      {"line", "Golden hour over the harbour"},
      {"style", "vinyl"},
      {"artwork", gp::encodeBase64(bytes)},
      {"appearance",
       {{"background", "art"},
        {"backgroundDim", 35},
        {"highlightStops", {{{"at", 0}, {"color", "#ffe29a"}}, {{"at", 1}, {"color", "#ff7eb3"}}}}}},
      {"highlightWords", {{{"text", "Golden "}, {"active", true}}, {{"text", "hour "}, {"active", false}}}},
  };
  std::string line = state.dump();
  line.reserve(line.size() + gp::stateLinePadding());
  return line;
}

const std::string& line() {
  static const std::string text = artworkLine();
  return text;
}

// The main thread's queue, as the reader hands objects over: a closure that owns the object.
std::deque<std::function<void()>>& mainQueue() {
  static std::deque<std::function<void()>> queue;
  return queue;
}

void BM_Intake(benchmark::State& state) {
  nlohmann::json applied;
  for (auto _ : state) {
    auto object = gp::parseStateLine(line());
    mainQueue().push_back([&applied, o = std::move(*object)]() mutable { applied = std::move(o); });
    mainQueue().front()();
    mainQueue().pop_front();
    benchmark::DoNotOptimize(applied);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line().size()));
}

void BM_NlohmannParse(benchmark::State& state) {
  for (auto _ : state) {
    auto value = nlohmann::json::parse(line());
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line().size()));
}

void BM_Copy(benchmark::State& state) {
  for (auto _ : state) {
    std::string copy = line();
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * line().size()));
}

}  // namespace

BENCHMARK(BM_Intake)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Copy)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
