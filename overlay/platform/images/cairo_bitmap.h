#pragma once
// What every Cairo user of the platform shares: component clamping, pixel sizes and Cairo surfaces
// over our bitmaps.
#include <cairo.h>

#include "platform/base/image.h"

namespace gp {

// A colour or gradient-stop component for Cairo, in [0, 1]; NaN becomes 0. A colour number too
// large for a double is infinite and draws at full intensity, as the light/dark text rule reads it.
double clampToUnit(double value);

// The whole pixels that cover `points` at `scale` pixels per point, at most `maxPixels`; 0 when
// that is not a finite number of at least one pixel.
int pixelsFor(double points, double scale, int maxPixels);

// A Cairo image surface over a bitmap's pixels (ARGB32), which the bitmap must outlive. A const
// bitmap is only read through it. Flushed and released when dropped; a pattern made from it keeps
// its own reference.
class BitmapSurface {
 public:
  explicit BitmapSurface(Bitmap& bitmap);
  explicit BitmapSurface(const Bitmap& bitmap);
  ~BitmapSurface();
  BitmapSurface(const BitmapSurface&) = delete;
  BitmapSurface& operator=(const BitmapSurface&) = delete;

  cairo_surface_t* get() const { return surface_; }

 private:
  cairo_surface_t* surface_;
};

}  // namespace gp
