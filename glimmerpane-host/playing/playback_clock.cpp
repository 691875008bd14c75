#include "playing/playback_clock.h"

namespace gp::host {

void PlaybackClock::update(double positionMs, double rate, double atMs, bool sameTrack) {
  if (sameTrack && rate == rate_ && rate > 0) {
    double behind = positionAt(atMs) - positionMs;
    if (behind > 0 && behind < kSnapshotJitterMs) return;
  }
  anchorPositionMs_ = positionMs;
  anchorAtMs_ = atMs;
  rate_ = rate > 0 ? rate : 0;
}

double PlaybackClock::positionAt(double nowMs) const { return anchorPositionMs_ + (nowMs - anchorAtMs_) * rate_; }

std::optional<double> PlaybackClock::timeOfPosition(double targetMs, double nowMs) const {
  double position = positionAt(nowMs);
  if (rate_ <= 0 || targetMs <= position) return std::nullopt;
  return nowMs + (targetMs - position) / rate_;
}

}  // namespace gp::host
