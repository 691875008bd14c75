#pragma once
#include <vector>

#include "platform/base/color.h"
#include "platform/base/image.h"

namespace gp {

// Draws a left-to-right linear gradient of the colours at the locations over a width × height
// point image at `scale` pixels per point, in device RGB. Colours and locations of different
// counts, or fewer than two colours, make no gradient: the image stays fully transparent.
Image drawHorizontalGradient(const std::vector<Color>& colors, const std::vector<double>& locations, double width,
                             double height, double scale = 1);

}  // namespace gp
