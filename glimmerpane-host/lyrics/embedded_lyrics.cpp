/*
 * Reads lyrics out of a local audio file's tags in steps that can each end the search: the path
 * must be a regular file, its leading tag area must be within the limit, and TagLib must recognize
 * it. The size is measured with plain reads before TagLib opens the file, so an oversized tag area
 * never reaches it. SYLT frames are rewritten as LRC text, so they and the text tags end in the
 * same lyricsFromText call. An outcome string passes through the helpers and tells which tag was
 * used or why candidates were refused.
 */
#include "lyrics/embedded_lyrics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <glib/gstdio.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/tpropertymap.h>

#include "lyrics/lyrics_file.h"
#include "lyrics/lyrics_lookup.h"

namespace gp::host {

namespace {

std::string utf8(const TagLib::String& text) { return text.to8Bit(true); }

std::string timeTag(std::uint32_t ms, char open, char close) {
  char tag[32];
  // Minutes are not wrapped into hours: 61000 ms gives 01:01.000 and 3600000 ms gives 60:00.000.
  std::snprintf(tag, sizeof tag, "%c%02u:%02u.%03u%c", open, ms / 60000, ms / 1000 % 60, ms % 1000, close);
  return tag;
}

// The size of the tags at the start of the file: an ID3v2 tag, or FLAC's metadata blocks. Other
// formats keep their tags in small boxes or pages that TagLib reads one by one.
std::optional<std::size_t> leadingTagBytes(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer, should the path have become a FIFO since
  // the caller's check.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  unsigned char head[10] = {};
  std::size_t total = 0;
  off_t at = 0;
  // A file shorter than 10 bytes, an empty one included, counts as unreadable.
  bool ok = ::pread(fd, head, 10, 0) == 10;
  if (ok && head[0] == 'I' && head[1] == 'D' && head[2] == '3') {
    // ID3v2 sizes carry 7 bits per byte and leave out the 10-byte header: 00 00 02 01 means 2 *
    // 128 + 1 = 257, so total is 267.
    total = 10 + ((head[6] & 0x7fU) << 21 | (head[7] & 0x7fU) << 14 | (head[8] & 0x7fU) << 7 | (head[9] & 0x7fU));
    at = static_cast<off_t>(total);
    // head now holds what follows the tag, so a FLAC stream behind an ID3v2 tag is measured too.
    // Clearing the first byte skips that walk when the tag is already too large or nothing follows
    // it.
    if (total > kMaxTagBytes || ::pread(fd, head, 4, at) != 4) head[0] = 0;
  }
  if (ok && head[0] == 'f' && head[1] == 'L' && head[2] == 'a' && head[3] == 'C') {
    at += 4;
    // Each block: a last-block flag and type, then a 24-bit length.
    for (int blocks = 0; blocks < 1024 && total <= kMaxTagBytes; ++blocks) {
      if (::pread(fd, head, 4, at) != 4) break;
      std::size_t length = static_cast<std::size_t>(head[1]) << 16 | head[2] << 8 | head[3];
      // The 4 header bytes count as well, so even a block of length zero moves the walk forward.
      total += 4 + length;
      at += static_cast<off_t>(4 + length);
      if (head[0] & 0x80) break;
    }
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return total;
}

const TagLib::ID3v2::Tag* id3v2Of(TagLib::File* file) {
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) return mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
  if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) return flac->hasID3v2Tag() ? flac->ID3v2Tag() : nullptr;
  return nullptr;
}

std::optional<Lyrics> fromSylt(const TagLib::ID3v2::Tag& tag, std::string& outcome) {
  const auto& frames = tag.frameListMap();
  auto it = frames.find("SYLT");
  if (it == frames.end()) return std::nullopt;
  for (const auto* frame : it->second) {
    const auto* sylt = dynamic_cast<const TagLib::ID3v2::SynchronizedLyricsFrame*>(frame);
    if (!sylt) continue;
    // Times in MPEG frames cannot be used as milliseconds, so such a frame is passed over and a
    // later one may still serve.
    if (sylt->timestampFormat() != TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds) {
      outcome = "SYLT timed in MPEG frames, not milliseconds; ";
      continue;
    }
    std::vector<SyncedText> entries;
    std::size_t bytes = 0;
    for (const auto& entry : sylt->synchedText()) {
      entries.push_back({entry.time, utf8(entry.text)});
      // The 16 added per entry makes entries with empty text count too, which bounds their number
      // as well as their text.
      bytes += entries.back().text.size() + 16;
      if (bytes > kMaxLrcBytes) break;
    }
    std::string reason;
    if (auto lyrics = lyricsFromText(lrcFromSyncedText(entries), reason)) {
      outcome = "ID3v2 SYLT, " + reason;
      return lyrics;
    }
    outcome += "SYLT " + reason + "; ";
  }
  return std::nullopt;
}

std::optional<Lyrics> fromText(const TagLib::PropertyMap& properties, std::string& outcome) {
  for (const auto& [key, values] : properties) {
    std::string name = utf8(key);
    // The prefix form takes in keys that carry a description after the colon, as TagLib gives for
    // a described USLT frame.
    bool lyricsKey =
        name == "LYRICS" || name.rfind("LYRICS:", 0) == 0 || name == "UNSYNCEDLYRICS" || name == "UNSYNCED LYRICS";
    if (!lyricsKey) continue;
    for (const auto& value : values) {
      std::string text = utf8(value);
      if (text.size() > kMaxLrcBytes) {
        outcome += name + " too large; ";
        continue;
      }
      std::string reason;
      if (auto lyrics = lyricsFromText(text, reason)) {
        outcome += name + ", " + reason;
        return lyrics;
      }
      outcome += name + " " + reason + "; ";
    }
  }
  return std::nullopt;
}

}  // namespace

// For 61000 "A", 61500 " b", 62000 "\nC": "A" opens a line with both kinds of tag, " b" only adds
// <01:01.500>, and "\nC" loses its break and opens the line at [01:02.000].
std::string lrcFromSyncedText(const std::vector<SyncedText>& entries) {
  // One entry that starts with a break settles the reading for the whole list, so this pass must
  // finish before any text is built.
  bool lineBreaks = false;
  for (const auto& entry : entries) {
    if (!entry.text.empty() && (entry.text.front() == '\n' || entry.text.front() == '\r')) lineBreaks = true;
  }
  std::string lrc;
  bool lineOpen = false;
  for (const auto& entry : entries) {
    std::string text = entry.text;
    bool newLine = !lineBreaks || !lineOpen || text.front() == '\n' || text.front() == '\r';
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r')) text.erase(0, 1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (newLine) {
      if (lineOpen) lrc += '\n';
      lrc += timeTag(entry.timeMs, '[', ']');
      // The line's time is repeated as a word tag so that its first word is timed like the ones
      // after it.
      if (lineBreaks) lrc += timeTag(entry.timeMs, '<', '>');
      lineOpen = true;
    } else {
      lrc += timeTag(entry.timeMs, '<', '>');
    }
    lrc += text;
  }
  return lrc + "\n";
}

std::optional<Lyrics> readEmbeddedLyrics(const std::string& path, std::string& outcome) {
  GStatBuf info{};
  if (g_stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    outcome = "not a readable file";
    return std::nullopt;
  }
  auto tagBytes = leadingTagBytes(path);
  if (!tagBytes) {
    outcome = "cannot be read";
    return std::nullopt;
  }
  if (*tagBytes > kMaxTagBytes) {
    outcome = "tags too large (" + std::to_string(*tagBytes) + " bytes; read up to 8 MB)";
    return std::nullopt;
  }
  // The second argument leaves the audio properties unread, as only tags are needed here.
  TagLib::FileRef file(path.c_str(), false);
  if (file.isNull()) {
    outcome = "not an audio file whose tags can be read";
    return std::nullopt;
  }
  // The helpers append to the outcome, so notes about refused SYLT frames stay in front of what
  // fromText reports.
  outcome.clear();
  if (const auto* id3 = id3v2Of(file.file())) {
    if (auto lyrics = fromSylt(*id3, outcome)) return lyrics;
  }
  if (auto lyrics = fromText(file.file()->properties(), outcome)) return lyrics;
  if (outcome.empty()) {
    outcome = "no lyrics tag";
  } else if (outcome.size() > 2 && outcome.compare(outcome.size() - 2, 2, "; ") == 0) {
    // Refusal notes each end in "; ", which is cut here so that the last one closes the message.
    outcome.resize(outcome.size() - 2);
  }
  return std::nullopt;
}

std::optional<FoundLyrics> EmbeddedLyricsSource::find(const Track& track, LookupResult& result) {
  std::string path = localPath(track.url);
  if (path.empty()) return std::nullopt;
  std::string outcome;
  auto lyrics = readEmbeddedLyrics(path, outcome);
  result.steps.push_back({"tags of " + path, outcome, lyrics.has_value()});
  // The path is watched even when no lyrics were found, so tags written later can lead to a new
  // lookup.
  result.watched.push_back(path);
  if (!lyrics) return std::nullopt;
  return FoundLyrics{std::move(*lyrics), "tags:" + path};
}

}  // namespace gp::host
