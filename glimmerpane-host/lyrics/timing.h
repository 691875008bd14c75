#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>

#include "lyrics/lrc.h"

namespace gp::host {

// Where a playback position falls in the lyrics.
struct Cue {
  std::optional<std::size_t> line;  // index of the line being sung; none before the first line
  std::size_t activeWords = 0;      // how many of its words have started
  // The next position at which the line or its active words change; none after the last change.
  std::optional<std::int64_t> nextChangeMs;

  bool operator==(const Cue&) const = default;
};

Cue cueAt(const Lyrics& lyrics, std::int64_t positionMs);

}  // namespace gp::host
