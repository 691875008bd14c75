#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace gp {

// A decoded bitmap: 32-bit pixels, premultiplied alpha, 0xAARRGGBB in native byte order
// (the layout Cairo calls ARGB32), rows top to bottom, no padding between rows.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Bitmap() = default;
  Bitmap(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}
  std::uint32_t at(int px, int py) const {
    return pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)];
  }
  std::uint32_t& at(int px, int py) {
    return pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)];
  }
};

// Images are shared and immutable once made; an empty pointer means "no image".
using Image = std::shared_ptr<const Bitmap>;

}  // namespace gp
