#include "platform/images/image_decoder.h"

#include "platform/base/base64.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace gp {
namespace {

std::string pngOf(int width, int height, double r, double g, double b, double a) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgba(cr, r, g, b, a);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

std::string savedAs(GdkPixbuf* pixbuf, const char* format) {
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, format, nullptr, nullptr));
  std::string bytes(buffer, size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

std::string jpegOf(int width, int height, guint32 rgba) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, rgba);
  return savedAs(pixbuf, "jpeg");
}

// A JPEG with detail everywhere, so that its entropy-coded data is long.
std::string noisyJpeg(int side) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, side, side);
  guint8* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      guint8* p = pixels + y * stride + x * 3;
      p[0] = static_cast<guint8>(x * 7 ^ y * 13);
      p[1] = static_cast<guint8>(x * y);
      p[2] = static_cast<guint8>(x + y * 3);
    }
  }
  return savedAs(pixbuf, "jpeg");
}

std::string bmpOf(int width, int height, guint32 rgba) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, rgba);
  return savedAs(pixbuf, "bmp");
}

void putLittleEndian16(std::string& bytes, unsigned value) {
  bytes += static_cast<char>(value & 0xFF);
  bytes += static_cast<char>(value >> 8);
}

// One GIF image of width x height pixels of palette entry `index`, LZW-coded with 3-bit codes
// (a clear code before every two pixels keeps the code width from growing).
std::string gifFrame(unsigned width, unsigned height, unsigned index) {
  std::string frame = "\x2C";
  putLittleEndian16(frame, 0);
  putLittleEndian16(frame, 0);
  putLittleEndian16(frame, width);
  putLittleEndian16(frame, height);
  frame += '\0';
  std::vector<unsigned> codes;
  for (unsigned i = 0; i < width * height; ++i) {
    if (i % 2 == 0) codes.push_back(4);
    codes.push_back(index);
  }
  codes.push_back(5);
  std::string data;
  unsigned bits = 0;
  unsigned count = 0;
  for (unsigned code : codes) {
    bits |= code << count;
    count += 3;
    while (count >= 8) {
      data += static_cast<char>(bits & 0xFF);
      bits >>= 8;
      count -= 8;
    }
  }
  if (count > 0) data += static_cast<char>(bits & 0xFF);
  frame += '\2';
  for (std::size_t at = 0; at < data.size(); at += 255) {
    const std::string block = data.substr(at, 255);
    frame += static_cast<char>(block.size());
    frame += block;
  }
  frame += '\0';
  return frame;
}

// A GIF of a red frame followed by a blue one, with the palette red, blue, black, white.
std::string twoFrameGif(unsigned width, unsigned height) {
  std::string gif = "GIF89a";
  putLittleEndian16(gif, width);
  putLittleEndian16(gif, height);
  gif += std::string("\x81\0\0", 3);
  gif += std::string("\xFF\0\0\0\0\xFF\0\0\0\xFF\xFF\xFF", 12);
  return gif + gifFrame(width, height, 0) + gifFrame(width, height, 1) + "\x3B";
}

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// The same PNG with the size its header declares changed (and the header's checksum fixed), so
// that its image data no longer covers the declared size.
std::string withDeclaredSize(std::string png, std::uint32_t width, std::uint32_t height) {
  // Signature (8), IHDR length (4), "IHDR" (4), width, height, ..., CRC over type and data.
  putBigEndian(png, 16, width);
  putBigEndian(png, 20, height);
  putBigEndian(png, 29, crc32(std::string_view(png).substr(12, 17)));
  return png;
}

TEST(ImageDecoder, DecodesPngAsPremultipliedPixels) {
  const Image image = decodeImage(pngOf(6, 4, 1, 0.5, 0, 0.5));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 6);
  EXPECT_EQ(image->height, 4);
  const std::uint32_t pixel = image->at(5, 3);
  EXPECT_NEAR(pixel >> 24, 128, 1);
  EXPECT_NEAR((pixel >> 16) & 0xFF, 128, 1);
  EXPECT_NEAR((pixel >> 8) & 0xFF, 64, 1);
  EXPECT_EQ(pixel & 0xFF, 0u);
}

TEST(ImageDecoder, DecodesJpegAsOpaquePixels) {
  const Image image = decodeImage(jpegOf(16, 8, 0x3366CCFF));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 16);
  EXPECT_EQ(image->height, 8);
  const std::uint32_t pixel = image->at(7, 3);
  EXPECT_EQ(pixel >> 24, 0xFFu);
  EXPECT_NEAR((pixel >> 16) & 0xFF, 0x33, 3);
  EXPECT_NEAR((pixel >> 8) & 0xFF, 0x66, 3);
  EXPECT_NEAR(pixel & 0xFF, 0xCC, 3);
}

TEST(ImageDecoder, RefusesTruncatedFiles) {
  const std::string png = pngOf(64, 64, 0.2, 0.4, 0.6, 1);
  const std::string jpeg = jpegOf(64, 64, 0x336699FF);
  for (std::size_t cut : {1u, 12u, 40u}) {
    EXPECT_EQ(decodeImage(png.substr(0, png.size() - cut)), nullptr) << "png less " << cut;
    EXPECT_EQ(decodeImage(jpeg.substr(0, jpeg.size() - cut)), nullptr) << "jpeg less " << cut;
  }
  EXPECT_EQ(decodeImage(png.substr(0, 8)), nullptr);
  EXPECT_EQ(decodeImage(jpeg.substr(0, 3)), nullptr);
}

TEST(ImageDecoder, RefusesGarbage) {
  EXPECT_EQ(decodeImage(""), nullptr);
  EXPECT_EQ(decodeImage("not an image at all"), nullptr);
  EXPECT_EQ(decodeImage(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'x')), nullptr);
  EXPECT_EQ(decodeImage(std::string("\xFF\xD8\xFF", 3) + std::string(100, '\x11') + "\xFF\xD9"), nullptr);
  EXPECT_EQ(decodeImage("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>"), nullptr);
  EXPECT_EQ(decodeImage("GIF89a"), nullptr);
  EXPECT_EQ(decodeImage("BM"), nullptr);
}

TEST(ImageDecoder, RefusesABmpWhoseHeaderClaimsGigabytes) {
  // Found by fuzzing: 86 bytes that made the BMP loader ask for 4 GB before announcing a size.
  const auto bytes = decodeBase64(
      "Qk3GAAAABwAAADYAAAAoAAD/O3RpAAYAAAARABgAAAAAAJAAAAAAAAAAZMxmM8xmM8xmM8xmM8xmM8xmM8xmM8xmeHh4eHh4eHh4eHhGeA==");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(decodeImage(*bytes), nullptr);
}

TEST(ImageDecoder, RefusesDeclaredSizesAboveTheCap) {
  const std::string png = pngOf(4, 4, 0.2, 0.4, 0.6, 1);
  EXPECT_EQ(decodeImage(withDeclaredSize(png, 4097, 4096)), nullptr);
  EXPECT_EQ(decodeImage(withDeclaredSize(png, 1u << 30, 1u << 30)), nullptr);
  EXPECT_EQ(decodeImage(withDeclaredSize(png, 0x7FFFFFFF, 1)), nullptr);
  EXPECT_EQ(decodeImage(twoFrameGif(4097, 4096)), nullptr);
  // Under the pixel cap but longer than a side may be.
  EXPECT_EQ(decodeImage(withDeclaredSize(png, 16, 1000000)), nullptr);
  EXPECT_EQ(decodeImage(twoFrameGif(8193, 2)), nullptr);
}

// Files whose image data ends before the image does, though their end marker is present, give
// no image rather than one with blank or grey rows.
TEST(ImageDecoder, RefusesIncompleteImageData) {
  // The data of 4 rows under a header that declares 64, and a header declaring 4000 x 4000
  // over a few bytes of data (refused before anything is inflated).
  EXPECT_EQ(decodeImage(withDeclaredSize(pngOf(64, 4, 0.2, 0.4, 0.6, 1), 64, 64)), nullptr);
  EXPECT_EQ(decodeImage(withDeclaredSize(pngOf(4, 4, 0.2, 0.4, 0.6, 1), 4000, 4000)), nullptr);
  // A JPEG cut in the middle of its entropy-coded data, with an end marker appended.
  const std::string jpeg = noisyJpeg(128);
  ASSERT_NE(decodeImage(jpeg), nullptr);
  EXPECT_EQ(decodeImage(jpeg.substr(0, jpeg.size() / 2) + "\xFF\xD9"), nullptr);
  // A GIF whose first frame's data is cut, and a BMP one row short.
  const std::string gif = twoFrameGif(8, 8);
  EXPECT_EQ(decodeImage(gif.substr(0, 40)), nullptr);
  const std::string bmp = bmpOf(8, 8, 0x336699FF);
  ASSERT_NE(decodeImage(bmp), nullptr);
  EXPECT_EQ(decodeImage(bmp.substr(0, bmp.size() - 8 * 3)), nullptr);
}

TEST(ImageDecoder, ShowsAJpegWithBytesAfterItsEndMarker) {
  const std::string jpeg = jpegOf(16, 8, 0x3366CCFF);
  for (const std::string& trailer : {std::string(1, '\0'), std::string(4096, '\0'), std::string("TAG trailer text")}) {
    const Image image = decodeImage(jpeg + trailer);
    ASSERT_NE(image, nullptr) << trailer.size() << " bytes after the end";
    EXPECT_NEAR((image->at(3, 3) >> 16) & 0xFF, 0x33, 3);
    EXPECT_NEAR(image->at(3, 3) & 0xFF, 0xCC, 3);
  }
}

TEST(ImageDecoder, ShowsTheFirstFrameOfAGif) {
  const Image image = decodeImage(twoFrameGif(5, 3));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 5);
  EXPECT_EQ(image->height, 3);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{4, 2}}) EXPECT_EQ(image->at(x, y), 0xFFFF0000u) << x << "," << y;
}

TEST(ImageDecoder, DecodesUncompressedBmp) {
  const Image image = decodeImage(bmpOf(7, 5, 0x3366CCFF));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 7);
  EXPECT_EQ(image->height, 5);
  EXPECT_EQ(image->at(6, 4), 0xFF3366CCu);
}

// Why no artwork shows, as render_overlay --explain reports it: the size check of every format
// names the declared size, and a later failure does not overwrite it.
TEST(ImageDecoder, SaysWhyAnImageIsRefused) {
  using Kind = ImageRefusal::Kind;
  const std::string png = pngOf(4, 4, 0.2, 0.4, 0.6, 1);
  const std::string jpeg = jpegOf(16, 8, 0x3366CCFF);
  struct Case {
    const char* name;
    std::string bytes;
    Kind kind;
    long long width, height;
  };
  const Case cases[] = {
      {"png", png, Kind::None, 0, 0},
      {"bmp", bmpOf(7, 5, 0x3366CCFF), Kind::None, 0, 0},
      {"empty", "", Kind::UnknownFormat, 0, 0},
      {"svg", "<svg xmlns='http://www.w3.org/2000/svg'/>", Kind::UnknownFormat, 0, 0},
      {"tiff", std::string("II*\0", 4) + std::string(64, '\0'), Kind::UnknownFormat, 0, 0},
      {"png 4097 x 4096", withDeclaredSize(png, 4097, 4096), Kind::TooLarge, 4097, 4096},
      {"png 16 x 1000000", withDeclaredSize(png, 16, 1000000), Kind::TooLarge, 16, 1000000},
      {"gif 8193 x 2", twoFrameGif(8193, 2), Kind::TooLarge, 8193, 2},
      {"cut png", png.substr(0, png.size() - 12), Kind::Undecodable, 0, 0},
      {"cut jpeg", jpeg.substr(0, jpeg.size() / 2), Kind::Undecodable, 0, 0},
      {"png signature only", png.substr(0, 8), Kind::Undecodable, 0, 0},
      {"png 0 x 4", withDeclaredSize(png, 0, 4), Kind::Undecodable, 0, 0},
  };
  for (const auto& c : cases) {
    ImageRefusal why{Kind::TooLarge, 1, 1};  // overwritten on every path
    const Image image = decodeImage(c.bytes, why);
    EXPECT_EQ(image != nullptr, c.kind == Kind::None) << c.name;
    EXPECT_EQ(static_cast<int>(why.kind), static_cast<int>(c.kind)) << c.name;
    EXPECT_EQ(why.width, c.width) << c.name;
    EXPECT_EQ(why.height, c.height) << c.name;
  }
}

}  // namespace
}  // namespace gp
