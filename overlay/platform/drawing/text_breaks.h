#pragma once
// Line breaks in label texts, and cutting a label's runs to the lines it shows.
#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/drawing/view.h"

namespace gp {

// U+2028 LINE SEPARATOR: a forced line break that keeps the text one paragraph, so that the text
// layout's line limit and tail ellipsis apply to the whole label.
inline constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

// Turns every line break (LF, CR, CR LF, U+2029, U+2028) into one U+2028, also when a CR LF
// pair is split over two runs.
void unifyLineBreaks(std::vector<TextRun>& runs);

// Keeps the text before the `lines`-th line break and at most `maxBytes` bytes of it (cut at a
// character boundary). Returns whether anything was cut off.
bool keepFirstLines(std::vector<TextRun>& runs, int lines, std::size_t maxBytes);

// Keeps the first `byteOffset` bytes of the runs' joined text; the run holding the cut stays,
// perhaps empty, so that text appended later takes its font and colour.
void cutRunsAt(std::vector<TextRun>& runs, std::size_t byteOffset);

// Drops line breaks and spaces at the end, then appends the ellipsis to the last run.
void endWithEllipsis(std::vector<TextRun>& runs);

}  // namespace gp
