// JPEG with libjpeg-turbo's TurboJPEG API. Before anything is decoded, the markers are read for
// the size, checked before the pixels are allocated, and for the cost: every scan of a
// progressive file is a pass over all its coefficient blocks, so scans x blocks is bounded first
// and a hostile file is refused for the price of reading its markers. Any warning stops decoding:
// a file that ends early, or whose entropy data is cut off by an end marker, gives no image
// instead of grey rows. Bytes after the end marker (padding, appended trailers) are never read,
// so such files decode. CMYK and YCCK files (Adobe's, stored inverted) are turned into RGB, and
// the EXIF orientation turns the picture upright.
#include <turbojpeg.h>

#include <memory>
#include <vector>

#include "platform/images/image_decoder.h"
#include "platform/images/image_decoders.h"
#include "platform/images/image_orientation.h"
#include "platform/images/jpeg_layout.h"

namespace gp {

namespace {

struct HandleFree {
  void operator()(void* handle) const { tjDestroy(handle); }
};

// Pixels in the byte order of native 0xAARRGGBB words, with the alpha byte set to opaque.
constexpr int kNativeArgb = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? TJPF_BGRA : TJPF_ARGB;

// CMYK values as the file stores them: Adobe's inverted (255 is no ink), others plain.
Image rgbFromCmyk(const std::vector<unsigned char>& cmyk, int width, int height, bool inverted) {
  auto bitmap = std::make_shared<Bitmap>(width, height);
  const unsigned char* in = cmyk.data();
  for (std::uint32_t& out : bitmap->pixels) {
    unsigned c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    // Now 255 means no ink: each channel is what its ink and the black let through.
    auto channel = [k](unsigned ink) { return (ink * k + 127) / 255; };
    out = 0xFF000000u | channel(c) << 16 | channel(m) << 8 | channel(y);
    in += 4;
  }
  return bitmap;
}

}  // namespace

Image decodeJpeg(std::string_view bytes) {
  const auto layout = readJpegLayout(bytes);
  if (!layout || layout->scans * layout->blocks > kMaxJpegScanBlocks) return nullptr;
  std::unique_ptr<void, HandleFree> handle(tjInitDecompress());
  if (!handle) return nullptr;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto size = static_cast<unsigned long>(bytes.size());
  int width = 0;
  int height = 0;
  int subsampling = 0;
  int colorspace = 0;
  if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0) return nullptr;
  if (!allowedImageSize(width, height)) return nullptr;

  const int flags = TJFLAG_LIMITSCANS | TJFLAG_STOPONWARNING;
  Image decoded;
  if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
    std::vector<unsigned char> cmyk(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    if (tjDecompress2(handle.get(), data, size, cmyk.data(), width, width * 4, height, TJPF_CMYK, flags) != 0) {
      return nullptr;
    }
    decoded = rgbFromCmyk(cmyk, width, height, layout->adobe);
  } else {
    auto bitmap = std::make_shared<Bitmap>(width, height);
    auto* pixels = reinterpret_cast<unsigned char*>(bitmap->pixels.data());
    if (tjDecompress2(handle.get(), data, size, pixels, width, width * 4, height, kNativeArgb, flags) != 0) {
      return nullptr;
    }
    decoded = std::move(bitmap);
  }
  return orientedUpright(decoded, layout->orientation);
}

}  // namespace gp
