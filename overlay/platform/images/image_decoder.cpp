// Decoding artwork bytes, chosen by the file's signature: PNG (libspng) and JPEG (TurboJPEG),
// whose decoders let us bound the work of hostile files, and GIF (first frame) and uncompressed
// BMP through gdk-pixbuf after our own check of their headers. Every other format is refused.
#include "platform/images/image_decoder.h"

#include "platform/images/image_decoders.h"

namespace gp {

namespace {

bool startsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

}  // namespace

bool allowedImageSize(long long width, long long height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

Image decodeImage(std::string_view bytes) {
  if (startsWith(bytes, std::string_view("\x89PNG\r\n\x1A\n", 8))) return decodePng(bytes);
  if (startsWith(bytes, "\xFF\xD8\xFF")) return decodeJpeg(bytes);
  if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return decodeGif(bytes);
  if (startsWith(bytes, "BM")) return decodeBmp(bytes);
  return nullptr;
}

}  // namespace gp
