#pragma once
#include <optional>

namespace gp::host {

// The position of the followed player between readings: one clock that moves on at the player's
// rate and never goes back while the same track plays, except on a seek, a pause or a new track.
// Times are monotonic milliseconds, positions milliseconds into the track.
//
// Players report positions late (an answer that waited behind other work) or coarsely (in steps
// of a few hundred milliseconds, or whole seconds): a reading is at most as far as the player
// really is. So a reading behind the clock, by up to kStaleToleranceMs, is taken for such a
// reading and changes nothing; a reading ahead, by up to kForwardJumpMs, is caught up with
// gradually (the clock runs faster by kCatchUpRate until it has gained the difference); anything
// further either way is a seek.
//
// A new rate is the exception: a player may put its position back a little with it (mpv accounts
// anew for its tempo filter's delay), so the reading that brings a new rate, if it is behind by
// up to kRateChangeStepBackMs, is followed by running slower (by kSlowDownShare of the rate) until
// the clock has given up the difference. The clock never steps back for it.
class PlaybackClock {
 public:
  // A snapshot read `positionMs` at `atMs`, playing at `rate` (0: paused).
  void update(double positionMs, double rate, double atMs, bool sameTrack);
  // The player said it moved to `positionMs` (a seek): the clock jumps there.
  void seek(double positionMs, double atMs);

  double positionAt(double nowMs) const;
  double rate() const { return rate_; }

  // The time at which the position reaches `targetMs`; none while paused or when it has passed.
  std::optional<double> timeOfPosition(double targetMs, double nowMs) const;

 private:
  void jump(double positionMs, double rate, double atMs);
  // Moves the anchor to `atMs`, keeping the position there and the correction still to come.
  void reanchor(double atMs);
  // How many ms the correction gains (or gives up) per ms.
  double correctionRate() const;
  // The part of the correction made `elapsedMs` after the anchor: negative while slowing down.
  double correctionAfter(double elapsedMs) const;

  double anchorPositionMs_ = 0;
  double anchorAtMs_ = 0;
  double rate_ = 0;
  double correctionMs_ = 0;  // still to be gained (negative: given up) after the anchor
};

inline constexpr double kStaleToleranceMs = 3000;
inline constexpr double kForwardJumpMs = 1000;
// While catching up, the position gains this many ms per ms on top of the rate.
inline constexpr double kCatchUpRate = 0.5;
inline constexpr double kRateChangeStepBackMs = 500;
// While slowing down, the position moves on at the rate less this share of it: never backwards.
inline constexpr double kSlowDownShare = 0.5;

}  // namespace gp::host
