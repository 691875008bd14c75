#pragma once
#include "platform/base/image.h"

namespace gp {

// Blurs a bitmap with a fast approximation of a Gaussian of standard deviation sigma pixels
// whose cost does not grow with sigma; the image is extended by its edge pixels, so the result
// has no dark or transparent border. The result has the input's size.
Bitmap gaussianBlur(const Bitmap& input, double sigma);

// The exact separable Gaussian of the same sigma, for comparison in benchmarks and tests.
Bitmap exactGaussianBlur(const Bitmap& input, double sigma);

}  // namespace gp
