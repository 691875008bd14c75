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
  // Moves the anchor to `atMs`, keeping the position there and the catch-up still to come.
  void reanchor(double atMs);

  double anchorPositionMs_ = 0;
  double anchorAtMs_ = 0;
  double rate_ = 0;
  double catchUpMs_ = 0;  // still to be gained after the anchor
};

inline constexpr double kStaleToleranceMs = 3000;
inline constexpr double kForwardJumpMs = 1000;
// While catching up, the position gains this many ms per ms on top of the rate.
inline constexpr double kCatchUpRate = 0.5;

}  // namespace gp::host
