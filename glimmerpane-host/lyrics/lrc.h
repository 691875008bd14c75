#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gp::host {

// One word of a lyric line, spaces after it included, and the time it starts to be sung.
struct Word {
  std::string text;
  std::int64_t startMs = 0;
};

// One timed line. The words joined give exactly `text`; an empty text is a pause between lines.
struct LyricLine {
  std::int64_t startMs = 0;
  std::string text;
  std::vector<Word> words;
  bool wordTimed = false;  // the file gave the words' times; otherwise they are spread evenly
};

// The lines of one LRC file in the order they are sung, offset applied.
struct Lyrics {
  std::vector<LyricLine> lines;
};

// Limits that keep a hostile file from taking unbounded memory.
inline constexpr std::size_t kMaxLyricLines = 5000;
inline constexpr std::size_t kMaxLineTextBytes = 2000;
// A plain last line has no next line to spread its words up to; it takes this long.
inline constexpr std::int64_t kLastLineSpanMs = 5000;

// Reads LRC text: `[mm:ss.xx]` tags before a line (several for a repeated line), `<mm:ss.xx>`
// tags inside it for word timing, `[offset:+/-ms]`. Lines that are not timed lyrics are skipped.
// Expects valid UTF-8; a BOM and CR LF line ends are accepted.
Lyrics parseLrc(std::string_view text);

// A time tag's body ("mm:ss", "mm:ss.x", "mm:ss.xx", "mm:ss.xxx"; ':' also separates the
// fraction) in milliseconds, or -1 when it is not one.
std::int64_t parseTimestamp(std::string_view body);

}  // namespace gp::host
