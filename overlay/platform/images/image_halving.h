#pragma once
#include "platform/base/image.h"

namespace gp {

// The image halved in both directions (each pixel the mean of a 2 x 2 block, premultiplied) as
// often as its longer side stays at least `minSide` pixels, so that it ends between `minSide` and
// twice that; the image itself when it is smaller. The first halving reads each pixel once.
Image halvedDownTo(const Image& image, int minSide);

}  // namespace gp
