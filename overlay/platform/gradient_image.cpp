#include "gradient_image.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace gp {

namespace {

// A gradient image only ever spans one line of text; the cap keeps a nonsense size from
// allocating without bound.
constexpr int kMaxSide = 4096;

int pixelsFor(double points, double scale) {
  const double pixels = std::ceil(points * scale - 1e-9);
  if (!std::isfinite(pixels) || pixels < 1) return 1;
  return static_cast<int>(std::min(pixels, static_cast<double>(kMaxSide)));
}

// A colour number too large for a double is infinite: it draws like any other number above 1,
// as the light/dark text rule reads it.
double unit(double value) { return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0); }

}  // namespace

Image drawHorizontalGradient(const std::vector<Color>& colors, const std::vector<double>& locations, double width,
                             double height, double scale) {
  const int pixelWidth = pixelsFor(width, scale);
  const int pixelHeight = pixelsFor(height, scale);
  auto bitmap = std::make_shared<Bitmap>(pixelWidth, pixelHeight);
  if (colors.size() < 2 || colors.size() != locations.size()) return bitmap;

  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bitmap->pixels.data()), CAIRO_FORMAT_ARGB32,
                                          pixelWidth, pixelHeight, pixelWidth * 4);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, pixelWidth, 0);
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const Color& c = colors[i];
    // Cairo sorts the stops by offset and keeps stops of equal offset in the order given.
    cairo_pattern_add_color_stop_rgba(gradient, unit(locations[i]), unit(c.red), unit(c.green), unit(c.blue),
                                      unit(c.alpha));
  }
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return bitmap;
}

}  // namespace gp
