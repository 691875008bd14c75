#include "lyrics/timing.h"

#include <algorithm>

namespace gp::host {

Cue cueAt(const Lyrics& lyrics, std::int64_t positionMs) {
  const auto& lines = lyrics.lines;
  auto next = std::upper_bound(lines.begin(), lines.end(), positionMs,
                               [](std::int64_t position, const LyricLine& line) { return position < line.startMs; });
  Cue cue;
  if (next != lines.end()) cue.nextChangeMs = next->startMs;
  if (next == lines.begin()) return cue;

  const LyricLine& line = *(next - 1);
  cue.line = static_cast<std::size_t>(next - 1 - lines.begin());
  // Word starts never go backwards within a line, so the started words are a prefix.
  auto firstWaiting = std::upper_bound(line.words.begin(), line.words.end(), positionMs,
                                       [](std::int64_t position, const Word& word) { return position < word.startMs; });
  cue.activeWords = static_cast<std::size_t>(firstWaiting - line.words.begin());
  if (firstWaiting != line.words.end()) {
    cue.nextChangeMs = std::min(cue.nextChangeMs.value_or(firstWaiting->startMs), firstWaiting->startMs);
  }
  return cue;
}

}  // namespace gp::host
