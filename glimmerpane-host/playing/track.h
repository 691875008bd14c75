#pragma once
#include <string>

namespace gp::host {

// What identifies a track: a change of any of these loads lyrics and artwork again.
struct Track {
  std::string player;  // the player's bundle identifier
  std::string title;
  std::string artist;
  std::string url;
  std::string album = {};  // initialized, so that brace lists may leave it out
  // The track's length as the player reports it (0: unknown). Not part of its identity: some
  // players report it late or refine it while playing.
  double durationMs = 0;

  bool operator==(const Track& other) const {
    return player == other.player && title == other.title && artist == other.artist && url == other.url &&
           album == other.album;
  }
};

}  // namespace gp::host
