#pragma once
#include <optional>

#include "platform/base/image.h"

namespace gp {

enum class ColorSpace { sRGB, deviceRGB, gray, calibratedGray };

// A colour with double components (not clamped), or a pattern colour that paints with an image.
struct Color {
  ColorSpace space = ColorSpace::gray;
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  Image pattern;  // set only for pattern colours; painted as a repeating tile

  static Color sRGB(double r, double g, double b, double a = 1) { return {ColorSpace::sRGB, r, g, b, a, {}}; }
  static Color deviceRGB(double r, double g, double b, double a = 1) { return {ColorSpace::deviceRGB, r, g, b, a, {}}; }
  static Color white(double level = 1, double a = 1) { return {ColorSpace::gray, level, level, level, a, {}}; }
  static Color calibratedWhite(double level, double a) {
    return {ColorSpace::calibratedGray, level, level, level, a, {}};
  }
  static Color black(double a = 1) { return white(0, a); }
  static Color clear() { return white(0, 0); }
  static Color withPattern(Image image) { return {ColorSpace::sRGB, 0, 0, 0, 1, std::move(image)}; }

  bool isPattern() const { return pattern != nullptr; }
  Color withAlpha(double a) const {
    Color c = *this;
    c.alpha = a;
    return c;
  }
  // The same colour in device RGB; none for a pattern colour, which has no components.
  std::optional<Color> toDeviceRGB() const {
    if (isPattern()) return std::nullopt;
    return deviceRGB(red, green, blue, alpha);
  }
  bool operator==(const Color& o) const {
    return space == o.space && red == o.red && green == o.green && blue == o.blue && alpha == o.alpha &&
           pattern == o.pattern;
  }
};

}  // namespace gp
