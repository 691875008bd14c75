// Paints the scene with Cairo. Scene coordinates are points with the origin at the lower left of
// each parent and y growing upwards; the context's matrix maps them onto the bitmap's pixels (rows
// top to bottom). Images, which are laid out top down, flip back locally; labels' texts are laid out
// and drawn as text_drawing.h says.
#include "platform/drawing/compositor.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/drawing/blurred_picture_cache.h"
#include "platform/drawing/gaussian_blur.h"
#include "platform/drawing/scene_drawing.h"
#include "platform/drawing/text_drawing.h"
#include "platform/images/cairo_bitmap.h"

namespace gp {

namespace {

// The glass: a faint white veil with a sheen towards the top, light enough that the theme's
// colours beneath it read true.
constexpr double kGlassTint = 0.04;
constexpr double kGlassSheen = 0.06;

bool hasArea(const Rect& r) { return r.width > 0 && r.height > 0 && std::isfinite(r.width) && std::isfinite(r.height); }

void setSourceColor(cairo_t* cr, const Color& color) {
  cairo_set_source_rgba(cr, clampToUnit(color.red), clampToUnit(color.green), clampToUnit(color.blue),
                        clampToUnit(color.alpha));
}

void roundedRectPath(cairo_t* cr, const Rect& r, double radius) {
  radius = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
  if (!(radius > 0)) {
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    return;
  }
  constexpr double quarter = std::numbers::pi / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -quarter, 0);
  cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, quarter);
  cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, quarter, 2 * quarter);
  cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, 2 * quarter, 3 * quarter);
  cairo_close_path(cr);
}

// Whether clipping to the rounded rectangle can change what is drawn within the context's
// present clip: not when that clip lies inside the rectangle away from its corners, in the band
// between the left and right arcs or in the one between the top and bottom arcs. Cairo builds a
// rounded clip's mask again for every drawing it limits, so a clip that cuts nothing is left out.
bool roundedClipCuts(cairo_t* cr, const Rect& r, double radius) {
  radius = std::clamp(radius, 0.0, std::min(r.width, r.height) / 2);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  if (!(x0 >= r.minX() && x1 <= r.maxX() && y0 >= r.minY() && y1 <= r.maxY())) return true;
  const bool betweenSideArcs = x0 >= r.minX() + radius && x1 <= r.maxX() - radius;
  const bool betweenEndArcs = y0 >= r.minY() + radius && y1 <= r.maxY() - radius;
  return !(betweenSideArcs || betweenEndArcs);
}

void ovalPath(cairo_t* cr, const Rect& r) {
  cairo_save(cr);
  cairo_translate(cr, r.midX(), r.midY());
  cairo_scale(cr, r.width / 2, r.height / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_restore(cr);
}

// Draws the bitmap stretched over `dest` (scene coordinates), upright.
void drawBitmap(cairo_t* cr, const Bitmap& bitmap, const Rect& dest) {
  if (bitmap.width <= 0 || bitmap.height <= 0 || !hasArea(dest)) return;
  const BitmapSurface surface(bitmap);
  cairo_save(cr);
  cairo_translate(cr, dest.x, dest.maxY());
  cairo_scale(cr, dest.width / bitmap.width, -dest.height / bitmap.height);
  cairo_set_source_surface(cr, surface.get(), 0, 0);
  // Padding keeps the edges opaque when the image is scaled up.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_rectangle(cr, 0, 0, bitmap.width, bitmap.height);
  cairo_fill(cr);
  cairo_restore(cr);
}

// The bitmap scaled uniformly to cover (fill) or to fit into `frame`, centred.
Rect proportionalRect(const Bitmap& bitmap, const Rect& frame, bool cover) {
  const double sx = frame.width / bitmap.width;
  const double sy = frame.height / bitmap.height;
  const double s = cover ? std::max(sx, sy) : std::min(sx, sy);
  const double w = bitmap.width * s;
  const double h = bitmap.height * s;
  return {frame.midX() - w / 2, frame.midY() - h / 2, w, h};
}

// A rectangle in device pixels.
struct PixelBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  PixelBox intersect(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  // Grown outwards to whole pixels.
  PixelBox whole() const { return {std::floor(x0), std::floor(y0), std::ceil(x1), std::ceil(y1)}; }
};

// The rectangle's extent in device pixels; the scene's matrices only scale and move.
PixelBox deviceBox(cairo_t* cr, double x, double y, double width, double height) {
  double ax = x, ay = y, bx = x + width, by = y + height;
  cairo_user_to_device(cr, &ax, &ay);
  cairo_user_to_device(cr, &bx, &by);
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

// The part `region` of the contents stretched over `drawn`, at device pixels, blurred.
Bitmap blurredRegion(const Bitmap& bitmap, const PixelBox& drawn, const PixelBox& region, double deviceSigma) {
  Bitmap scaled(static_cast<int>(region.width()), static_cast<int>(region.height()));
  {
    const BitmapSurface scaledSurface(scaled);
    const BitmapSurface source(bitmap);
    cairo_t* scaler = cairo_create(scaledSurface.get());
    cairo_translate(scaler, drawn.x0 - region.x0, drawn.y0 - region.y0);
    cairo_scale(scaler, drawn.width() / bitmap.width, drawn.height() / bitmap.height);
    cairo_set_source_surface(scaler, source.get(), 0, 0);
    cairo_pattern_set_extend(cairo_get_source(scaler), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(scaler), CAIRO_FILTER_GOOD);
    cairo_paint(scaler);
    cairo_destroy(scaler);
  }
  return gaussianBlur(scaled, deviceSigma);
}

// Puts the visible part of a blurred region back on the device.
void drawRegion(cairo_t* cr, const Bitmap& blurred, const PixelBox& region, const PixelBox& visible) {
  const BitmapSurface blurredSurface(blurred);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, blurredSurface.get(), region.x0, region.y0);
  cairo_rectangle(cr, visible.x0, visible.y0, visible.width(), visible.height());
  cairo_fill(cr);
  cairo_restore(cr);
}

// Blurred contents are blurred at the size they are drawn: the visible part of the stretched
// image, with the margin the blur reads from, is first scaled to device pixels and then blurred
// with sigma scaled the same way. The work follows the drawn size, whatever the image's size or
// the radius: the margin never exceeds the visible part's side, beyond which a wider blur shows
// nothing more than a flatter wash. With a cache, a picture blurred by the last pass from the same
// contents at the same place, size and sigma is drawn again as it is.
void drawBlurredBitmap(cairo_t* cr, const Image& image, const Rect& dest, double sigma, BlurredPictureCache* cache) {
  const Bitmap& bitmap = *image;
  const PixelBox drawn = deviceBox(cr, dest.x, dest.y, dest.width, dest.height);
  double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  const PixelBox visible = drawn.intersect(deviceBox(cr, cx0, cy0, cx1 - cx0, cy1 - cy0)).whole();
  if (!(visible.width() >= 1 && visible.height() >= 1) || !(drawn.width() > 0 && drawn.height() > 0)) return;

  const double perImagePixel = drawn.width() / bitmap.width;
  double deviceSigma = sigma * perImagePixel;
  const double side = std::max(visible.width(), visible.height());
  if (!std::isfinite(deviceSigma)) deviceSigma = 2 * side;
  const double margin = std::min(std::ceil(3 * deviceSigma), side);
  const PixelBox region =
      PixelBox{visible.x0 - margin, visible.y0 - margin, visible.x1 + margin, visible.y1 + margin}.intersect(
          drawn.whole());

  if (!cache) {
    drawRegion(cr, blurredRegion(bitmap, drawn, region, deviceSigma), region, visible);
    return;
  }
  BlurredPictureCache::Key key{
      image, {drawn.x0, drawn.y0, drawn.x1, drawn.y1}, {visible.x0, visible.y0, visible.x1, visible.y1}, deviceSigma};
  const Bitmap* kept = cache->find(key);
  if (!kept) kept = &cache->keep(std::move(key), blurredRegion(bitmap, drawn, region, deviceSigma));
  drawRegion(cr, *kept, region, visible);
}

void drawContents(cairo_t* cr, const Layer& layer, BlurredPictureCache* blurs) {
  if (!layer.contents || layer.contents->width <= 0 || layer.contents->height <= 0 || !hasArea(layer.frame)) return;
  const Rect& frame = layer.frame;
  cairo_save(cr);
  cairo_rectangle(cr, frame.x, frame.y, frame.width, frame.height);
  cairo_clip(cr);
  const bool fill = layer.contentsGravity == ContentsGravity::resizeAspectFill;
  const Rect dest = fill ? proportionalRect(*layer.contents, frame, true) : frame;
  if (layer.contentsBlur > 0 && hasArea(dest)) {
    drawBlurredBitmap(cr, layer.contents, dest, layer.contentsBlur, blurs);
  } else {
    drawBitmap(cr, *layer.contents, dest);
  }
  cairo_restore(cr);
}

// Colours at their locations; without locations, or with a count that does not match the
// colours, the colours are spread evenly. No colours draw nothing; one colour fills the layer.
void drawGradient(cairo_t* cr, const GradientLayer& layer) {
  if (!layer.colors || layer.colors->empty() || !hasArea(layer.frame)) return;
  const auto& colors = *layer.colors;
  const Rect& f = layer.frame;
  cairo_pattern_t* pattern =
      cairo_pattern_create_linear(f.x + layer.startPoint.x * f.width, f.y + layer.startPoint.y * f.height,
                                  f.x + layer.endPoint.x * f.width, f.y + layer.endPoint.y * f.height);
  const bool useLocations = layer.locations && layer.locations->size() == colors.size();
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const double offset = useLocations         ? clampToUnit((*layer.locations)[i])
                          : colors.size() == 1 ? 0.0
                                               : static_cast<double>(i) / static_cast<double>(colors.size() - 1);
    const Color& c = colors[i];
    cairo_pattern_add_color_stop_rgba(pattern, offset, clampToUnit(c.red), clampToUnit(c.green), clampToUnit(c.blue),
                                      clampToUnit(c.alpha));
  }
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, f.x, f.y, f.width, f.height);
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);
}

// The border lies inside the bounds and follows the corner radius.
void drawBorder(cairo_t* cr, const Layer& layer, const Rect& bounds) {
  const double width = layer.borderWidth;
  if (!(width > 0) || !hasArea(bounds)) return;
  roundedRectPath(cr, bounds.insetBy(width / 2, width / 2), std::max(layer.cornerRadius - width / 2, 0.0));
  setSourceColor(cr, layer.borderColor);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void drawLayer(cairo_t* cr, const Layer& layer, BlurredPictureCache* blurs);

// Background, contents and sublayers of a layer whose bounds are `bounds`, in the coordinates
// its sublayers' frames are given in.
void drawLayerBody(cairo_t* cr, const Layer& layer, const Rect& bounds, BlurredPictureCache* blurs) {
  if (layer.backgroundColor && hasArea(bounds)) {
    roundedRectPath(cr, bounds, layer.cornerRadius);
    setSourceColor(cr, *layer.backgroundColor);
    cairo_fill(cr);
  }
  for (const auto& sublayer : layer.sublayers) {
    if (sublayer) drawLayer(cr, *sublayer, blurs);
  }
}

void drawLayer(cairo_t* cr, const Layer& layer, BlurredPictureCache* blurs) {
  cairo_save(cr);
  const Rect& frame = layer.frame;
  if (layer.masksToBounds) {
    roundedRectPath(cr, frame, layer.cornerRadius);
    cairo_clip(cr);
  }
  if (layer.backgroundColor && hasArea(frame)) {
    roundedRectPath(cr, frame, layer.cornerRadius);
    setSourceColor(cr, *layer.backgroundColor);
    cairo_fill(cr);
  }
  if (const auto* gradient = dynamic_cast<const GradientLayer*>(&layer)) drawGradient(cr, *gradient);
  drawContents(cr, layer, blurs);
  cairo_translate(cr, frame.x, frame.y);
  for (const auto& sublayer : layer.sublayers) {
    if (sublayer) drawLayer(cr, *sublayer, blurs);
  }
  drawBorder(cr, layer, {0, 0, frame.width, frame.height});
  cairo_restore(cr);
}

void drawGlass(cairo_t* cr, const Rect& bounds) {
  if (!hasArea(bounds)) return;
  cairo_rectangle(cr, 0, 0, bounds.width, bounds.height);
  cairo_set_source_rgba(cr, 1, 1, 1, kGlassTint);
  cairo_fill_preserve(cr);
  cairo_pattern_t* sheen = cairo_pattern_create_linear(0, bounds.height, 0, bounds.height / 2);
  cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, kGlassSheen);
  cairo_pattern_add_color_stop_rgba(sheen, 1, 1, 1, 1, 0);
  cairo_set_source(cr, sheen);
  cairo_fill(cr);
  cairo_pattern_destroy(sheen);
}

class CairoDrawContext : public DrawContext {
 public:
  explicit CairoDrawContext(cairo_t* cr) : cr_(cr) {}
  void setFill(const Color& color) override { fill_ = color; }
  void setStroke(const Color& color) override { stroke_ = color; }
  void fillOval(const Rect& rect) override {
    if (!hasArea(rect)) return;
    ovalPath(cr_, rect);
    setSourceColor(cr_, fill_);
    cairo_fill(cr_);
  }
  void strokeOval(const Rect& rect, double lineWidth) override {
    if (!hasArea(rect)) return;
    ovalPath(cr_, rect);
    setSourceColor(cr_, stroke_);
    cairo_set_line_width(cr_, lineWidth);
    cairo_stroke(cr_);
  }

 private:
  cairo_t* cr_;
  Color fill_ = Color::black();
  Color stroke_ = Color::black();
};

}  // namespace

void drawTextFieldText(cairo_t* cr, const TextField& field) {
  drawText(cr, labelRuns(field), field.bounds(), labelStyle(field), false);
}

namespace {

void drawButton(cairo_t* cr, const Button& button) {
  if (button.title.empty()) return;
  std::vector<TextRun> runs{{button.title, button.font, button.contentTintColor.value_or(Color::white())}};
  prepareRuns(runs);
  drawText(cr, std::move(runs), button.bounds(), {button.bounds().width, 1, true, true}, true);
}

void drawImageView(cairo_t* cr, const ImageView& view) {
  if (!view.image || view.image->width <= 0 || view.image->height <= 0 || !hasArea(view.bounds())) return;
  drawBitmap(cr, *view.image, proportionalRect(*view.image, view.bounds(), false));
}

// --- Views ----------------------------------------------------------------------------------

// Draws a view in its own coordinates: its layer's background and sublayers, the glass, its own
// drawing, its subviews, and last its layer's border; all within its rounded corners when its
// layer masks to bounds.
void drawView(cairo_t* cr, const View& view, const SceneHooks& hooks) {
  const Rect bounds = view.bounds();
  const Layer* layer = view.layer();
  const bool drawsAll = !hooks.textsOnly;
  cairo_save(cr);
  if (layer && layer->masksToBounds && roundedClipCuts(cr, bounds, layer->cornerRadius)) {
    roundedRectPath(cr, bounds, layer->cornerRadius);
    cairo_clip(cr);
  }
  if (layer && drawsAll) drawLayerBody(cr, *layer, bounds, hooks.blurs);
  if (drawsAll && dynamic_cast<const GlassView*>(&view)) drawGlass(cr, bounds);

  if (drawsAll) {
    CairoDrawContext context(cr);
    view.draw(context);
  }
  if (const auto* field = dynamic_cast<const TextField*>(&view)) {
    if (hooks.text) {
      hooks.text(cr, *field);
    } else if (drawsAll) {
      drawTextFieldText(cr, *field);
    }
  }
  if (drawsAll) {
    if (const auto* image = dynamic_cast<const ImageView*>(&view)) drawImageView(cr, *image);
    if (const auto* button = dynamic_cast<const Button*>(&view)) drawButton(cr, *button);
  }

  for (const View* subview : view.subviews()) {
    if (!subview || subview->isHidden()) continue;
    cairo_save(cr);
    cairo_translate(cr, subview->frame().x, subview->frame().y);
    drawView(cr, *subview, hooks);
    cairo_restore(cr);
  }
  if (layer && drawsAll) drawBorder(cr, *layer, bounds);
  cairo_restore(cr);
}

}  // namespace

void mapPointsOntoPixels(cairo_t* cr, int pixelHeight, double scale) {
  cairo_translate(cr, 0, pixelHeight);
  cairo_scale(cr, scale, -scale);
}

void drawScene(cairo_t* cr, const View& root, const SceneHooks& hooks) { drawView(cr, root, hooks); }

namespace {

// drawView's walk, with cairo_translate's arithmetic on the matrix alone.
void visitTextFields(const View& view, const cairo_matrix_t& matrix,
                     const std::function<void(const TextField&, const cairo_matrix_t&)>& visit) {
  if (const auto* field = dynamic_cast<const TextField*>(&view)) visit(*field, matrix);
  for (const View* subview : view.subviews()) {
    if (!subview || subview->isHidden()) continue;
    const Rect& frame = subview->frame();
    if (!std::isfinite(frame.x) || !std::isfinite(frame.y)) continue;
    cairo_matrix_t moved = matrix;
    cairo_matrix_translate(&moved, frame.x, frame.y);
    visitTextFields(*subview, moved, visit);
  }
}

}  // namespace

void forEachTextField(const View& root, int pixelHeight, double scale,
                      const std::function<void(const TextField&, const cairo_matrix_t&)>& visit) {
  if (!(scale > 0) || !std::isfinite(scale)) return;
  cairo_matrix_t matrix;
  cairo_matrix_init_identity(&matrix);
  cairo_matrix_translate(&matrix, 0, pixelHeight);
  cairo_matrix_scale(&matrix, scale, -scale);
  visitTextFields(root, matrix, visit);
}

Bitmap composite(const View& root, double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) return {};
  const int width = pixelsFor(root.frame().width, scale, kMaxFrameSide);
  const int height = pixelsFor(root.frame().height, scale, kMaxFrameSide);
  if (width <= 0 || height <= 0) return {};
  Bitmap bitmap(width, height);
  if (root.isHidden()) return bitmap;
  {
    const BitmapSurface surface(bitmap);
    cairo_t* cr = cairo_create(surface.get());
    mapPointsOntoPixels(cr, height, scale);
    drawScene(cr, root, {});
    cairo_destroy(cr);
  }
  return bitmap;
}

}  // namespace gp
