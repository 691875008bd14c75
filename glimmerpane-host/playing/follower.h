#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lyrics/lrc.h"
#include "lyrics/timing.h"
#include "playing/playback_clock.h"
#include "playing/player_choice.h"

namespace gp::host {

// What is found for a track once, when it starts: its lyrics and its artwork.
struct TrackMedia {
  std::optional<Lyrics> lyrics;
  std::string artworkBase64;  // empty when there is none
  std::string lyricsSource;   // the key the user's offset for these lyrics is kept under
  double offsetMs = 0;        // the user's offset: positive shows the lyrics earlier
};

using MediaLoader = std::function<TrackMedia(const Track&)>;

// What the overlay shows at one moment.
struct Frame {
  const Track* track = nullptr;  // none: nothing is playing
  const TrackMedia* media = nullptr;
  Cue cue;
  std::optional<double> nextChangeAtMs;  // monotonic time of the next change of `cue`
};

// Follows the player chosen from each snapshot: its track, lyrics and position.
class Follower {
 public:
  explicit Follower(MediaLoader loader) : loader_(std::move(loader)) {}

  // A snapshot taken at monotonic time `nowMs` and wall time `wallNowMs` (ms since 1970).
  void onSnapshot(const std::vector<PlayerRecord>& players, double nowMs, double wallNowMs);

  Frame frameAt(double nowMs) const;

  // The followed player said it moved to `positionMs`, or paused.
  void seek(double positionMs, double nowMs) { clock_.seek(positionMs, nowMs); }
  void pause(double nowMs) { clock_.update(clock_.positionAt(nowMs), 0, nowMs, true); }

  // Whether a player (by its identifier) still has its name on the bus: a followed player that is
  // missing from a snapshot but still there is busy, not gone, and keeps its state for up to
  // kMaxMissedSnapshots - 1 snapshots. Without a check a missing player is gone at once.
  void setOwnerCheck(std::function<bool(const std::string&)> check) { ownerCheck_ = std::move(check); }

  // Loads the current track's media again (lyrics that arrived late, a changed offset).
  void reload();
  const std::optional<Track>& track() const { return track_; }
  bool playing() const { return track_ && clock_.rate() > 0; }
  TrackMedia& media() { return media_; }

 private:
  MediaLoader loader_;
  std::optional<Track> track_;
  TrackMedia media_;
  PlaybackClock clock_;
  std::function<bool(const std::string&)> ownerCheck_;
  int missed_ = 0;
};

inline constexpr int kMaxMissedSnapshots = 3;

// A record's position is read when the record was made; it is moved on to when the snapshot
// arrived, by at most this much (a stale or skewed stamp adds nothing).
inline constexpr double kMaxRecordAgeMs = 5000;

}  // namespace gp::host
