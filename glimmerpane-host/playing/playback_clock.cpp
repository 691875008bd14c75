#include "playing/playback_clock.h"

#include <algorithm>
#include <cmath>

namespace gp::host {

void PlaybackClock::jump(double positionMs, double rate, double atMs) {
  anchorPositionMs_ = positionMs;
  anchorAtMs_ = atMs;
  rate_ = rate;
  correctionMs_ = 0;
}

double PlaybackClock::correctionRate() const { return correctionMs_ >= 0 ? kCatchUpRate : rate_ * kSlowDownShare; }

double PlaybackClock::correctionAfter(double elapsedMs) const {
  if (rate_ <= 0 || elapsedMs <= 0) return 0;
  double made = std::min(std::fabs(correctionMs_), elapsedMs * correctionRate());
  return correctionMs_ >= 0 ? made : -made;
}

void PlaybackClock::reanchor(double atMs) {
  double position = positionAt(atMs);
  correctionMs_ -= correctionAfter(atMs - anchorAtMs_);
  anchorPositionMs_ = position;
  anchorAtMs_ = atMs;
}

void PlaybackClock::update(double positionMs, double rate, double atMs, bool sameTrack) {
  rate = std::max(rate, 0.0);
  // A new track, a pause, and playing again after one: the reading is the position.
  if (!sameTrack || rate_ <= 0 || rate <= 0) {
    jump(positionMs, rate, atMs);
    return;
  }
  bool newRate = rate != rate_;
  // A new rate takes over from where the clock is, without a step.
  reanchor(atMs);
  rate_ = rate;
  double ahead = positionMs - anchorPositionMs_;
  if (ahead > kForwardJumpMs || ahead < -kStaleToleranceMs) {
    jump(positionMs, rate, atMs);
    return;
  }
  if (newRate && ahead >= -kRateChangeStepBackMs) {
    // The reading that tells the new rate tells where the player went with it, either way.
    correctionMs_ = ahead;
  } else {
    // The player is at least as far as it reads: a slowing down stops there, a catch-up goes on.
    correctionMs_ = std::max(correctionMs_, ahead);
  }
}

void PlaybackClock::seek(double positionMs, double atMs) { jump(positionMs, rate_, atMs); }

double PlaybackClock::positionAt(double nowMs) const {
  double elapsed = nowMs - anchorAtMs_;
  return anchorPositionMs_ + elapsed * rate_ + correctionAfter(elapsed);
}

std::optional<double> PlaybackClock::timeOfPosition(double targetMs, double nowMs) const {
  if (rate_ <= 0 || targetMs <= positionAt(nowMs)) return std::nullopt;
  // While correcting the position runs at the rate plus or minus the correction rate, then at the rate.
  double correctionEndsAt = anchorAtMs_ + std::fabs(correctionMs_) / correctionRate();
  double positionThen = anchorPositionMs_ + (correctionEndsAt - anchorAtMs_) * rate_ + correctionMs_;
  double correctingRate = rate_ + (correctionMs_ >= 0 ? correctionRate() : -correctionRate());
  double at = targetMs <= positionThen ? anchorAtMs_ + (targetMs - anchorPositionMs_) / correctingRate
                                       : correctionEndsAt + (targetMs - positionThen) / rate_;
  return std::max(at, nowMs);
}

}  // namespace gp::host
