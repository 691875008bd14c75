// GIF and BMP through gdk-pixbuf's loaders, which allocate from header fields before they report
// a size: our own walk of the header checks every size first. A GIF is cut after its first frame
// (which is what is shown) so the loader never reads the rest of an animation.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/images/image_decoder.h"
#include "platform/images/image_decoders.h"

namespace gp {

namespace {

std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The offset just past a run of GIF data sub-blocks (each a length byte and that many bytes,
// ended by an empty one) starting at `at`, or nothing when the data ends first.
std::optional<std::size_t> skipSubBlocks(std::string_view bytes, std::size_t at) {
  while (at < bytes.size()) {
    const std::size_t length = static_cast<unsigned char>(bytes[at]);
    ++at;
    if (length == 0) return at;
    at += length;
  }
  return std::nullopt;
}

std::size_t colorTableBytes(unsigned flags) { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0; }

// The GIF up to the end of its first image, followed by the trailer; nothing when a size is not
// allowed or the data ends before the first image does.
std::optional<std::string> firstGifFrame(std::string_view bytes) {
  constexpr std::size_t kScreenDescriptorEnd = 13;
  if (bytes.size() < kScreenDescriptorEnd) return std::nullopt;
  if (!allowedImageSize(littleEndian(bytes, 6, 2), littleEndian(bytes, 8, 2))) return std::nullopt;
  std::size_t at = kScreenDescriptorEnd + colorTableBytes(static_cast<unsigned char>(bytes[10]));
  while (at < bytes.size()) {
    const auto introducer = static_cast<unsigned char>(bytes[at]);
    if (introducer == 0x21 && at + 1 < bytes.size()) {  // extension: label, then sub-blocks
      auto next = skipSubBlocks(bytes, at + 2);
      if (!next) return std::nullopt;
      at = *next;
    } else if (introducer == 0x2C && at + 10 < bytes.size()) {  // image descriptor
      if (!allowedImageSize(littleEndian(bytes, at + 5, 2), littleEndian(bytes, at + 7, 2))) return std::nullopt;
      const std::size_t data = at + 10 + colorTableBytes(static_cast<unsigned char>(bytes[at + 9])) + 1;
      auto end = skipSubBlocks(bytes, data);
      if (!end) return std::nullopt;
      return std::string(bytes.substr(0, *end)) + '\x3B';
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Uncompressed BMPs whose pixel rows are all present; compressed ones (run lengths, embedded
// JPEG or PNG) are not read.
bool bmpIsReadable(std::string_view bytes) {
  constexpr std::size_t kFileHeader = 14;
  if (bytes.size() < kFileHeader + 12) return false;
  const std::uint32_t pixelOffset = littleEndian(bytes, 10, 4);
  const std::uint32_t infoSize = littleEndian(bytes, kFileHeader, 4);
  long long width = 0;
  long long height = 0;
  std::uint32_t bitsPerPixel = 0;
  if (infoSize == 12) {
    width = littleEndian(bytes, 18, 2);
    height = littleEndian(bytes, 20, 2);
    bitsPerPixel = littleEndian(bytes, 24, 2);
  } else if (infoSize >= 40 && bytes.size() >= kFileHeader + 40) {
    width = static_cast<std::int32_t>(littleEndian(bytes, 18, 4));
    height = static_cast<std::int32_t>(littleEndian(bytes, 22, 4));
    if (height < 0) height = -height;  // rows top to bottom
    bitsPerPixel = littleEndian(bytes, 28, 2);
    const std::uint32_t compression = littleEndian(bytes, 30, 4);
    if (compression != 0 && compression != 3) return false;  // plain or bit fields
  } else {
    return false;
  }
  if (!allowedImageSize(width, height)) return false;
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
      bitsPerPixel != 32) {
    return false;
  }
  const long long rowBytes = (width * bitsPerPixel + 31) / 32 * 4;
  return static_cast<long long>(pixelOffset) + rowBytes * height <= static_cast<long long>(bytes.size());
}

struct SizeCheck {
  bool refused = false;
};

// A second check on the size the loader itself reads.
void onSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  if (allowedImageSize(width, height)) return;
  static_cast<SizeCheck*>(data)->refused = true;
  // A size of zero tells the loader that it will be closed soon and must not allocate.
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

Image toBitmap(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  if (!allowedImageSize(width, height) || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 ||
      gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB || (channels != 3 && channels != 4)) {
    return nullptr;
  }
  const bool hasAlpha = gdk_pixbuf_get_has_alpha(pixbuf) && channels == 4;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
  auto bitmap = std::make_shared<Bitmap>(width, height);
  for (int y = 0; y < height; ++y) {
    const guint8* source = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    for (int x = 0; x < width; ++x, source += channels) {
      const std::uint32_t alpha = hasAlpha ? source[3] : 255;
      auto premultiply = [alpha](guint8 c) { return (c * alpha + 127) / 255; };
      bitmap->at(x, y) =
          alpha << 24 | premultiply(source[0]) << 16 | premultiply(source[1]) << 8 | premultiply(source[2]);
    }
  }
  return bitmap;
}

Image decodeWithLoader(const char* format, std::string_view bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(format, nullptr);
  if (!loader) return nullptr;
  SizeCheck sizeCheck;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &sizeCheck);
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  // Closing also finishes loaders that decode only at the end.
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  Image image;
  if (ok && !sizeCheck.refused) {
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) image = toBitmap(pixbuf);
  }
  g_object_unref(loader);
  return image;
}

}  // namespace

Image decodeGif(std::string_view bytes) {
  const auto frame = firstGifFrame(bytes);
  return frame ? decodeWithLoader("gif", *frame) : nullptr;
}

Image decodeBmp(std::string_view bytes) { return bmpIsReadable(bytes) ? decodeWithLoader("bmp", bytes) : nullptr; }

}  // namespace gp
