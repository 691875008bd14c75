#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playing/track.h"

namespace gp::host {

// One player of a now-playing snapshot.
struct PlayerRecord {
  Track track;
  double positionMs = 0;   // at updatedAtMs
  double rate = 0;         // 0 while paused
  double updatedAtMs = 0;  // wall clock, milliseconds since 1970
};

// The players of a snapshot's JSON array; none when the text is not an array. Elements that are
// not objects, or that lack a player or title, are skipped; other members take defaults.
std::optional<std::vector<PlayerRecord>> parseSnapshot(std::string_view json);

// The player to follow: a playing one (the followed player first), else the followed player if it
// is still there, paused. None when nothing plays and the followed player is gone or was none.
const PlayerRecord* choosePlayer(const std::vector<PlayerRecord>& players, const std::optional<Track>& followed);

}  // namespace gp::host
