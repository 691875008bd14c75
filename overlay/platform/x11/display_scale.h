#pragma once
#include <optional>
#include <string_view>

namespace gp {

// The scale a display draws at, read as desktop toolkits read it: GDK_SCALE when set to a
// number, else the X resource Xft.dpi over 96. Fractional scales count; anything unreadable or
// out of reason gives 1.
double displayScale(std::optional<std::string_view> xftDpi, std::optional<std::string_view> gdkScale);

}  // namespace gp
