#pragma once
#include <string_view>

#include "platform/base/image.h"

namespace gp {

// Images larger than this many pixels, or longer than this on a side, are refused before any
// pixel memory is allocated. The side limit bounds the per-row work of decoders (a 16 x 1000000
// PNG costs seconds in row overhead alone) and matches the largest bitmap ever drawn.
inline constexpr long long kMaxImagePixels = 4096LL * 4096LL;
inline constexpr long long kMaxImageSide = 8192;

// Decodes a PNG, JPEG, GIF (first frame) or uncompressed BMP file from memory. Unreadable, truncated
// or oversized images give none.
Image decodeImage(std::string_view bytes);

}  // namespace gp
