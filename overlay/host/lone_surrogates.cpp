#include "host/lone_surrogates.h"

#include <cstring>

namespace gp {

namespace {

constexpr std::size_t kEscapeLength = 6;  // \uXXXX

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a \uXXXX escape at `at`, or -1 when there is none.
int escapedUnit(std::string_view text, std::size_t at) {
  if (at + kEscapeLength > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t i = at + 2; i < at + kEscapeLength; ++i) {
    int digit = hexValue(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

bool isHigh(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::optional<std::string> withLoneSurrogatesReplaced(std::string_view json) {
  std::optional<std::string> out;
  std::size_t at = 0;
  while (true) {
    const void* found = at < json.size() ? std::memchr(json.data() + at, '\\', json.size() - at) : nullptr;
    if (!found) break;
    at = static_cast<std::size_t>(static_cast<const char*>(found) - json.data());
    // A backslash and the character after it are one escape (`\\` included), so a backslash
    // that is itself escaped never starts a \u.
    const int unit = escapedUnit(json, at);
    if (unit < 0) {
      at += 2;
      continue;
    }
    if (isHigh(unit) && isLow(escapedUnit(json, at + kEscapeLength))) {
      at += 2 * kEscapeLength;
      continue;
    }
    if (isHigh(unit) || isLow(unit)) {
      if (!out) out.emplace(json);
      out->replace(at, kEscapeLength, "\\ufffd");
    }
    at += kEscapeLength;
  }
  return out;
}

}  // namespace gp
