#pragma once
#include <string_view>

#include "platform/base/color.h"

namespace gp {

// Reads a colour text: "#rrggbb", else the first three runs of decimal digits (as in
// "rgb(255, 128, 0)"); a text that gives neither reads as a dark fallback colour. Always opaque sRGB.
Color colorFromText(std::string_view text);

}  // namespace gp
