#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "lyrics/online/lrclib_answer.h"
#include "lyrics/online/online_query.h"

namespace gp::host {

// An answer without lyrics kept for a track: what it was and when it came (seconds since 1970).
struct RememberedAnswer {
  OnlineAnswer::Kind kind = OnlineAnswer::Kind::NotFound;
  std::int64_t atS = 0;
};

// What the lyrics server answered, kept between runs in one folder: found lyrics as an LRC file
// ("ARTIST - TITLE.HASH.lrc", the hash telling albums apart), any other answer as a small note
// beside it. Every file is written whole to a new name that then replaces the old one.
class OnlineCache {
 public:
  explicit OnlineCache(std::string folder) : folder_(std::move(folder)) {}

  const std::string& folder() const { return folder_; }
  // Where the track's lyrics are kept when they were found.
  std::string lyricsPath(const OnlineQuery& query) const;
  // Where an answer without lyrics is noted.
  std::string notePath(const OnlineQuery& query) const;
  // The answer without lyrics kept for the track, if any.
  std::optional<RememberedAnswer> remembered(const OnlineQuery& query) const;
  // Keeps an answer (not a failure) given at `nowS`; false with the reason when it cannot.
  bool keep(const OnlineQuery& query, const OnlineAnswer& answer, std::int64_t nowS, std::string& error) const;

 private:
  std::string basePath(const OnlineQuery& query) const;

  std::string folder_;
};

// $XDG_CACHE_HOME/glimmerpane/lyrics, or ~/.cache/glimmerpane/lyrics.
std::string onlineCacheFolder();

}  // namespace gp::host
