/*
 * Maps a track to two possible files in one folder and keeps the server's answer in one of them:
 * synced lyrics as an .lrc file, other answers as a small JSON note. Both paths come from
 * basePath() and differ in the extension alone. keep() writes the new file before removing its
 * counterpart, and remembered() reads notes back, treating a damaged one as absent.
 */
#include "lyrics/online/online_cache.h"

#include <cstdio>

#include <glib.h>
#include <glib/gstdio.h>
#include <nlohmann/json.hpp>

#include "small_file.h"

namespace gp::host {

namespace {

using Kind = OnlineAnswer::Kind;

// A title or artist as part of a file name: no '/', no control characters, at most `maxBytes`
// cut at a character boundary.
std::string namePart(const std::string& text, std::size_t maxBytes) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string part = valid;
  g_free(valid);
  for (char& c : part) {
    if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
  }
  if (part.size() > maxBytes) {
    // Continuation bytes look like 10xxxxxx. If the first byte to drop is one, the cut moves back
    // to the start of its character, which is then dropped whole.
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(part[end]) & 0xC0) == 0x80) --end;
    part.resize(end);
  }
  // An artist starting with a dot would otherwise give a hidden file.
  if (!part.empty() && part.front() == '.') part.front() = '_';
  return part;
}

// These words are the stored format: remembered() compares notes against them, so changing one
// makes existing notes unrecognised.
const char* nameOf(Kind kind) {
  switch (kind) {
    case Kind::Instrumental: return "instrumental";
    case Kind::PlainOnly: return "plain lyrics only";
    default: return "not found";
  }
}

bool writeWhole(const std::string& path, const std::string& text, std::string& error) {
  GError* failure = nullptr;
  // g_file_set_contents writes a new file and renames it over the old one.
  if (g_file_set_contents(path.c_str(), text.data(), static_cast<gssize>(text.size()), &failure)) return true;
  error = failure->message;
  g_error_free(failure);
  return false;
}

// Bounds the file name: 80 + 3 + 80 + 1 + 16 + 5 for ".json" is at most 185 bytes, below the usual
// limit of 255.
constexpr std::size_t kNamePartBytes = 80;
constexpr std::size_t kMaxNoteBytes = 4096;

}  // namespace

// Cutting and replacing can make the readable parts of two tracks equal; the first 16 hex digits
// of the key's hash keep them apart.
std::string OnlineCache::basePath(const OnlineQuery& query) const {
  std::string identity = onlineKey(query);
  gchar* hash =
      g_compute_checksum_for_string(G_CHECKSUM_SHA256, identity.c_str(), static_cast<gssize>(identity.size()));
  std::string name = namePart(query.artist, kNamePartBytes) + " - " + namePart(query.title, kNamePartBytes) + "." +
                     std::string(hash, 16);
  g_free(hash);
  return folder_ + "/" + name;
}

std::string OnlineCache::lyricsPath(const OnlineQuery& query) const { return basePath(query) + ".lrc"; }

std::string OnlineCache::notePath(const OnlineQuery& query) const { return basePath(query) + ".json"; }

std::optional<RememberedAnswer> OnlineCache::remembered(const OnlineQuery& query) const {
  auto text = readSmallFile(notePath(query), kMaxNoteBytes);
  if (!text) return std::nullopt;
  // With exceptions turned off, bad JSON gives a discarded value, which is_object() refuses as
  // well.
  auto note = nlohmann::json::parse(*text, nullptr, false);
  if (!note.is_object()) return std::nullopt;
  auto answer = note.find("answer");
  auto at = note.find("at");
  if (answer == note.end() || !answer->is_string() || at == note.end() || !at->is_number_integer()) {
    return std::nullopt;
  }
  for (Kind kind : {Kind::NotFound, Kind::PlainOnly, Kind::Instrumental}) {
    if (answer->get<std::string>() == nameOf(kind)) return RememberedAnswer{kind, at->get<std::int64_t>()};
  }
  return std::nullopt;
}

bool OnlineCache::keep(const OnlineQuery& query, const OnlineAnswer& answer, std::int64_t nowS,
                       std::string& error) const {
  // Counts as success and leaves an earlier answer untouched.
  if (answer.kind == Kind::Failed) return true;
  if (g_mkdir_with_parents(folder_.c_str(), 0700) != 0) {
    error = "cannot make " + folder_;
    return false;
  }
  std::string lyrics = lyricsPath(query);
  std::string note = notePath(query);
  if (answer.kind == Kind::Synced) {
    // The note is removed last, so a failed write leaves the earlier answer in place.
    if (!writeWhole(lyrics, answer.lrc, error)) return false;
    g_remove(note.c_str());
    return true;
  }
  nlohmann::json record = {{"answer", nameOf(answer.kind)}, {"at", nowS}};
  if (!writeWhole(note, record.dump() + "\n", error)) return false;
  g_remove(lyrics.c_str());
  return true;
}

std::string onlineCacheFolder() { return std::string(g_get_user_cache_dir()) + "/glimmerpane/lyrics"; }

}  // namespace gp::host
