#pragma once
#include <optional>
#include <string>

#include "lyrics/lrc.h"

namespace gp::host {

// Reads one lyrics file: at most kMaxLrcBytes, decoded (see decodeText), with at least one
// timed line. Adds the step for it to `steps` either way, with the reason when it is not used.
struct LookupStep;
std::optional<Lyrics> readLyricsFile(const std::string& path, std::vector<LookupStep>& steps);

// The outcome of a text that was read: lyrics, or why it is not LRC.
std::optional<Lyrics> lyricsFromText(const std::string& utf8, std::string& outcome);

inline constexpr std::size_t kMaxLrcBytes = 1 << 20;

}  // namespace gp::host
