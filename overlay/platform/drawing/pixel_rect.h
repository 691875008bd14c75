/*
 * Integer rectangle arithmetic for tracking changed parts of a frame, with right and bottom edges
 * exclusive.
 */
#pragma once
#include <algorithm>

namespace gp {

// A rectangle of a frame's pixels, rows from the top.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool isEmpty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

inline PixelRect unionOf(const PixelRect& a, const PixelRect& b) {
  // An empty rectangle adds nothing, so a union can be accumulated from a default one without
  // stretching to the corner at (0, 0).
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

inline PixelRect intersectionOf(const PixelRect& a, const PixelRect& b) {
  const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width), bottom = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that merely touch do not overlap: columns 0 to 10 and 10 to 20 give right = x = 10.
  if (right <= x || bottom <= y) return {};
  return {x, y, right - x, bottom - y};
}

inline bool intersects(const PixelRect& a, const PixelRect& b) { return !intersectionOf(a, b).isEmpty(); }

}  // namespace gp
