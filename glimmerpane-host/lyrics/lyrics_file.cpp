/*
 * Turns one file on disk into timed lyrics, or into a reason why it cannot be used. The file's
 * type and size are checked before its bytes are read, decoded and parsed, and the first stage
 * that fails ends the work with its own outcome text.
 */
#include "lyrics/lyrics_file.h"

#include <glib/gstdio.h>

#include <vector>

#include "lyrics/lyrics_source.h"
#include "lyrics/text_decoding.h"
#include "small_file.h"

namespace gp::host {

std::optional<Lyrics> lyricsFromText(const std::string& utf8, std::string& outcome) {
  Lyrics lyrics = parseLrc(utf8);
  if (lyrics.lines.empty()) {
    outcome = "not LRC: no line starts with a time tag such as [01:23.45]";
    return std::nullopt;
  }
  outcome = std::to_string(lyrics.lines.size()) + " timed lines";
  return lyrics;
}

std::optional<Lyrics> readLyricsFile(const std::string& path, std::vector<LookupStep>& steps) {
  // This reference points into the vector, so nothing may be added to `steps` while it is in use.
  LookupStep& step = steps.emplace_back(LookupStep{path, {}, false});
  GStatBuf info{};
  if (g_stat(path.c_str(), &info) != 0) {
    step.outcome = "not there";
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    step.outcome = "not a regular file";
    return std::nullopt;
  }
  if (static_cast<std::size_t>(info.st_size) > kMaxLrcBytes) {
    step.outcome = "too large (" + std::to_string(info.st_size) + " bytes; lyrics files are read up to 1 MB)";
    return std::nullopt;
  }
  // The file can grow after g_stat, so the limit is passed to the read as well.
  auto bytes = readSmallFile(path, kMaxLrcBytes);
  if (!bytes) {
    step.outcome = "cannot be read";
    return std::nullopt;
  }
  DecodedText decoded = decodeText(*bytes);
  if (!decoded.ok) {
    step.outcome = "encoding: " + decoded.problem;
    return std::nullopt;
  }
  std::string outcome;
  auto lyrics = lyricsFromText(decoded.text, outcome);
  step.outcome = lyrics ? decoded.encoding + ", " + outcome : outcome;
  step.used = lyrics.has_value();
  return lyrics;
}

}  // namespace gp::host
