#pragma once
#include <string>

namespace gp::host {

// What identifies a track: a change of any of these loads lyrics and artwork again.
struct Track {
  std::string player;  // the player's bundle identifier
  std::string title;
  std::string artist;
  std::string url;

  bool operator==(const Track&) const = default;
};

}  // namespace gp::host
