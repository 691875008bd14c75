#include "lyrics/text_decoding.h"

#include <glib.h>
#include <uchardet.h>

#include <memory>
#include <vector>

namespace gp::host {

namespace {

bool startsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// Converts all of `bytes` from `encoding`; false when any byte sequence is not valid in it.
bool convert(std::string_view bytes, const char* encoding, std::string& out) {
  gsize written = 0;
  gsize read = 0;
  GError* error = nullptr;
  gchar* text = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8", encoding, &read, &written, &error);
  bool ok = text && !error && read == bytes.size();
  if (ok) out.assign(text, written);
  g_free(text);
  g_clear_error(&error);
  return ok;
}

std::string detectCharset(std::string_view bytes) {
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                                          &uchardet_delete);
  if (!detector || uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
  uchardet_data_end(detector.get());
  const char* name = uchardet_get_charset(detector.get());
  return name ? name : "";
}

// The detector names the narrower standard; files written by Windows tools use its superset,
// whose extra characters would otherwise fail to convert.
std::vector<std::string> encodingsFor(const std::string& detected) {
  std::string upper(detected);
  for (char& c : upper) c = g_ascii_toupper(c);
  if (upper == "ISO-8859-1" || upper == "ASCII") return {"WINDOWS-1252", "ISO-8859-1"};
  if (upper == "GB2312" || upper == "GBK" || upper == "GB18030") return {"GB18030"};
  if (upper == "EUC-KR" || upper == "UHC") return {"CP949", "EUC-KR"};
  if (upper == "SHIFT_JIS") return {"CP932", "SHIFT_JIS"};
  if (upper == "BIG5") return {"BIG5-HKSCS", "BIG5"};
  return {upper};
}

DecodedText decodeWithNulls(std::string_view bytes);

}  // namespace

DecodedText decodeText(std::string_view bytes) {
  DecodedText result = decodeWithNulls(bytes);
  // A NUL means nothing in lyrics, and text with one is not a string GLib takes as UTF-8.
  std::erase(result.text, '\0');
  return result;
}

namespace {

DecodedText decodeWithNulls(std::string_view bytes) {
  DecodedText result;
  struct Bom {
    std::string_view mark;
    const char* encoding;
    const char* name;
  };
  static constexpr Bom kBoms[] = {{"\xEF\xBB\xBF", "UTF-8", "UTF-8 (BOM)"},
                                  {"\xFF\xFE", "UTF-16LE", "UTF-16LE (BOM)"},
                                  {"\xFE\xFF", "UTF-16BE", "UTF-16BE (BOM)"}};
  for (const auto& bom : kBoms) {
    if (!startsWith(bytes, bom.mark)) continue;
    result.encoding = bom.name;
    result.ok = convert(bytes.substr(bom.mark.size()), bom.encoding, result.text);
    if (!result.ok) result.problem = std::string("not valid ") + bom.encoding + " after its byte order mark";
    return result;
  }
  if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
    result.ok = true;
    result.encoding = "UTF-8";
    result.text.assign(bytes);
    return result;
  }
  std::string detected = detectCharset(bytes);
  if (detected.empty()) {
    result.problem = "not UTF-8, and its encoding could not be recognised";
    return result;
  }
  for (const auto& encoding : encodingsFor(detected)) {
    if (convert(bytes, encoding.c_str(), result.text)) {
      result.ok = true;
      result.encoding = encoding;
      return result;
    }
  }
  result.problem = "not UTF-8; read as " + detected + " it has bytes that are not valid there";
  return result;
}

}  // namespace

}  // namespace gp::host
