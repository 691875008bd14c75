/*
 * Looks for a track's lyrics in local places and records each attempt. LyricsLookup::find hands
 * one LookupResult to source after source, so steps and watched paths pile up until a source
 * returns lyrics. The sources that search folders turn a track into wanted names, resolve them
 * through a shared FolderIndex and leave the reading and bookkeeping to
 * NamedFilesSource::tryFound. The order of the add calls in addLocalSources is the order of
 * preference.
 */
#include "lyrics/lyrics_lookup.h"

#include <glib.h>

#include <algorithm>

#include "lyrics/embedded_lyrics.h"
#include "lyrics/lyrics_names.h"

namespace gp::host {

namespace {

std::string folderOf(const std::string& path) {
  gchar* dir = g_path_get_dirname(path.c_str());
  std::string result = dir;
  g_free(dir);
  return result;
}

// Only the last dot counts: "song.live.flac" gives "song.live". A name whose only dot comes first,
// such as ".flac", is kept whole.
std::string stemOf(const std::string& path) {
  gchar* base = g_path_get_basename(path.c_str());
  std::string name = base;
  g_free(base);
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

class BesideFileSource : public NamedFilesSource {
 public:
  using NamedFilesSource::NamedFilesSource;
  std::optional<FoundLyrics> find(const Track& track, LookupResult& result) override {
    std::string file = localPath(track.url);
    // A track that is not a local file is passed over without a step or a watched folder.
    if (file.empty()) return std::nullopt;
    std::string folder = folderOf(file);
    if (auto found = tryStem(folder, stemOf(file), result)) return found;
    for (const auto& name : lyricsFileNames(track)) {
      if (auto found = tryName(folder, name, result)) return found;
    }
    return std::nullopt;
  }
};

class LyricsFoldersSource : public NamedFilesSource {
 public:
  LyricsFoldersSource(std::shared_ptr<FolderIndex> index, std::vector<std::string> folders)
      : NamedFilesSource(std::move(index)), folders_(std::move(folders)) {}
  std::optional<FoundLyrics> find(const Track& track, LookupResult& result) override {
    // Folders are the outer loop, so even the least specific name in an earlier folder wins over
    // the best name in a later one.
    for (const auto& folder : folders_) {
      for (const auto& name : lyricsFileNames(track)) {
        if (auto found = tryName(folder, name, result)) return found;
      }
    }
    return std::nullopt;
  }

 private:
  std::vector<std::string> folders_;
};

}  // namespace

std::string localPath(const std::string& url) {
  if (url.rfind("file://", 0) != 0) return {};
  // Returns null for a malformed URI, which becomes an empty path; g_free accepts null.
  gchar* path = g_filename_from_uri(url.c_str(), nullptr, nullptr);
  std::string result = path ? path : "";
  g_free(path);
  return result;
}

LookupResult LyricsLookup::find(const Track& track) {
  LookupResult result;
  for (const auto& source : sources_) {
    if ((result.found = source->find(track, result))) break;
  }
  return result;
}

std::optional<FoundLyrics> NamedFilesSource::tryFound(FolderIndex::Status status, const std::string& folder,
                                                      const std::string& wanted, const std::string& path,
                                                      LookupResult& result) {
  // The folder is watched whatever the status, once per result, though several names are tried in
  // it.
  if (std::find(result.watched.begin(), result.watched.end(), folder) == result.watched.end()) {
    result.watched.push_back(folder);
  }
  switch (status) {
    case FolderIndex::Status::NoFolder:
      // Said once for each folder.
      if (std::none_of(result.steps.begin(), result.steps.end(),
                       [&](const LookupStep& s) { return s.place == folder; })) {
        result.steps.push_back({folder, "no such folder", false});
      }
      return std::nullopt;
    case FolderIndex::Status::NoFile:
      result.steps.push_back({folder + "/" + wanted, "not there", false});
      return std::nullopt;
    case FolderIndex::Status::Found: break;
  }
  // Added before the read, so that a file which turns out to be unusable is watched too.
  result.watched.push_back(path);
  auto lyrics = readLyricsFile(path, result.steps);
  if (!lyrics) return std::nullopt;
  return FoundLyrics{std::move(*lyrics), path};
}

std::optional<FoundLyrics> NamedFilesSource::tryName(const std::string& folder, const std::string& name,
                                                     LookupResult& result) {
  std::string path;
  // tryFound takes `path` by reference, so it sees what find writes whichever argument is
  // evaluated first. Passing it by value would make the result depend on that order.
  return tryFound(index_->find(folder, name, path), folder, name, path, result);
}

std::optional<FoundLyrics> NamedFilesSource::tryStem(const std::string& folder, const std::string& stem,
                                                     LookupResult& result) {
  std::string path;
  return tryFound(index_->findStem(folder, stem, path), folder, stem + ".lrc", path, result);
}

void addLocalSources(LyricsLookup& lookup, const std::string& lyricsDirectory, const std::string& home) {
  auto index = std::make_shared<FolderIndex>();
  lookup.add(std::make_unique<BesideFileSource>(index));
  lookup.add(std::make_unique<EmbeddedLyricsSource>());
  std::vector<std::string> folders;
  std::string folder = lyricsDirectory;
  // Only the "~" is dropped, as the slash is still needed: "~/lrc" with home "/home/u" gives
  // "/home/u/lrc".
  if (folder.rfind("~/", 0) == 0) folder = home + folder.substr(1);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (!folder.empty()) folders.push_back(folder);
  // Compared after "~/" is expanded and trailing slashes are removed, so a setting of "~/.lyrics/"
  // does not get the same folder searched twice.
  if (std::string own = home + "/.lyrics"; own != folder) folders.push_back(own);
  lookup.add(std::make_unique<LyricsFoldersSource>(index, std::move(folders)));
}

}  // namespace gp::host
