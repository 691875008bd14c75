#pragma once
#include <string_view>

#include "platform/base/image.h"

namespace gp {

// Images larger than this many pixels, or longer than this on a side, are refused before any
// pixel memory is allocated. The side limit bounds the per-row work of decoders (a 16 x 1000000
// PNG costs seconds in row overhead alone) and matches the largest bitmap ever drawn.
inline constexpr long long kMaxImagePixels = 4096LL * 4096LL;
inline constexpr long long kMaxImageSide = 8192;

// A JPEG may cost at most this many scans x coefficient blocks, checked before it is decoded:
// about a third of a second of one core here, e.g. 60 scans of a 4096 x 4096 picture or the
// scan limit (500) of a 1400 x 1400 one. Ordinary progressive files have about ten scans.
inline constexpr long long kMaxJpegScanBlocks = 24'000'000;

// Decodes a PNG, JPEG, GIF (first frame) or uncompressed BMP file from memory. Unreadable, truncated
// or oversized images give none.
Image decodeImage(std::string_view bytes);

// Why an artwork gave no image; render_overlay --explain tells the user.
struct ImageRefusal {
  enum class Kind {
    None,
    UnknownFormat,  // not PNG, JPEG, GIF or BMP by its first bytes
    TooLarge,       // a size beyond the limits above, from a header: width x height
    Undecodable,    // cut short, malformed, or refused by its decoder (warnings, too many scans...)
  };
  Kind kind = Kind::None;
  long long width = 0;
  long long height = 0;
};

// decodeImage, saying in `why` why there is no image.
Image decodeImage(std::string_view bytes, ImageRefusal& why);

// "PNG", "JPEG", "GIF" or "BMP" by the first bytes; empty for any other data.
std::string_view imageFormatName(std::string_view bytes);

}  // namespace gp
