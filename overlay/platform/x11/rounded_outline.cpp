#include "platform/x11/rounded_outline.h"

#include <algorithm>
#include <cmath>

namespace gp {

namespace {

// How many pixels of row `row` (0 = the outermost) lie left of the curve of a corner of radius r.
int insetOfRow(int row, double r) {
  double dy = std::max(0.0, r - (row + 0.5));  // rows past the corner's centre are whole
  double dx = std::sqrt(std::max(0.0, r * r - dy * dy));
  return static_cast<int>(std::ceil(r - dx - 0.5));
}

}  // namespace

std::vector<PixelRect> roundedOutline(int width, int height, double radius) {
  std::vector<PixelRect> rects;
  if (width <= 0 || height <= 0) return rects;
  double r = std::clamp(radius, 0.0, std::min(width, height) / 2.0);
  int cornerRows = static_cast<int>(std::ceil(r));
  auto addRow = [&](int y, int inset) {
    if (inset * 2 >= width) return;
    if (!rects.empty() && rects.back().x == inset && rects.back().y + rects.back().height == y) {
      ++rects.back().height;
    } else {
      rects.push_back({inset, y, width - 2 * inset, 1});
    }
  };
  for (int y = 0; y < cornerRows && y < height; ++y) addRow(y, insetOfRow(y, r));
  if (height - 2 * cornerRows > 0) rects.push_back({0, cornerRows, width, height - 2 * cornerRows});
  for (int y = std::max(cornerRows, height - cornerRows); y < height; ++y) addRow(y, insetOfRow(height - 1 - y, r));
  return rects;
}

}  // namespace gp
