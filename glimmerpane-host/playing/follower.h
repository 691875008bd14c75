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

  // Loads the current track's media again (lyrics that arrived late, a changed offset).
  void reload();
  const std::optional<Track>& track() const { return track_; }
  TrackMedia& media() { return media_; }

 private:
  MediaLoader loader_;
  std::optional<Track> track_;
  TrackMedia media_;
  PlaybackClock clock_;
};

// A record's position is read when the record was made; it is moved on to when the snapshot
// arrived, by at most this much (a stale or skewed stamp adds nothing).
inline constexpr double kMaxRecordAgeMs = 5000;

}  // namespace gp::host
