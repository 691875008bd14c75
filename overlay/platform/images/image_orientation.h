#pragma once
#include "platform/base/image.h"

namespace gp {

// The image turned upright from how it was stored, by its EXIF orientation: 1 as stored,
// 2 mirrored, 3 turned half round, 4 flipped, 5 transposed, 6 stored turned a quarter anticlockwise
// (shown turned clockwise), 7 transversed, 8 stored turned a quarter clockwise. Any other value,
// or no image, gives the image as it is.
Image orientedUpright(const Image& image, int orientation);

}  // namespace gp
