#include "lyrics/lyrics_lookup.h"

#include <glib.h>

#include "lyrics/text_decoding.h"
#include "small_file.h"

namespace gp::host {

namespace {

// A title or artist as part of a file name: '/' cannot be in one.
std::string fileNamePart(std::string text) {
  for (char& c : text) {
    if (c == '/') c = '_';
  }
  return text;
}

std::string withoutExtension(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1) return path;
  return path.substr(0, dot);
}

}  // namespace

std::string localPath(const std::string& url) {
  if (url.rfind("file://", 0) != 0) return {};
  gchar* path = g_filename_from_uri(url.c_str(), nullptr, nullptr);
  std::string result = path ? path : "";
  g_free(path);
  return result;
}

std::vector<std::string> lyricsCandidates(const Track& track, const std::string& lyricsDirectory,
                                          const std::string& home) {
  std::vector<std::string> candidates;
  if (std::string file = localPath(track.url); !file.empty()) candidates.push_back(withoutExtension(file) + ".lrc");

  std::string name = fileNamePart(track.title) + ".lrc";
  if (!track.artist.empty()) name = fileNamePart(track.artist) + " - " + name;
  std::string folder = lyricsDirectory;
  if (folder.rfind("~/", 0) == 0) folder = home + folder.substr(1);
  if (!folder.empty()) candidates.push_back(folder + "/" + name);
  candidates.push_back(home + "/.lyrics/" + name);
  return candidates;
}

std::optional<Lyrics> findLyrics(const Track& track, const std::string& lyricsDirectory, const std::string& home) {
  for (const auto& path : lyricsCandidates(track, lyricsDirectory, home)) {
    auto text = readSmallFile(path, kMaxLrcBytes);
    if (!text) continue;
    DecodedText decoded = decodeText(*text);
    if (!decoded.ok) continue;
    Lyrics lyrics = parseLrc(decoded.text);
    if (!lyrics.lines.empty()) return lyrics;
  }
  return std::nullopt;
}

}  // namespace gp::host
