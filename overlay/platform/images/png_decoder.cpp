// PNG with libspng: the header's size is checked before anything is inflated, the image data is
// checked to be long enough to hold that size at the best compression deflate can reach, and a
// stream that ends early is an error rather than blank rows. An eXIf orientation turns the
// picture upright.
#include <spng.h>

#include <cstdint>
#include <memory>

#include "platform/images/exif_orientation.h"
#include "platform/images/image_decoder.h"
#include "platform/images/image_decoders.h"
#include "platform/images/image_orientation.h"

namespace gp {

namespace {

// Deflate turns one input byte into at most about 1032 output bytes.
constexpr std::uint64_t kMaxInflateRatio = 1032;

// No chunk of an artwork line can be longer than the line; ancillary chunks are not kept.
constexpr std::size_t kMaxChunkBytes = 300000;

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The bytes of all image-data chunks, or 0 when the chunks do not reach a whole end chunk.
std::uint64_t imageDataBytes(std::string_view bytes) {
  std::uint64_t total = 0;
  std::size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const std::uint64_t length = bigEndian32(bytes, at);
    if (at + 12 + length > bytes.size()) return 0;
    const std::string_view type = bytes.substr(at + 4, 4);
    if (type == "IEND") return total;
    if (type == "IDAT") total += length;
    at += static_cast<std::size_t>(12 + length);
  }
  return 0;
}

unsigned channelsOf(std::uint8_t colorType) {
  switch (colorType) {
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    default: return 1;
  }
}

void premultiplyRow(const unsigned char* rgba, std::uint32_t* out, int width) {
  for (int x = 0; x < width; ++x, rgba += 4) {
    const std::uint32_t alpha = rgba[3];
    if (alpha == 0) {
      out[x] = 0;
    } else if (alpha == 255) {
      out[x] = 0xFF000000u | std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 | rgba[2];
    } else {
      auto premultiply = [alpha](unsigned char c) { return (c * alpha + 127) / 255; };
      out[x] = alpha << 24 | premultiply(rgba[0]) << 16 | premultiply(rgba[1]) << 8 | premultiply(rgba[2]);
    }
  }
}

// The picture turned upright by the orientation of its eXIf chunk, when it has one; libspng has
// read the chunks before the image data by the time the image is decoded.
Image upright(spng_ctx* ctx, Image image) {
  spng_exif exif{};
  if (spng_get_exif(ctx, &exif) != 0 || !exif.data) return image;
  return orientedUpright(image, exifOrientation(std::string_view(exif.data, exif.length)));
}

struct ContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

}  // namespace

Image decodePng(std::string_view bytes) {
  std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(0));
  if (!context) return nullptr;
  spng_ctx* ctx = context.get();
  spng_set_image_limits(ctx, static_cast<std::uint32_t>(kMaxImageSide), static_cast<std::uint32_t>(kMaxImageSide));
  spng_set_chunk_limits(ctx, kMaxChunkBytes, kMaxChunkBytes);
  if (spng_set_png_buffer(ctx, bytes.data(), bytes.size()) != 0) return nullptr;
  spng_ihdr header{};
  if (spng_get_ihdr(ctx, &header) != 0 || !allowedImageSize(header.width, header.height)) return nullptr;

  std::size_t size = 0;
  if (spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) != 0) return nullptr;
  // Every pixel's bits are in the compressed data, so too few compressed bytes mean the data
  // ends early: refused before a single row is inflated.
  const std::uint64_t pixelBits =
      static_cast<std::uint64_t>(header.width) * header.height * header.bit_depth * channelsOf(header.color_type);
  if (imageDataBytes(bytes) * kMaxInflateRatio * 8 < pixelBits) return nullptr;

  const int width = static_cast<int>(header.width);
  const int height = static_cast<int>(header.height);
  auto bitmap = std::make_shared<Bitmap>(width, height);
  const std::size_t rowBytes = size / header.height;
  if (header.interlace_method != SPNG_INTERLACE_NONE) {
    // Each pass writes parts of many rows: the whole image is decoded first.
    std::vector<unsigned char> rgba(size);
    if (spng_decode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) return nullptr;
    for (int y = 0; y < height; ++y) {
      premultiplyRow(rgba.data() + static_cast<std::size_t>(y) * rowBytes, &bitmap->at(0, y), width);
    }
    return upright(ctx, std::move(bitmap));
  }
  // Row by row straight into the bitmap: no second image-sized buffer to fill and fault in.
  if (spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0) {
    return nullptr;
  }
  std::vector<unsigned char> row(rowBytes);
  for (int y = 0; y < height; ++y) {
    const int status = spng_decode_row(ctx, row.data(), row.size());
    if (status != 0 && status != SPNG_EOI) return nullptr;
    premultiplyRow(row.data(), &bitmap->at(0, y), width);
    if (status == SPNG_EOI) return y == height - 1 ? upright(ctx, std::move(bitmap)) : nullptr;
  }
  return nullptr;  // the rows ended without the end of the image data
}

}  // namespace gp
