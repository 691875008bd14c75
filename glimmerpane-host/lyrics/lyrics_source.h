#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lyrics/lrc.h"
#include "playing/track.h"

namespace gp::host {

// One place looked at for a track's lyrics and what came of it.
struct LookupStep {
  std::string place;    // a path, or a description such as "tags of /music/song.flac"
  std::string outcome;  // why it was not used ("not there", "too large ..."), or how it was read
  bool used = false;
};

// Lyrics as found, and what names their source: the key under which a user's offset for them
// is remembered ("/path/Song.lrc", "tags:/path/Song.flac").
struct FoundLyrics {
  Lyrics lyrics;
  std::string sourceKey;
};

// All that one look-up for a track found out.
struct LookupResult {
  std::optional<FoundLyrics> found;
  std::vector<LookupStep> steps;
  // Folders and files whose change may give another answer: a file created in a folder looked
  // in, or a rejected file rewritten.
  std::vector<std::string> watched;
};

// One kind of place lyrics come from. The look-up asks each source in order until one finds
// lyrics; every source says in `result.steps` where it looked and why each place was not used.
class LyricsSource {
 public:
  virtual ~LyricsSource() = default;
  virtual std::optional<FoundLyrics> find(const Track& track, LookupResult& result) = 0;
};

}  // namespace gp::host
