/*
 * Drops records that repeat the same track from the same process, comparing each record with the
 * full list of answers.
 */
#include "one_per_player.h"

#include <utility>

namespace tunewhisk {

namespace {

// Position, rate and update time are left out, since they can differ between two answers about one
// track.
bool sameTrack(const PlayerRecord& a, const PlayerRecord& b) {
  return a.title == b.title && a.artist == b.artist && a.album == b.album && a.url == b.url &&
         a.durationMs == b.durationMs;
}

// Another record of the same player, from a client listed earlier.
bool repeatsAnEarlierClient(const AnsweredRecord& candidate, const std::vector<AnsweredRecord>& all) {
  if (candidate.processId == 0) return false;
  for (const AnsweredRecord& other : all) {
    // The strict comparison also keeps a record from matching itself.
    if (other.clientIndex < candidate.clientIndex && other.processId == candidate.processId &&
        sameTrack(other.record, candidate.record)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<PlayerRecord> onePerPlayer(std::vector<AnsweredRecord> answered) {
  std::vector<PlayerRecord> kept;
  kept.reserve(answered.size());
  for (const AnsweredRecord& candidate : answered) {
    // Searching all answers, not just those kept so far, lets a client listed earlier win even
    // when it answered later.
    if (!repeatsAnEarlierClient(candidate, answered)) kept.push_back(candidate.record);
  }
  return kept;
}

}  // namespace tunewhisk
