/*
 * Picks the panel's size from three flags and turns a fractional centre into a corner, running the
 * same arithmetic on each axis.
 */
#include "render/placement.h"

#include <algorithm>

namespace gp {

Size panelSize(bool showTrack, bool lineEmpty, bool wide) {
  double width = wide ? 560 : 360;
  if (!showTrack) return {width, 112};
  if (lineEmpty) return {width, 90};
  return {width, wide ? 174.0 : 190.0};
}

namespace {

double axisOrigin(double screenMin, double screenSize, double fraction, double panelExtent) {
  double target = screenMin + screenSize * fraction - panelExtent / 2;
  double upper = screenMin + screenSize - panelExtent - kScreenMargin;
  double lower = screenMin + kScreenMargin;
  double capped = std::min(target, upper);
  // For 300 points from 100 and a 360 panel, target is 70, upper 28 and lower 112: the result is
  // 112.
  return lower > capped ? lower : capped;
}

}  // namespace

Point panelOrigin(const Rect& screen, double px, double py, Size panel) {
  return {axisOrigin(screen.minX(), screen.width, px, panel.width),
          axisOrigin(screen.minY(), screen.height, py, panel.height)};
}

}  // namespace gp
