#pragma once
#include <string_view>

#include "platform/base/geometry.h"

namespace gp {

struct Overlay;

// What one showing pass reads from the state for the content steps.
struct PassValues {
  bool showTrack = false;
  std::string_view line;  // the lyric line, empty when absent or not a string
  bool vinyl = false;     // the disc style
  bool lineEmpty() const { return line.empty(); }
};

// Before the panel is resized: texts, which views show, the artwork (decoded once per change)
// and the disc.
void fillContent(Overlay& overlay, const PassValues& pass);

// After the panel is resized to `size`: theme and text colours, every frame, the lyric's
// highlight colour, the highlighted words and the glass border.
void layOutContent(Overlay& overlay, const PassValues& pass, Size size);

}  // namespace gp
