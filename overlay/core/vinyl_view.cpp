/*
 * Fills the disc first and strokes the grooves over it, both sized from the view's bounds.
 */
#include "core/vinyl_view.h"

namespace gp {

namespace {
constexpr double kDiscWhite = 0.09;
constexpr double kGrooveWhite = 0.23;
constexpr double kGrooveLineWidth = 0.7;
constexpr double kGrooveInsets[] = {2, 6, 10, 14, 18};
}  // namespace

void VinylView::draw(DrawContext& context) const {
  context.setFill(Color::calibratedWhite(kDiscWhite, 1.0));
  context.fillOval(bounds());
  context.setStroke(Color::calibratedWhite(kGrooveWhite, 1.0));
  for (double inset : kGrooveInsets) {
    // The inset comes off each side: in a view 67.5 wide, inset 18 leaves a groove 31.5 wide.
    Rect groove = bounds().insetBy(inset, inset);
    // A rectangle without area holds no groove.
    if (groove.width <= 0 || groove.height <= 0) continue;
    context.strokeOval(groove, kGrooveLineWidth);
  }
}

}  // namespace gp
