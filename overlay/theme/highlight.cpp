// The lyric's highlight colour: one plain colour, or a left-to-right gradient as a pattern colour.
#include <algorithm>

#include "core/json_read.h"
#include "platform/drawing/gradient_image.h"
#include "theme/color_text.h"
#include "theme/lock_theme.h"

namespace gp {

Color LockTheme::highlight(const nlohmann::json& appearance, const Rect& bounds) {
  // Only the width shapes the gradient across the line, so the height is not part of the key.
  if (!highlightKey_.update(canonicalJson(appearance), {}, bounds.width)) return highlightFill_;

  const auto* stops = arrayOfObjects(appearance, "highlightStops");
  if (!stops || stops->size() < 2) {
    highlightFill_ = colorFromText(stringOr(appearance, "highlightColor", "#ffffff"));
    return highlightFill_;
  }
  std::vector<Color> colors;
  std::vector<double> locations;
  for (const auto& stop : *stops) {
    colors.push_back(colorFromText(stringOr(stop, "color", "#ffffff")));
    locations.push_back(numberOf(stop, "at").value_or(0));
  }
  const double width = std::max(bounds.width, 1.0);
  const double height = std::max(bounds.height, 1.0);
  highlightFill_ = Color::withPattern(drawHorizontalGradient(colors, locations, width, height));
  return highlightFill_;
}

}  // namespace gp
