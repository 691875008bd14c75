#include "platform/base/unicode.h"

#include <glib.h>

#include <algorithm>
#include <optional>
#include <string>

namespace gp {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The byte count of the sequence a lead byte starts and the range its second byte must be in
// (the second byte is where overlongs, surrogates and code points above U+10FFFF are ruled out).
struct Lead {
  std::size_t length;
  unsigned char low;
  unsigned char high;
};

Lead leadOf(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// How many bytes from `at` form a well-formed sequence (all of them) or the longest start of one
// (fewer, at least one): that start is one maximal ill-formed subsequence.
std::size_t sequenceAt(std::string_view bytes, std::size_t at, bool& wellFormed) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  wellFormed = false;
  Lead lead = leadOf(byte(at));
  if (lead.length == 0) return 1;
  std::size_t taken = 1;
  while (taken < lead.length && at + taken < bytes.size()) {
    unsigned char low = taken == 1 ? lead.low : 0x80;
    unsigned char high = taken == 1 ? lead.high : 0xBF;
    if (byte(at + taken) < low || byte(at + taken) > high) return taken;
    ++taken;
  }
  wellFormed = taken == lead.length;
  return taken;
}

}  // namespace

// Unicode's recommended practice: one U+FFFD for each maximal ill-formed subsequence, so a
// truncated character costs one replacement, not one per byte. NUL is valid and kept.
std::string makeValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      out += bytes[at++];
      continue;
    }
    bool wellFormed = false;
    std::size_t length = sequenceAt(bytes, at, wellFormed);
    if (wellFormed) {
      out.append(bytes.substr(at, length));
    } else {
      out += kReplacement;
    }
    at += length;
  }
  return out;
}

Utf8Character firstCharacter(std::string_view text) {
  // GLib reads a NUL inside its length as a cut-off sequence.
  if (text.front() == '\0') return {U'\0', 1};
  const gunichar c = g_utf8_get_char_validated(text.data(), static_cast<gssize>(text.size()));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return {std::nullopt, 1};
  return {static_cast<char32_t>(c), static_cast<std::size_t>(g_utf8_skip[static_cast<guchar>(text.front())])};
}

std::optional<int> decimalDigitValue(char32_t c) {
  const int value = g_unichar_digit_value(static_cast<gunichar>(c));
  if (value < 0) return std::nullopt;
  return value;
}

namespace {

// GLib's normalisation stops at a NUL. A NUL is a starter that nothing composes with, so each
// NUL-free piece is normalised on its own and the NULs are kept: the whole text is compared.
std::optional<std::string> normalizedNFC(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t nul = std::min(text.find('\0', start), text.size());
    const std::string_view piece = text.substr(start, nul - start);
    if (!piece.empty()) {
      gchar* normalized = g_utf8_normalize(piece.data(), static_cast<gssize>(piece.size()), G_NORMALIZE_NFC);
      if (!normalized) return std::nullopt;
      out += normalized;
      g_free(normalized);
    }
    if (nul == text.size()) return out;
    out += '\0';
    start = nul + 1;
  }
}

}  // namespace

bool equalNFC(std::string_view a, std::string_view b) {
  if (a == b) return true;
  const auto na = normalizedNFC(a);
  const auto nb = normalizedNFC(b);
  return na && nb && *na == *nb;
}

}  // namespace gp
