#pragma once
#include <vector>

#include "platform/drawing/retained_compositor.h"

namespace gp {

// The pixels of a width x height window with rounded corners of `radius` pixels, as rectangles
// (rows of equal width merged, top first): a pixel belongs when its centre lies inside the
// rounded rectangle. Without a compositing manager the window is cut to this outline, so that the
// corners show the desktop rather than black. The radius is capped at half the shorter side.
std::vector<PixelRect> roundedOutline(int width, int height, double radius);

}  // namespace gp
