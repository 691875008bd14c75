#include "platform/drawing/gradient_image.h"

#include <algorithm>

#include "platform/images/cairo_bitmap.h"

namespace gp {

namespace {

// A gradient image only ever spans one line of text; the cap keeps a nonsense size from
// allocating without bound.
constexpr int kMaxSide = 4096;

}  // namespace

Image drawHorizontalGradient(const std::vector<Color>& colors, const std::vector<double>& locations, double width,
                             double height, double scale) {
  // Never empty: at least one pixel each way.
  const int pixelWidth = std::max(pixelsFor(width, scale, kMaxSide), 1);
  const int pixelHeight = std::max(pixelsFor(height, scale, kMaxSide), 1);
  auto bitmap = std::make_shared<Bitmap>(pixelWidth, pixelHeight);
  if (colors.size() < 2 || colors.size() != locations.size()) return bitmap;

  const BitmapSurface surface(*bitmap);
  cairo_t* cr = cairo_create(surface.get());
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, pixelWidth, 0);
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const Color& c = colors[i];
    // Cairo sorts the stops by offset and keeps stops of equal offset in the order given.
    cairo_pattern_add_color_stop_rgba(gradient, clampToUnit(locations[i]), clampToUnit(c.red), clampToUnit(c.green),
                                      clampToUnit(c.blue), clampToUnit(c.alpha));
  }
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);
  cairo_destroy(cr);
  return bitmap;
}

}  // namespace gp
