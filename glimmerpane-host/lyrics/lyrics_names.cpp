/*
 * Derives the file names under which a track's lyrics may be stored, and the key by which such
 * names are compared. lyricsFileNames builds its candidates from the track's artist and title,
 * using splitArtists to get the first of several artists. fileNameKey reduces a name to what
 * should count in a comparison.
 */
#include "lyrics/lyrics_names.h"

#include <glib.h>

#include <algorithm>
#include <array>

namespace gp::host {

namespace {

bool droppedInKey(gunichar c) {
  static constexpr std::string_view kDropped = "\\/:*?\"<>|_,;&";
  // The range check must come before the cast: U+012F cut down to a char would be '/' and the
  // letter would be dropped.
  return g_unichar_isspace(c) || (c < 0x80 && kDropped.find(static_cast<char>(c)) != std::string_view::npos);
}

std::string trimmed(std::string_view text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  std::size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace

std::string fileNameKey(std::string_view name) {
  // The GLib calls below need valid UTF-8; any other name is its own key and matches only byte for
  // byte.
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return std::string(name);
  gchar* folded = g_utf8_casefold(name.data(), static_cast<gssize>(name.size()));
  // Folding may leave a decomposed form (a file name written on macOS is NFD): compose after it.
  gchar* composed = g_utf8_normalize(folded, -1, G_NORMALIZE_NFC);
  g_free(folded);
  std::string key;
  for (const gchar* p = composed; p && *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    if (!droppedInKey(c)) key.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  g_free(composed);
  return key;
}

std::vector<std::string> splitArtists(std::string_view artist) {
  static constexpr std::array<std::string_view, 8> kSeparators = {",",       ";",     "&",           "/",
                                                                  " feat. ", " ft. ", " featuring ", " Feat. "};
  std::vector<std::string> artists;
  std::size_t start = 0;
  // The earliest separator wins, whatever its place in the table: "A & B feat. C" is cut at 2,
  // then at 5, giving A, B and C. A separator at the very end leaves an empty part, which is
  // dropped.
  while (start <= artist.size()) {
    std::size_t next = std::string_view::npos;
    std::size_t length = 0;
    for (auto separator : kSeparators) {
      std::size_t at = artist.find(separator, start);
      if (at < next) {
        next = at;
        length = separator.size();
      }
    }
    std::string part = trimmed(artist.substr(start, next == std::string_view::npos ? artist.npos : next - start));
    if (!part.empty()) artists.push_back(std::move(part));
    if (next == std::string_view::npos) break;
    start = next + length;
  }
  return artists;
}

std::vector<std::string> lyricsFileNames(const Track& track) {
  std::vector<std::string> names;
  if (!track.artist.empty()) {
    // The name may hold a '/', as with "AC/DC", so it is meant for matching by key and not for
    // opening as a path.
    names.push_back(track.artist + " - " + track.title + ".lrc");
    std::vector<std::string> artists = splitArtists(track.artist);
    if (artists.size() > 1) names.push_back(artists.front() + " - " + track.title + ".lrc");
  }
  names.push_back(track.title + ".lrc");
  return names;
}

}  // namespace gp::host
