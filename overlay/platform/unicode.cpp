#include "unicode.h"

#include <glib.h>

#include <algorithm>
#include <optional>
#include <string>

namespace gp {

namespace {

// GLib's repair treats NUL as invalid; NUL is valid UTF-8, so each NUL-free piece is repaired
// on its own and the NULs are kept.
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
