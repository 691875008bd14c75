/*
 * Wraps the bitmap in a cairo surface and lets cairo encode it, turning away empty bitmaps first.
 */
#include "platform/images/png_writer.h"

#include "platform/images/cairo_bitmap.h"

namespace gp {

bool writePng(const Bitmap& bitmap, const std::string& path) {
  if (bitmap.width <= 0 || bitmap.height <= 0) return false;
  const BitmapSurface surface(bitmap);
  return cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace gp
