// Decoding artwork bytes with gdk-pixbuf. Only PNG and JPEG are read, chosen by the file's
// signature: those loaders announce the declared size before they allocate anything, whereas
// others (BMP, GIF, TIFF, ICO) allocate from header fields or per frame first, so that a few
// bytes could claim gigabytes. The declared size is checked against the cap, and files cut short
// are refused, since the loaders report them as decoded with the missing part left blank.
#include "image_decoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>
#include <optional>

namespace gp {

namespace {

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool startsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

std::optional<const char*> loaderFor(std::string_view bytes) {
  if (startsWith(bytes, std::string_view(reinterpret_cast<const char*>(kPngSignature), sizeof kPngSignature))) {
    return "png";
  }
  if (startsWith(bytes, "\xFF\xD8\xFF")) return "jpeg";
  return std::nullopt;
}

std::uint32_t readBigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Walks the PNG's chunks (length, type, data, CRC) up to the end chunk.
bool pngIsComplete(std::string_view bytes) {
  std::size_t at = sizeof kPngSignature;
  while (at + 8 <= bytes.size()) {
    const std::uint64_t length = readBigEndian32(bytes, at);
    if (bytes.substr(at + 4, 4) == "IEND") return at + 12 + length <= bytes.size();
    at += 12 + length;
  }
  return false;
}

// A JPEG ends with the end-of-image marker.
bool jpegIsComplete(std::string_view bytes) {
  return bytes.size() >= 4 && bytes.substr(bytes.size() - 2) == "\xFF\xD9";
}

struct SizeCheck {
  bool tooLarge = false;
};

void onSizePrepared(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  if (width > 0 && height > 0 && static_cast<long long>(width) * height <= kMaxImagePixels) return;
  static_cast<SizeCheck*>(data)->tooLarge = true;
  // A size of zero tells the loader that it will be closed soon and must not allocate.
  gdk_pixbuf_loader_set_size(loader, 0, 0);
}

Image toBitmap(GdkPixbuf* pixbuf) {
  const int width = gdk_pixbuf_get_width(pixbuf);
  const int height = gdk_pixbuf_get_height(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxImagePixels ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      (channels != 3 && channels != 4)) {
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

}  // namespace

Image decodeImage(std::string_view bytes) {
  const auto format = loaderFor(bytes);
  if (!format) return nullptr;
  if (*format == std::string_view("png") && !pngIsComplete(bytes)) return nullptr;
  if (*format == std::string_view("jpeg") && !jpegIsComplete(bytes)) return nullptr;

  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(*format, nullptr);
  if (!loader) return nullptr;
  SizeCheck sizeCheck;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &sizeCheck);
  bool ok = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  // Closing also finishes loaders that decode only at the end.
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  Image image;
  if (ok && !sizeCheck.tooLarge) {
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) image = toBitmap(pixbuf);
  }
  g_object_unref(loader);
  return image;
}

}  // namespace gp
