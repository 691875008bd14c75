#pragma once
#include <optional>
#include <string_view>

namespace gp {

// What a JPEG's markers say, read without decoding anything: enough to bound the cost of
// decoding before it starts, and what the decoder itself does not report.
struct JpegLayout {
  int width = 0;
  int height = 0;
  long long blocks = 0;  // 8 x 8 coefficient blocks of all components together
  int scans = 0;         // every scan is one more pass over (a part of) those blocks
  bool adobe = false;    // an Adobe APP14 marker: its CMYK is stored inverted
  int orientation = 1;   // from the EXIF APP1 marker
};

// The layout of a JPEG file from its markers, or none when they do not reach a frame header.
std::optional<JpegLayout> readJpegLayout(std::string_view bytes);

}  // namespace gp
