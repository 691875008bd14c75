#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lyrics/lrc.h"
#include "playing/track.h"

namespace gp::host {

// Where a track's lyrics are looked for, in order: NAME.lrc beside a local file (from a file://
// url), then "ARTIST - TITLE.lrc" (or "TITLE.lrc" without an artist) in the configured folder
// and in ~/.lyrics. A leading "~/" in the folder means the home folder.
std::vector<std::string> lyricsCandidates(const Track& track, const std::string& lyricsDirectory,
                                          const std::string& home);

// The first candidate that reads as LRC with at least one timed line.
std::optional<Lyrics> findLyrics(const Track& track, const std::string& lyricsDirectory, const std::string& home);

// One LRC file through the reader and limits every lyrics file goes through; none when it is
// missing, too large or has no timed line. (The online cache reads its files with it too.)
std::optional<Lyrics> readLrcFile(const std::string& path);

// The local file a file:// url names; empty for any other url.
std::string localPath(const std::string& url);

inline constexpr std::size_t kMaxLrcBytes = 1 << 20;

}  // namespace gp::host
