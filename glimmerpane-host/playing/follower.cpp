/*
 * Turns player snapshots into the frame to show. A snapshot selects a player, loads media when the
 * track changes and sets the clock; frames between snapshots are worked out from that clock. A
 * frame points into the follower, so its contents change with the next snapshot or reload.
 */
#include "playing/follower.h"

#include <algorithm>
#include <cmath>

namespace gp::host {

void Follower::onSnapshot(const std::vector<PlayerRecord>& players, double nowMs, double wallNowMs) {
  bool present = track_ && std::any_of(players.begin(), players.end(), [this](const PlayerRecord& record) {
                   return record.track.player == track_->player;
                 });
  // With a limit of 3, two misses in a row return here with the clock still running; the third
  // falls through.
  if (track_ && !present && ++missed_ < kMaxMissedSnapshots && ownerCheck_ && ownerCheck_(track_->player)) return;
  if (present) missed_ = 0;
  const PlayerRecord* chosen = choosePlayer(players, track_);
  if (!chosen) {
    track_.reset();
    media_ = {};
    return;
  }
  bool sameTrack = track_ && *track_ == chosen->track;
  if (!sameTrack) {
    missed_ = 0;
    track_ = chosen->track;
    media_ = loader_(*track_);
  } else {
    // Not part of the track's identity: some players report the length late or refine it.
    track_->durationMs = chosen->track.durationMs;
  }
  // A record read at 1000 ms, 600 ms ago at rate 1, counts as 1600 now.
  double age = wallNowMs - chosen->updatedAtMs;
  if (age < 0 || age > kMaxRecordAgeMs) age = 0;
  clock_.update(chosen->positionMs + age * chosen->rate, chosen->rate, nowMs, sameTrack);
}

void Follower::reload() {
  if (track_) media_ = loader_(*track_);
}

Frame Follower::frameAt(double nowMs) const {
  Frame frame;
  if (!track_) return frame;
  frame.track = &*track_;
  frame.media = &media_;
  if (media_.lyrics) {
    frame.cue =
        cueAt(*media_.lyrics, static_cast<std::int64_t>(std::floor(clock_.positionAt(nowMs) + media_.offsetMs)));
    if (frame.cue.nextChangeMs) {
      // Takes the offset off again: with 200, a change at 1500 in the lyrics is due at player
      // position 1300.
      frame.nextChangeAtMs =
          clock_.timeOfPosition(static_cast<double>(*frame.cue.nextChangeMs) - media_.offsetMs, nowMs);
    }
  }
  return frame;
}

}  // namespace gp::host
