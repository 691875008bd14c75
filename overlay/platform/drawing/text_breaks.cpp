/*
 * Treats a label's runs as one joined text while editing each run in place. unifyLineBreaks has to
 * come first, because the other functions recognise only U+2028 as a break. keepFirstLines finds
 * the cut and leaves the cutting to cutRunsAt; endWithEllipsis then marks a shortened text.
 */
#include "platform/drawing/text_breaks.h"

#include <algorithm>
#include <optional>
#include <string>

namespace gp {

namespace {

constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool onlyLineBreaks(std::string_view text) {
  while (text.starts_with(kLineSeparator)) text.remove_prefix(kLineSeparator.size());
  return text.empty();
}

}  // namespace

void unifyLineBreaks(std::vector<TextRun>& runs) {
  // Lives across runs, and an empty run leaves it unchanged, so a CR still pairs with an LF two
  // runs later.
  bool afterCarriageReturn = false;
  for (auto& run : runs) {
    const std::string_view text = run.text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      const bool pairedLineFeed = c == '\n' && afterCarriageReturn;
      afterCarriageReturn = c == '\r';
      if (pairedLineFeed) continue;
      if (c == '\n' || c == '\r') {
        out += kLineSeparator;
      } else if (text.substr(i, 3) == kParagraphSeparator) {
        out += kLineSeparator;
        // Skips the separator's other two bytes; the loop steps over the first.
        i += 2;
      } else {
        out += c;
      }
    }
    run.text = std::move(out);
  }
}

bool keepFirstLines(std::vector<TextRun>& runs, int lines, std::size_t maxBytes) {
  std::size_t offset = 0;
  int breaks = 0;
  std::optional<std::size_t> cutAt;
  bool textAfterCut = false;
  for (const auto& run : runs) {
    std::size_t from = 0;
    if (!cutAt) {
      for (std::size_t at = run.text.find(kLineSeparator); at != std::string::npos;
           at = run.text.find(kLineSeparator, at + kLineSeparator.size())) {
        if (++breaks == lines) {
          // The offset counts from the start of the joined text: in "one", break, "two", break,
          // "three" with two lines, the second break is at byte 9.
          cutAt = offset + at;
          from = at;
          break;
        }
      }
    }
    // Breaks at the very end hide nothing.
    if (cutAt && !onlyLineBreaks(std::string_view(run.text).substr(from))) textAfterCut = true;
    offset += run.text.size();
    if (textAfterCut) break;
  }
  if (cutAt) cutRunsAt(runs, *cutAt);
  // The text left after the line cut is measured here; without a line cut the loop has run through
  // every run, so offset is the full length.
  if (std::min(cutAt.value_or(offset), offset) > maxBytes) {
    cutRunsAt(runs, maxBytes);
    return true;
  }
  return textAfterCut;
}

void cutRunsAt(std::vector<TextRun>& runs, std::size_t byteOffset) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    std::string& text = runs[i].text;
    if (start + text.size() >= byteOffset) {
      // Steps back to the start of a character: a cut at 3 in "ab" plus a two-byte letter keeps 2
      // bytes. An offset past the end never gets here and changes nothing.
      std::size_t keep = byteOffset - start;
      while (keep > 0 && keep < text.size() && isContinuationByte(text[keep])) --keep;
      text.resize(keep);
      runs.resize(i + 1);
      return;
    }
    start += text.size();
  }
}

void endWithEllipsis(std::vector<TextRun>& runs) {
  if (runs.empty()) return;
  // Trailing breaks and spaces may sit in earlier runs when the last ones are empty.
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    std::string& text = run->text;
    while (true) {
      if (!text.empty() && text.back() == ' ') {
        text.pop_back();
      } else if (text.ends_with(kLineSeparator)) {
        text.resize(text.size() - kLineSeparator.size());
      } else {
        break;
      }
    }
    // Text before the last visible character keeps its spaces and breaks.
    if (!text.empty()) break;
  }
  runs.back().text += kEllipsis;
}

}  // namespace gp
