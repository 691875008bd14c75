// Artwork as cameras, scanners and print workflows write it: EXIF orientation (JPEG APP1 and
// PNG eXIf), CMYK and YCCK JPEGs with and without Adobe's inverted values, and the cost bound of
// progressive files.
#include <cairo.h>
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/images/image_decoder.h"
#include "platform/images/jpeg_layout.h"

namespace gp {
namespace {

using Rgb = std::array<int, 3>;

// A libjpeg compressor writing to memory; `extraMarker` (marker, bytes) goes right after SOI.
std::string compress(int width, int height, int components, J_COLOR_SPACE in, J_COLOR_SPACE stored, bool adobe,
                     const std::vector<unsigned char>& pixels, int extraMarker = 0, const std::string& extra = "") {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr error{};
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = in;
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, stored);
  cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
  jpeg_set_quality(&cinfo, 98, TRUE);
  for (int c = 0; c < cinfo.num_components; ++c) {  // no subsampling: colours stay put
    cinfo.comp_info[c].h_samp_factor = 1;
    cinfo.comp_info[c].v_samp_factor = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  if (extraMarker) {
    jpeg_write_marker(&cinfo, extraMarker, reinterpret_cast<const JOCTET*>(extra.data()),
                      static_cast<unsigned>(extra.size()));
  }
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* row = const_cast<JSAMPLE*>(pixels.data() + std::size_t(cinfo.next_scanline) * width * components);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

Rgb rgbAt(const Bitmap& bitmap, int x, int y) {
  const std::uint32_t p = bitmap.at(x, y);
  return {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255)};
}

void expectNear(const Rgb& actual, const Rgb& expected, const std::string& where) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(actual[c], expected[c], 6) << where << " channel " << c;
}

// An EXIF block (big-endian TIFF) whose first directory holds only the orientation.
std::string exifTiff(int orientation) {
  std::string tiff("MM\0*\0\0\0\x08", 8);
  tiff += std::string("\0\x01", 2);                    // one entry
  tiff += std::string("\x01\x12\0\x03\0\0\0\x01", 8);  // orientation, SHORT, count 1
  tiff += std::string(1, '\0') + char(orientation) + std::string(2, '\0');
  tiff += std::string(4, '\0');  // no next directory
  return tiff;
}

// The stored picture: 32 x 16, grey, with a red square in its top-left corner and a green one
// in its top-right corner.
constexpr int kStoredWidth = 32;
constexpr int kStoredHeight = 16;
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kGrey{128, 128, 128};

std::vector<unsigned char> storedRgb() {
  std::vector<unsigned char> pixels;
  for (int y = 0; y < kStoredHeight; ++y) {
    for (int x = 0; x < kStoredWidth; ++x) {
      Rgb c = y < 8 && x < 8 ? kRed : y < 8 && x >= kStoredWidth - 8 ? kGreen : kGrey;
      pixels.insert(pixels.end(), c.begin(), c.end());
    }
  }
  return pixels;
}

enum Corner { topLeft, topRight, bottomRight, bottomLeft };

// Where the stored picture's first row and first column go, by the EXIF definition of each
// orientation, tells where its top-left (red) and top-right (green) corners are seen.
struct Orientation {
  int value;
  Corner red;
  Corner green;
};
const Orientation kOrientations[] = {
    {1, topLeft, topRight},   {2, topRight, topLeft},     {3, bottomRight, bottomLeft}, {4, bottomLeft, bottomRight},
    {5, topLeft, bottomLeft}, {6, topRight, bottomRight}, {7, bottomRight, topRight},   {8, bottomLeft, topLeft},
};

Rgb cornerOf(const Bitmap& bitmap, Corner corner) {
  const int x = corner == topLeft || corner == bottomLeft ? 2 : bitmap.width - 3;
  const int y = corner == topLeft || corner == topRight ? 2 : bitmap.height - 3;
  return rgbAt(bitmap, x, y);
}

void expectUpright(const Image& image, const Orientation& o) {
  ASSERT_TRUE(image);
  const bool turned = o.value >= 5;
  EXPECT_EQ(image->width, turned ? kStoredHeight : kStoredWidth);
  EXPECT_EQ(image->height, turned ? kStoredWidth : kStoredHeight);
  for (Corner corner : {topLeft, topRight, bottomRight, bottomLeft}) {
    const Rgb expected = corner == o.red ? kRed : corner == o.green ? kGreen : kGrey;
    expectNear(cornerOf(*image, corner), expected, "corner " + std::to_string(corner));
  }
}

TEST(RealWorldImages, JpegExifOrientationsAreDrawnUpright) {
  for (const auto& o : kOrientations) {
    SCOPED_TRACE("orientation " + std::to_string(o.value));
    const std::string jpeg = compress(kStoredWidth, kStoredHeight, 3, JCS_RGB, JCS_YCbCr, false, storedRgb(),
                                      JPEG_APP0 + 1, std::string("Exif\0\0", 6) + exifTiff(o.value));
    expectUpright(decodeImage(jpeg), o);
  }
}

std::uint32_t crc32Of(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return ~crc;
}

std::string bigEndian(std::uint32_t value) {
  return {char(value >> 24), char(value >> 16 & 255), char(value >> 8 & 255), char(value & 255)};
}

TEST(RealWorldImages, PngExifOrientationsAreDrawnUpright) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kStoredWidth, kStoredHeight);
  const auto rgb = storedRgb();
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface));
  const int stride = cairo_image_surface_get_stride(surface) / 4;
  for (int y = 0; y < kStoredHeight; ++y) {
    for (int x = 0; x < kStoredWidth; ++x) {
      const unsigned char* p = &rgb[std::size_t(y * kStoredWidth + x) * 3];
      data[y * stride + x] = 0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
  }
  cairo_surface_mark_dirty(surface);
  std::string png;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* bytes, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(bytes), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(surface);
  const std::size_t afterHeader = 8 + 25;  // signature, then the IHDR chunk
  for (const auto& o : kOrientations) {
    SCOPED_TRACE("orientation " + std::to_string(o.value));
    const std::string body = "eXIf" + exifTiff(o.value);
    const std::string chunk = bigEndian(static_cast<std::uint32_t>(body.size() - 4)) + body + bigEndian(crc32Of(body));
    std::string withExif = png;
    withExif.insert(afterHeader, chunk);
    expectUpright(decodeImage(withExif), o);
  }
}

TEST(RealWorldImages, CmykAndYcckJpegsAreDrawnInTheirColours) {
  // Inks 0..255; Adobe's files store 255 - ink.
  struct Ink {
    std::array<int, 4> cmyk;
    Rgb rgb;
  };
  const Ink inks[] = {
      {{0, 255, 255, 0}, {255, 0, 0}},    // magenta and yellow make red
      {{255, 0, 0, 0}, {0, 255, 255}},    // cyan
      {{0, 0, 0, 128}, {127, 127, 127}},  // half black
      {{0, 0, 0, 0}, {255, 255, 255}},    // paper
      {{0, 128, 255, 64}, {191, 95, 0}},  // an orange under a little black
  };
  struct Kind {
    const char* name;
    J_COLOR_SPACE stored;
    bool adobe;
  };
  const Kind kinds[] = {{"Adobe CMYK (inverted)", JCS_CMYK, true},
                        {"Adobe YCCK (inverted)", JCS_YCCK, true},
                        {"plain CMYK", JCS_CMYK, false}};
  for (const auto& kind : kinds) {
    for (const auto& ink : inks) {
      SCOPED_TRACE(std::string(kind.name) + " ink " + std::to_string(ink.cmyk[0]) + "," + std::to_string(ink.cmyk[1]) +
                   "," + std::to_string(ink.cmyk[2]) + "," + std::to_string(ink.cmyk[3]));
      std::vector<unsigned char> pixels;
      for (int i = 0; i < 16 * 16; ++i) {
        for (int v : ink.cmyk) pixels.push_back(static_cast<unsigned char>(kind.adobe ? 255 - v : v));
      }
      const std::string jpeg = compress(16, 16, 4, JCS_CMYK, kind.stored, kind.adobe, pixels);
      const Image image = decodeImage(jpeg);
      ASSERT_TRUE(image);
      expectNear(rgbAt(*image, 8, 8), ink.rgb, kind.name);
    }
  }
}

// A progressive JPEG of noise: libjpeg's ten scans, or `manyScans`: every coefficient of every
// component in a scan of its own, first its high bits and then its last one (381 scans, each a
// pass over all of that component's blocks).
std::string progressiveJpeg(int side, bool manyScans) {
  std::vector<unsigned char> pixels(std::size_t(side) * side * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7 % 251);
  std::vector<jpeg_scan_info> script;
  for (int c = 0; c < 3; ++c) script.push_back({1, {c}, 0, 0, 0, 0});
  for (int c = 0; c < 3; ++c) {
    for (int k = 1; k < 64; ++k) {
      script.push_back({1, {c}, k, k, 0, 1});
      script.push_back({1, {c}, k, k, 1, 0});
    }
  }
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr error{};
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = cinfo.image_height = static_cast<JDIMENSION>(side);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_simple_progression(&cinfo);
  if (manyScans) {
    cinfo.scan_info = script.data();
    cinfo.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPLE* row = pixels.data() + std::size_t(cinfo.next_scanline) * side * 3;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

TEST(RealWorldImages, ProgressiveCostIsBoundedBeforeDecoding) {
  struct Case {
    int side;
    bool manyScans;
    int scans;
    long long blocks;  // 4:2:0: four luma blocks and two chroma blocks per 16 x 16 pixels
    bool decoded;
  };
  const Case cases[] = {
      {512, false, 10, 64 * 64 + 2 * 32 * 32, true},
      {512, true, 381, 64 * 64 + 2 * 32 * 32, true},
      {4096, false, 10, 512 * 512 + 2 * 256 * 256, true},
      {2048, true, 381, 256 * 256 + 2 * 128 * 128, false},  // refused from its markers alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.side) + (c.manyScans ? " many scans" : " ten scans"));
    const std::string jpeg = progressiveJpeg(c.side, c.manyScans);
    const auto layout = readJpegLayout(jpeg);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->scans, c.scans);
    EXPECT_EQ(layout->blocks, c.blocks);
    EXPECT_EQ(c.scans * c.blocks <= kMaxJpegScanBlocks, c.decoded);
    EXPECT_EQ(decodeImage(jpeg) != nullptr, c.decoded);
  }
}

}  // namespace
}  // namespace gp
