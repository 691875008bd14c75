// Any bytes as an LRC file: the reader keeps its limits and its lines stay consistent.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lyrics/lrc.h"
#include "lyrics/timing.h"

using namespace gp::host;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Lyrics lyrics = parseLrc(std::string_view(reinterpret_cast<const char*>(data), size));
  if (lyrics.lines.size() > kMaxLyricLines) std::abort();
  for (std::size_t i = 0; i < lyrics.lines.size(); ++i) {
    const LyricLine& line = lyrics.lines[i];
    if (i > 0 && lyrics.lines[i - 1].startMs > line.startMs) std::abort();
    if (line.text.size() > kMaxLineTextBytes) std::abort();
    std::string joined;
    for (std::size_t w = 0; w < line.words.size(); ++w) {
      if (line.words[w].text.empty()) std::abort();
      if (w > 0 && line.words[w - 1].startMs > line.words[w].startMs) std::abort();
      joined += line.words[w].text;
    }
    if (joined != line.text) std::abort();
    // The cue at a line's start shows that line (or a later one at the same time).
    Cue cue = cueAt(lyrics, line.startMs);
    if (!cue.line || lyrics.lines[*cue.line].startMs != line.startMs) std::abort();
    if (cue.nextChangeMs && *cue.nextChangeMs <= line.startMs) std::abort();
  }
  return 0;
}
