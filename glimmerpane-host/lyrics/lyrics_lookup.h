#pragma once
#include <memory>
#include <string>
#include <vector>

#include "lyrics/folder_index.h"
#include "lyrics/lyrics_file.h"
#include "lyrics/lyrics_source.h"
#include "playing/track.h"

namespace gp::host {

// Finds a track's lyrics by asking its sources in order; the first that finds lyrics wins, and
// every place looked at is in the result with the reason it was not used.
class LyricsLookup {
 public:
  void add(std::unique_ptr<LyricsSource> source) { sources_.push_back(std::move(source)); }
  LookupResult find(const Track& track);

 private:
  std::vector<std::unique_ptr<LyricsSource>> sources_;
};

// The local sources, in order:
// 1. beside a local file (a file:// url): NAME.lrc (the audio file's name, extension in any case),
//    then the names of lyricsFileNames ("ARTIST - TITLE.lrc", "FIRST ARTIST - TITLE.lrc",
//    "TITLE.lrc"), compared as fileNameKey does;
// 2. the lyrics in the file's own tags (see embedded_lyrics.h);
// 3. the names of lyricsFileNames in `lyricsDirectory` (a leading "~/" is the home folder), then
//    in ~/.lyrics.
void addLocalSources(LyricsLookup& lookup, const std::string& lyricsDirectory, const std::string& home);

// The local file a file:// url names; empty for any other url.
std::string localPath(const std::string& url);

// A folder's lyrics files by name; shared by the sources that look in folders.
class NamedFilesSource : public LyricsSource {
 public:
  explicit NamedFilesSource(std::shared_ptr<FolderIndex> index) : index_(std::move(index)) {}

 protected:
  // Looks for `name` in `folder` and reads it when there.
  std::optional<FoundLyrics> tryName(const std::string& folder, const std::string& name, LookupResult& result);
  // The same for "STEM.lrc" with the extension in any case.
  std::optional<FoundLyrics> tryStem(const std::string& folder, const std::string& stem, LookupResult& result);

 private:
  std::optional<FoundLyrics> tryFound(FolderIndex::Status status, const std::string& folder, const std::string& wanted,
                                      const std::string& path, LookupResult& result);
  std::shared_ptr<FolderIndex> index_;
};

}  // namespace gp::host
