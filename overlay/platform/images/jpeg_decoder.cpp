// JPEG with libjpeg-turbo's TurboJPEG API. The header's size is checked before the pixels are
// allocated; a file with too many scans (each progressive scan is a pass over the whole image)
// is refused, and any warning stops decoding: a file that ends early, or whose entropy data is
// cut off by an end marker, gives no image instead of grey rows. Bytes after the end marker
// (padding, appended trailers) are never read, so such files decode.
#include <turbojpeg.h>

#include <memory>

#include "platform/images/image_decoder.h"
#include "platform/images/image_decoders.h"

namespace gp {

namespace {

struct HandleFree {
  void operator()(void* handle) const { tjDestroy(handle); }
};

// Pixels in the byte order of native 0xAARRGGBB words, with the alpha byte set to opaque.
constexpr int kNativeArgb = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? TJPF_BGRA : TJPF_ARGB;

}  // namespace

Image decodeJpeg(std::string_view bytes) {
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

  auto bitmap = std::make_shared<Bitmap>(width, height);
  auto* pixels = reinterpret_cast<unsigned char*>(bitmap->pixels.data());
  const int flags = TJFLAG_LIMITSCANS | TJFLAG_STOPONWARNING;
  if (tjDecompress2(handle.get(), data, size, pixels, width, width * 4, height, kNativeArgb, flags) != 0) {
    return nullptr;
  }
  return bitmap;
}

}  // namespace gp
