#pragma once
#include <string>

#include "config/config.h"
#include "playing/follower.h"

namespace gp::host {

// The complete state line for glimmerpane (without its line break): the frame's track and lyric
// line with the active words, the look and position from the configuration. While `previewing`
// the overlay is visible even with nothing playing, then with a sample line; `startPreview` asks
// glimmerpane to (re)start its preview on the desktop. Artwork that would push the line past
// glimmerpane's limit is left out.
std::string buildStateLine(const Frame& frame, const Config& config, bool previewing, bool startPreview);

inline constexpr std::size_t kMaxStateLineBytes = 300000;
inline constexpr const char* kPreviewTitle = "Nothing playing";
inline constexpr const char* kPreviewLine = "Lyrics show here";

}  // namespace gp::host
