#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "playing/track.h"

namespace gp::host {

// What is sent to a lyrics server about a track, and all that is: nothing else leaves the machine.
struct OnlineQuery {
  std::string title;
  std::string artist;
  std::string album;           // may be empty: then it is not sent
  std::int64_t durationS = 0;  // whole seconds, rounded

  bool operator==(const OnlineQuery&) const = default;
};

// The query for a track; none when it lacks a title, an artist or a duration. A stream without a
// duration has no song position the lyrics could follow.
std::optional<OnlineQuery> onlineQueryFor(const Track& track);

// What tells one track from another for the server and the cache: title, artist and album.
std::string onlineKey(const OnlineQuery& query);

// `{server}/api/get?track_name=…&artist_name=…&album_name=…&duration=…`: the exact match.
std::string exactLookupUrl(const std::string& server, const OnlineQuery& query);
// `{server}/api/search?track_name=…&artist_name=…`: the fallback; only title and artist are sent.
std::string searchUrl(const std::string& server, const OnlineQuery& query);

// The server as configured, without a trailing '/'; none unless it is an http:// or https:// url
// with a host.
std::optional<std::string> normalizedServer(const std::string& configured);

inline constexpr const char* kDefaultLyricsServer = "https://lrclib.net";

}  // namespace gp::host
