#pragma once
#include <optional>
#include <string>
#include <vector>

#include "lyrics/lyrics_source.h"

namespace gp::host {

// One timed text of an ID3v2 SYLT frame.
struct SyncedText {
  std::uint32_t timeMs = 0;
  std::string text;
};

// LRC text for SYLT entries. Entries that start with a line break begin a new line and the others
// continue it as timed words; without any line break each entry is a line of its own.
std::string lrcFromSyncedText(const std::vector<SyncedText>& entries);

// Lyrics stored in a local audio file's tags, read with TagLib: an ID3v2 SYLT frame (timed in
// milliseconds) first, then LRC text in USLT / Vorbis LYRICS or UNSYNCEDLYRICS / MP4 (c)lyr. Files
// whose tag area is larger than kMaxTagBytes are not read.
class EmbeddedLyricsSource : public LyricsSource {
 public:
  std::optional<FoundLyrics> find(const Track& track, LookupResult& result) override;
};

// What the tags of `path` hold, for the source and for tests: the step's outcome and the lyrics.
std::optional<Lyrics> readEmbeddedLyrics(const std::string& path, std::string& outcome);

inline constexpr std::size_t kMaxTagBytes = 8 << 20;

}  // namespace gp::host
