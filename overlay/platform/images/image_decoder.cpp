// Decoding artwork bytes, chosen by the file's signature: PNG (libspng) and JPEG (TurboJPEG),
// whose decoders let us bound the work of hostile files, and GIF (first frame) and uncompressed
// BMP through gdk-pixbuf after our own check of their headers. Every other format is refused.
#include "platform/images/image_decoder.h"

#include "platform/images/image_decoders.h"

namespace gp {

namespace {

bool startsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// While decodeImage(bytes, why) runs on this thread: where a size check that fails notes the size.
// Every format reader checks its header's size through allowedImageSize, so none of them needs to
// carry the reason itself.
thread_local ImageRefusal* sizeRefusal = nullptr;

}  // namespace

bool allowedImageSize(long long width, long long height) {
  const bool allowed =
      width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide && width * height <= kMaxImagePixels;
  // An empty side is a malformed header rather than a size, and stays "does not decode".
  if (!allowed && width > 0 && height > 0 && sizeRefusal && sizeRefusal->kind == ImageRefusal::Kind::None) {
    *sizeRefusal = {ImageRefusal::Kind::TooLarge, width, height};
  }
  return allowed;
}

std::string_view imageFormatName(std::string_view bytes) {
  if (startsWith(bytes, std::string_view("\x89PNG\r\n\x1A\n", 8))) return "PNG";
  if (startsWith(bytes, "\xFF\xD8\xFF")) return "JPEG";
  if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return "GIF";
  if (startsWith(bytes, "BM")) return "BMP";
  return {};
}

Image decodeImage(std::string_view bytes) {
  const std::string_view format = imageFormatName(bytes);
  if (format == "PNG") return decodePng(bytes);
  if (format == "JPEG") return decodeJpeg(bytes);
  if (format == "GIF") return decodeGif(bytes);
  if (format == "BMP") return decodeBmp(bytes);
  return nullptr;
}

Image decodeImage(std::string_view bytes, ImageRefusal& why) {
  why = {};
  if (imageFormatName(bytes).empty()) {
    why.kind = ImageRefusal::Kind::UnknownFormat;
    return nullptr;
  }
  sizeRefusal = &why;
  Image image = decodeImage(bytes);
  sizeRefusal = nullptr;
  // libspng refuses a side beyond its own limit before our check sees it; IHDR holds the size.
  if (!image && why.kind == ImageRefusal::Kind::None && imageFormatName(bytes) == "PNG" && bytes.size() >= 24) {
    auto bigEndian32 = [bytes](std::size_t at) {
      long long value = 0;
      for (std::size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
      return value;
    };
    const long long width = bigEndian32(16);
    const long long height = bigEndian32(20);
    if (width > 0 && height > 0 && !allowedImageSize(width, height))
      why = {ImageRefusal::Kind::TooLarge, width, height};
  }
  if (image) {
    why = {};
  } else if (why.kind == ImageRefusal::Kind::None) {
    why.kind = ImageRefusal::Kind::Undecodable;
  }
  return image;
}

}  // namespace gp
