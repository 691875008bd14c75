#include "platform/images/image_orientation.h"

#include <memory>

namespace gp {

Image orientedUpright(const Image& image, int orientation) {
  if (!image || orientation < 2 || orientation > 8) return image;
  const Bitmap& in = *image;
  const bool swaps = orientation >= 5;  // 5 to 8 turn a quarter: width and height change places
  auto out = std::make_shared<Bitmap>(swaps ? in.height : in.width, swaps ? in.width : in.height);
  const int w = out->width;
  const int h = out->height;
  // For each pixel of the upright image, the stored pixel that goes there.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x, sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y, sy = x; break;
        case 6: sx = y, sy = w - 1 - x; break;
        case 7: sx = h - 1 - y, sy = w - 1 - x; break;
        case 8: sx = h - 1 - y, sy = x; break;
      }
      out->at(x, y) = in.at(sx, sy);
    }
  }
  return out;
}

}  // namespace gp
