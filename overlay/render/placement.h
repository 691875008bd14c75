#pragma once
#include "platform/base/geometry.h"

namespace gp {

// The screen assumed when there is none.
inline constexpr Rect kFallbackScreen{0, 0, 1440, 900};
// The distance the panel keeps from every screen edge.
inline constexpr double kScreenMargin = 12;

// The panel's size for a track block (showTrack), an empty line and the wide style.
Size panelSize(bool showTrack, bool lineEmpty, bool wide);

// The panel's lower-left corner for its centre at fractions (px, py) of the screen, kept inside
// the margins; the far margin is applied first, so the near one wins on a screen too small.
Point panelOrigin(const Rect& screen, double px, double py, Size panel);

}  // namespace gp
