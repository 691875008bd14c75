/*
 * Checks that decodeImage turns PNG and JPEG bytes into packed ARGB pixels and gives null for cut,
 * foreign or oversized input. The inputs are built in memory: cairo writes the PNGs and gdk-pixbuf
 * the JPEGs. Oversized cases start from a small valid PNG and patch its header, so no large
 * picture is ever drawn.
 */
#include "image_decoder.h"

#include "base64.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>

namespace gp {
namespace {

// Cairo hands over the PNG in pieces, so the callback appends each one to the string passed as its
// closure.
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

// The fill colour is packed as 0xRRGGBBAA, and its low byte has no effect because the pixbuf has
// no alpha channel. Quality 95 keeps the loss within the tolerance the colour test allows.
std::string jpegOf(int width, int height, guint32 rgba) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, rgba);
  gchar* buffer = nullptr;
  gsize size = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr, "quality", "95", nullptr));
  std::string bytes(buffer, size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // Subtracting the low bit from zero gives an all-ones mask when it is set and zero otherwise,
    // so the polynomial is applied only for a set bit.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
  // The shifts run 24, 16, 8, 0, so 4097 (0x1001) is stored as 00 00 10 01. The four bytes must
  // already exist, since they are overwritten in place.
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
}

// The same PNG with the size its header declares changed (and the header's checksum fixed), so
// that its image data no longer covers the declared size.
std::string withDeclaredSize(std::string png, std::uint32_t width, std::uint32_t height) {
  // Signature (8), IHDR length (4), "IHDR" (4), width, height, ..., CRC over type and data.
  putBigEndian(png, 16, width);
  putBigEndian(png, 20, height);
  // Runs after both size writes because it covers them: 4 type bytes and 13 data bytes from offset
  // 12 end at 29, where the checksum is stored.
  putBigEndian(png, 29, crc32(std::string_view(png).substr(12, 17)));
  return png;
}

TEST(ImageDecoder, DecodesPngAsPremultipliedPixels) {
  const Image image = decodeImage(pngOf(6, 4, 1, 0.5, 0, 0.5));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 6);
  EXPECT_EQ(image->height, 4);
  const std::uint32_t pixel = image->at(5, 3);
  // Alpha 0.5 gives about 128, full red times alpha also 128, and green 0.5 x 0.5 x 255 about 64.
  // The tolerance of 1 absorbs rounding.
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
  // A PNG's closing chunk takes 12 bytes, so the cuts damage it, remove it exactly, and reach into
  // what precedes it.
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
  // A valid signature followed by junk gets past format detection, so the refusal has to come from
  // parsing.
  EXPECT_EQ(decodeImage(std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'x')), nullptr);
  EXPECT_EQ(decodeImage(std::string("\xFF\xD8\xFF", 3) + std::string(100, '\x11') + "\xFF\xD9"), nullptr);
  // Only PNG and JPEG are read.
  EXPECT_EQ(decodeImage("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>"), nullptr);
  EXPECT_EQ(decodeImage(*decodeBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==")), nullptr);
}

TEST(ImageDecoder, RefusesABmpWhoseHeaderClaimsGigabytes) {
  // Found by fuzzing: 86 bytes that made the BMP loader ask for 4 GB before announcing a size.
  const auto bytes = decodeBase64(
      "Qk3GAAAABwAAADYAAAAoAAD/O3RpAAYAAAARABgAAAAAAJAAAAAAAAAAZMxmM8xmM8xmM8xmM8xmM8xmM8xmM8xmeHh4eHh4eHh4eHhGeA==");
  // Stops the test here if the text is not valid base64, before the result is dereferenced.
  ASSERT_TRUE(bytes);
  EXPECT_EQ(decodeImage(*bytes), nullptr);
}

TEST(ImageDecoder, RefusesDeclaredSizesAboveTheCap) {
  const std::string png = pngOf(4, 4, 0.2, 0.4, 0.6, 1);
  // Below the cap, the loader fills what the data covers and reports success.
  const Image small = decodeImage(withDeclaredSize(png, 64, 64));
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->width, 64);
  // Above it, nothing is decoded (nor allocated).
  EXPECT_EQ(decodeImage(withDeclaredSize(png, 4097, 4096)), nullptr);
  // The product is 2^60, which would wrap to 0 in 32-bit arithmetic and slip under the cap.
  EXPECT_EQ(decodeImage(withDeclaredSize(png, 1u << 30, 1u << 30)), nullptr);
  EXPECT_EQ(decodeImage(withDeclaredSize(png, 0x7FFFFFFF, 1)), nullptr);
}

}  // namespace
}  // namespace gp
