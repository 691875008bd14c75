#pragma once
#include <optional>

namespace gp::host {

// The position of the followed player between two snapshots: the last reading, moved on at the
// player's rate. Times are monotonic milliseconds, positions milliseconds into the track.
class PlaybackClock {
 public:
  // A snapshot read `positionMs` at `atMs`. A reading slightly behind the running position of
  // the same track at the same rate is taken for the snapshot's own delay and ignored, so that a
  // word never goes dark again for a moment; any larger step, either way, is a seek.
  void update(double positionMs, double rate, double atMs, bool sameTrack);

  double positionAt(double nowMs) const;
  double rate() const { return rate_; }

  // The time at which the position reaches `targetMs`; none while paused or when it has passed.
  std::optional<double> timeOfPosition(double targetMs, double nowMs) const;

 private:
  double anchorPositionMs_ = 0;
  double anchorAtMs_ = 0;
  double rate_ = 0;
};

// How far behind a reading may be and still count as the delay of the snapshot itself.
inline constexpr double kSnapshotJitterMs = 80;

}  // namespace gp::host
