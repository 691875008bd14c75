#include "platform/images/cairo_bitmap.h"

#include <algorithm>
#include <cmath>

namespace gp {

double clampToUnit(double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); }

int pixelsFor(double points, double scale, int maxPixels) {
  // A hair below a whole number still counts as that number, against rounding in points * scale.
  const double pixels = std::ceil(points * scale - 1e-9);
  if (!std::isfinite(pixels) || pixels < 1) return 0;
  return static_cast<int>(std::min(pixels, static_cast<double>(maxPixels)));
}

BitmapSurface::BitmapSurface(Bitmap& bitmap)
    : surface_(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bitmap.pixels.data()),
                                                   CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height,
                                                   bitmap.width * 4)) {}

// Cairo only writes through a surface that is drawn into, and the const overload's callers only
// read from it.
BitmapSurface::BitmapSurface(const Bitmap& bitmap) : BitmapSurface(const_cast<Bitmap&>(bitmap)) {}

BitmapSurface::~BitmapSurface() {
  cairo_surface_flush(surface_);
  cairo_surface_destroy(surface_);
}

}  // namespace gp
