/*
 * Converts base64 through GLib, with a strict check of the text before decoding.
 */
#include "platform/base/base64.h"

#include <glib.h>

namespace gp {

namespace {

bool isAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// GLib's decoder skips characters it does not know; strictness is checked here first.
bool isStrictBase64(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  std::size_t padding = 0;
  // At most two trailing "=" count as padding: "QQ==" gives 2, and only "QQ" is checked. An "="
  // further in fails the alphabet test.
  if (!text.empty() && text.back() == '=') padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (!isAlphabet(text[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
  if (!isStrictBase64(text)) return std::nullopt;
  if (text.empty()) return std::string();
  // Three bytes per group is the upper bound: "QQ==" reserves 3, one is written, and resize drops
  // the rest.
  std::string out((text.size() / 4) * 3, '\0');
  gint state = 0;
  guint save = 0;
  gsize n = g_base64_decode_step(text.data(), text.size(), reinterpret_cast<guchar*>(out.data()), &state, &save);
  out.resize(n);
  return out;
}

std::string encodeBase64(std::string_view bytes) {
  // GLib allocates this buffer, so it is copied and then freed here.
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(encoded);
  g_free(encoded);
  return out;
}

}  // namespace gp
