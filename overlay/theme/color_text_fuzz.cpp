// Colour texts come from the host's appearance settings: any text must read as an opaque colour.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "theme/color_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const gp::Color color = gp::colorFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  // Every form yields non-negative components and full opacity.
  if (color.alpha != 1 || !(color.red >= 0) || !(color.green >= 0) || !(color.blue >= 0)) std::abort();
  return 0;
}
