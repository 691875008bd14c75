#include "playing/playback_clock.h"

#include <algorithm>

namespace gp::host {

void PlaybackClock::jump(double positionMs, double rate, double atMs) {
  anchorPositionMs_ = positionMs;
  anchorAtMs_ = atMs;
  rate_ = rate;
  catchUpMs_ = 0;
}

void PlaybackClock::reanchor(double atMs) {
  double position = positionAt(atMs);
  double gained = rate_ > 0 ? std::min(catchUpMs_, std::max(atMs - anchorAtMs_, 0.0) * kCatchUpRate) : 0;
  catchUpMs_ -= gained;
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
  // A new rate takes over from where the clock is, without a step.
  reanchor(atMs);
  rate_ = rate;
  double ahead = positionMs - anchorPositionMs_;
  if (ahead > kForwardJumpMs || ahead < -kStaleToleranceMs) {
    jump(positionMs, rate, atMs);
    return;
  }
  if (ahead > 0) catchUpMs_ = std::max(catchUpMs_, ahead);
}

void PlaybackClock::seek(double positionMs, double atMs) { jump(positionMs, rate_, atMs); }

double PlaybackClock::positionAt(double nowMs) const {
  double elapsed = nowMs - anchorAtMs_;
  double position = anchorPositionMs_ + elapsed * rate_;
  if (rate_ > 0 && elapsed > 0) position += std::min(catchUpMs_, elapsed * kCatchUpRate);
  return position;
}

std::optional<double> PlaybackClock::timeOfPosition(double targetMs, double nowMs) const {
  if (rate_ <= 0 || targetMs <= positionAt(nowMs)) return std::nullopt;
  // While catching up the position runs at rate + kCatchUpRate, then at the rate.
  double catchUpEndsAt = anchorAtMs_ + catchUpMs_ / kCatchUpRate;
  double positionThen = anchorPositionMs_ + (catchUpEndsAt - anchorAtMs_) * rate_ + catchUpMs_;
  double at = targetMs <= positionThen ? anchorAtMs_ + (targetMs - anchorPositionMs_) / (rate_ + kCatchUpRate)
                                       : catchUpEndsAt + (targetMs - positionThen) / rate_;
  return std::max(at, nowMs);
}

}  // namespace gp::host
