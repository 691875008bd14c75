#pragma once
// The format readers behind decodeImage. Each reads the image's size from its header, refuses
// sizes above kMaxImagePixels before allocating pixels, and gives no image for data that is
// unreadable or ends before the image does.
#include <string_view>

#include "platform/base/image.h"

namespace gp {

Image decodePng(std::string_view bytes);
Image decodeJpeg(std::string_view bytes);
Image decodeGif(std::string_view bytes);
Image decodeBmp(std::string_view bytes);

// Whether a width and height are positive and hold at most kMaxImagePixels pixels.
bool allowedImageSize(long long width, long long height);

}  // namespace gp
