#pragma once
#include <string>

namespace gp::host {

// The artwork beside a local file (cover.jpg, folder.jpg or cover.png, the first that is small
// enough), base64-encoded for a state line; empty when there is none.
std::string findArtwork(const std::string& localFile);

// A state line holds at most 300000 bytes, so no larger image file can fit once encoded.
inline constexpr std::size_t kMaxArtworkBytes = 300000 / 4 * 3;

}  // namespace gp::host
