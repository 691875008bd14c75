#include "platform/unicode.h"

#include <glib.h>

namespace gp {

namespace {

// GLib's repair treats NUL as invalid, so each NUL-free piece is repaired on its own and the NULs
// are kept.
void appendRepaired(std::string& out, std::string_view piece) {
  if (piece.empty()) return;
  gchar* valid = g_utf8_make_valid(piece.data(), static_cast<gssize>(piece.size()));
  out += valid;
  g_free(valid);
}

}  // namespace

std::string makeValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t start = 0;
  while (true) {
    std::size_t nul = bytes.find('\0', start);
    if (nul == std::string_view::npos) {
      appendRepaired(out, bytes.substr(start));
      break;
    }
    appendRepaired(out, bytes.substr(start, nul - start));
    out += '\0';
    start = nul + 1;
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

bool equalNFC(std::string_view a, std::string_view b) {
  if (a == b) return true;
  gchar* na = g_utf8_normalize(a.data(), static_cast<gssize>(a.size()), G_NORMALIZE_NFC);
  gchar* nb = g_utf8_normalize(b.data(), static_cast<gssize>(b.size()), G_NORMALIZE_NFC);
  bool equal = na && nb && g_strcmp0(na, nb) == 0;
  g_free(na);
  g_free(nb);
  return equal;
}

}  // namespace gp
