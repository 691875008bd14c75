#pragma once
#include <string_view>

#include "image.h"

namespace gp {

// Images larger than this many pixels are refused before any pixel memory is allocated.
inline constexpr long long kMaxImagePixels = 4096LL * 4096LL;

// Decodes an image file (any format the image loader reads) from memory. Unreadable, truncated
// or oversized images give none.
Image decodeImage(std::string_view bytes);

}  // namespace gp
