// Artwork arrives as base64 text holding an image file. Inputs that are valid base64 are decoded
// first; everything else goes to the image decoder as it is, so both layers get explored.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/base/base64.h"
#include "platform/images/image_decoder.h"

namespace {

void checkImage(const gp::Image& image) {
  if (!image) return;
  const long long pixels = static_cast<long long>(image->width) * image->height;
  if (image->width <= 0 || image->height <= 0 || pixels > gp::kMaxImagePixels ||
      image->pixels.size() != static_cast<std::size_t>(pixels)) {
    std::abort();
  }
  for (std::uint32_t pixel : image->pixels) {
    const std::uint32_t alpha = pixel >> 24;
    if (((pixel >> 16) & 0xFF) > alpha || ((pixel >> 8) & 0xFF) > alpha || (pixel & 0xFF) > alpha) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (auto bytes = gp::decodeBase64(input)) {
    checkImage(gp::decodeImage(*bytes));
  } else {
    checkImage(gp::decodeImage(input));
  }
  return 0;
}
