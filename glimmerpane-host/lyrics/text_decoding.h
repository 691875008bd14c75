#pragma once
#include <string>
#include <string_view>

namespace gp::host {

// A lyrics file's bytes as UTF-8, or why they could not be read as text.
struct DecodedText {
  bool ok = false;
  std::string text;      // UTF-8, without a byte order mark
  std::string encoding;  // what it was read as, e.g. "UTF-8", "UTF-16LE (BOM)", "GB18030"
  std::string problem;   // when not ok
};

// Decodes by the byte order mark (UTF-8, UTF-16 LE/BE), else as UTF-8 when the bytes are valid
// UTF-8, else in the encoding a charset detector names (Windows-1252, GB18030, Big5, Shift_JIS,
// EUC-KR, KOI8-R, Windows-1251...). Bytes that do not convert are a problem, never replaced.
DecodedText decodeText(std::string_view bytes);

}  // namespace gp::host
