#include "lyrics/lrc.h"

#include <algorithm>
#include <optional>

namespace gp::host {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// "<9999:59.999>", the longest word tag.
constexpr std::size_t kMaxTagLength = 13;

bool isSpace(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  return s;
}

// Reads 1 to maxDigits decimal digits that make up the whole text.
std::optional<std::int64_t> digits(std::string_view s, std::size_t maxDigits) {
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  std::int64_t value = 0;
  for (char c : s) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// `[offset:+500]`'s body: the shift in milliseconds, or none when it is not an offset tag.
std::optional<std::int64_t> parseOffset(std::string_view body) {
  constexpr std::string_view kKey = "offset:";
  if (body.size() < kKey.size()) return std::nullopt;
  for (std::size_t i = 0; i < kKey.size(); ++i) {
    char c = body[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kKey[i]) return std::nullopt;
  }
  std::string_view value = trimLeft(body.substr(kKey.size()));
  while (!value.empty() && isSpace(value.back())) value.remove_suffix(1);
  bool negative = !value.empty() && value.front() == '-';
  if (!value.empty() && (value.front() == '-' || value.front() == '+')) value.remove_prefix(1);
  auto ms = digits(value, 9);
  if (!ms) return std::nullopt;
  return negative ? -*ms : *ms;
}

// The length of the longest prefix of `text` no longer than `limit` that ends on a character.
std::size_t utf8Prefix(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

struct Segment {
  std::string_view text;
  std::int64_t startMs;
};

// Keeps the first `bytes` bytes of the line, words included.
void cut(LyricLine& line, std::size_t bytes) {
  line.text.resize(bytes);
  std::size_t used = 0;
  std::size_t kept = 0;
  while (kept < line.words.size() && used < bytes) {
    Word& word = line.words[kept++];
    word.text.resize(std::min(word.text.size(), bytes - used));
    used += word.text.size();
  }
  line.words.resize(kept);
}

// Joins a line's segments into its words: a new word starts after whitespace and at each
// segment, taking the segment's time; a whitespace run becomes one space at the end of the word
// before it; the line is trimmed at both ends and cut to kMaxLineTextBytes on a character.
LyricLine buildLine(const std::vector<Segment>& segments, std::int64_t startMs, bool wordTimed) {
  LyricLine line{startMs, {}, {}, wordTimed};
  bool spaceBefore = false;
  for (const Segment& segment : segments) {
    bool segmentStart = true;
    for (char c : segment.text) {
      if (line.text.size() > kMaxLineTextBytes) break;
      if (isSpace(c)) {
        spaceBefore = !line.text.empty();
        continue;
      }
      if (spaceBefore) {
        line.words.back().text += ' ';
        line.text += ' ';
      }
      if (segmentStart || spaceBefore) {
        // A word never starts before the one sung ahead of it.
        std::int64_t start = segment.startMs;
        if (!line.words.empty()) start = std::max(start, line.words.back().startMs);
        line.words.push_back({{}, start});
      }
      line.words.back().text += c;
      line.text += c;
      segmentStart = spaceBefore = false;
    }
  }
  if (line.text.size() > kMaxLineTextBytes) cut(line, utf8Prefix(line.text, kMaxLineTextBytes));
  if (!line.text.empty() && line.text.back() == ' ') cut(line, line.text.size() - 1);
  return line;
}

// The text after a line's time tags, split at its `<mm:ss.xx>` word tags. Angle brackets that do
// not hold a time stay part of the text.
LyricLine parseLineText(std::string_view text, std::int64_t lineStartMs) {
  std::vector<Segment> segments;
  std::int64_t segmentStart = lineStartMs;
  std::size_t segmentBegin = 0;
  std::size_t at = 0;
  while ((at = text.find('<', at)) != std::string_view::npos) {
    // A time tag is short; looking further for its '>' would make a line of '<' take quadratic time.
    std::size_t close = text.substr(0, at + kMaxTagLength).find('>', at);
    std::int64_t tagMs = close == std::string_view::npos ? -1 : parseTimestamp(text.substr(at + 1, close - at - 1));
    if (tagMs < 0) {
      ++at;
      continue;
    }
    segments.push_back({text.substr(segmentBegin, at - segmentBegin), segmentStart});
    segmentStart = tagMs;
    segmentBegin = at = close + 1;
  }
  segments.push_back({text.substr(segmentBegin), segmentStart});
  return buildLine(segments, lineStartMs, segments.size() > 1);
}

// Gives a plain line's words even shares of the time until the next line starts.
void spreadWords(LyricLine& line, std::int64_t untilMs) {
  if (line.words.empty()) return;
  std::int64_t span = untilMs - line.startMs;
  auto count = static_cast<std::int64_t>(line.words.size());
  for (std::int64_t i = 0; i < count; ++i) {
    line.words[static_cast<std::size_t>(i)].startMs = line.startMs + span * i / count;
  }
}

void shift(LyricLine& line, std::int64_t byMs) {
  line.startMs += byMs;
  for (auto& word : line.words) word.startMs += byMs;
}

}  // namespace

std::int64_t parseTimestamp(std::string_view body) {
  std::size_t colon = body.find(':');
  if (colon == std::string_view::npos) return -1;
  auto minutes = digits(body.substr(0, colon), 4);
  std::string_view rest = body.substr(colon + 1);
  std::size_t dot = rest.find_first_of(".:");
  auto seconds = digits(rest.substr(0, dot), 2);
  if (!minutes || !seconds || *seconds >= 60) return -1;
  std::int64_t fractionMs = 0;
  if (dot != std::string_view::npos) {
    std::string_view fraction = rest.substr(dot + 1);
    auto value = digits(fraction, 3);
    if (!value) return -1;
    constexpr std::int64_t kScale[] = {0, 100, 10, 1};
    fractionMs = *value * kScale[fraction.size()];
  }
  return (*minutes * 60 + *seconds) * 1000 + fractionMs;
}

Lyrics parseLrc(std::string_view text) {
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  std::int64_t offsetMs = 0;
  Lyrics lyrics;
  while (!text.empty() && lyrics.lines.size() < kMaxLyricLines) {
    std::size_t end = text.find_first_of("\r\n");
    std::string_view row = trimLeft(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

    std::vector<std::int64_t> starts;
    while (!row.empty() && row.front() == '[') {
      std::size_t close = row.find(']');
      if (close == std::string_view::npos) break;
      std::string_view body = row.substr(1, close - 1);
      std::int64_t ms = parseTimestamp(body);
      if (ms < 0) {
        if (starts.empty()) {
          if (auto offset = parseOffset(body)) offsetMs = *offset;
        }
        break;
      }
      starts.push_back(ms);
      row.remove_prefix(close + 1);
    }
    if (starts.empty()) continue;  // metadata, a comment, or not a lyric at all

    LyricLine first = parseLineText(row, starts.front());
    for (std::size_t i = 0; i < starts.size() && lyrics.lines.size() < kMaxLyricLines; ++i) {
      LyricLine copy = first;
      shift(copy, starts[i] - starts.front());
      lyrics.lines.push_back(std::move(copy));
    }
  }

  // A positive offset shows the lyrics earlier.
  for (auto& line : lyrics.lines) shift(line, -offsetMs);
  std::stable_sort(lyrics.lines.begin(), lyrics.lines.end(),
                   [](const LyricLine& a, const LyricLine& b) { return a.startMs < b.startMs; });
  // Walking backwards, `nextStart` is the start of the next line that starts later.
  std::optional<std::int64_t> nextStart;
  for (std::size_t i = lyrics.lines.size(); i-- > 0;) {
    LyricLine& line = lyrics.lines[i];
    if (!line.wordTimed) spreadWords(line, nextStart.value_or(line.startMs + kLastLineSpanMs));
    if (i == 0 || lyrics.lines[i - 1].startMs < line.startMs) nextStart = line.startMs;
  }
  return lyrics;
}

}  // namespace gp::host
