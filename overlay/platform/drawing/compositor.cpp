// Paints the scene with Cairo and Pango. Scene coordinates are points with the origin at the
// lower left of each parent and y growing upwards; the context's matrix maps them onto the
// bitmap's pixels (rows top to bottom). Text and images, which are laid out top down, flip back
// locally.
#include "platform/drawing/compositor.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include "platform/drawing/text_breaks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/unicode.h"
#include "platform/drawing/blurred_picture_cache.h"
#include "platform/drawing/gaussian_blur.h"
#include "platform/drawing/scene_drawing.h"
#include "platform/images/cairo_bitmap.h"

namespace gp {

namespace {

constexpr const char* kFontFamily = "Inter";
constexpr std::string_view kReplacementCharacter = "\uFFFD";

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

// --- Text -----------------------------------------------------------------------------------

PangoWeight pangoWeight(FontWeight weight) {
  switch (weight) {
    case FontWeight::medium: return PANGO_WEIGHT_MEDIUM;
    case FontWeight::semibold: return PANGO_WEIGHT_SEMIBOLD;
    case FontWeight::regular: break;
  }
  return PANGO_WEIGHT_NORMAL;
}

// Sizes are absolute (in points, which the context's matrix scales to pixels), never points at
// 96 dpi; hinting is off so that a layout is the same at every scale.
PangoFontDescription* fontDescription(const Font& font) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, kFontFamily);
  pango_font_description_set_weight(description, pangoWeight(font.weight));
  const double size = std::isfinite(font.size) ? std::clamp(font.size, 0.0, 1000.0) : 0.0;
  pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
  return description;
}

struct TextStyle {
  double width = 0;
  int maximumLines = 0;  // 0: no limit
  bool truncatesTail = true;
  bool centered = false;
};

PangoLayout* makeLayout(cairo_t* cr, const std::vector<TextRun>& runs, const TextStyle& style) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoContext* context = pango_layout_get_context(layout);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  pango_context_set_round_glyph_positions(context, FALSE);
  pango_layout_context_changed(layout);

  std::string text;
  PangoAttrList* attributes = pango_attr_list_new();
  for (const auto& run : runs) {
    PangoFontDescription* description = fontDescription(run.font);
    PangoAttribute* attribute = pango_attr_font_desc_new(description);
    pango_font_description_free(description);
    attribute->start_index = static_cast<guint>(text.size());
    text += run.text;
    attribute->end_index = static_cast<guint>(text.size());
    pango_attr_list_insert(attributes, attribute);
  }
  PangoFontDescription* base = fontDescription(runs.front().font);
  pango_layout_set_font_description(layout, base);
  pango_font_description_free(base);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  // A word broken at the label's edge is shown as given, without an added hyphen.
  pango_attr_list_insert(attributes, pango_attr_insert_hyphens_new(FALSE));
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);

  pango_layout_set_width(layout, static_cast<int>(std::max(style.width, 0.0) * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  if (style.maximumLines > 0 && style.truncatesTail) {
    pango_layout_set_height(layout, -style.maximumLines);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
  }
  pango_layout_set_alignment(layout, style.centered ? PANGO_ALIGN_CENTER : PANGO_ALIGN_LEFT);
  return layout;
}

// Sets the source for a run's colour. A pattern colour repeats its image (one pixel per point,
// scaled with everything else), anchored at the text's lower-left corner.
cairo_pattern_t* colorSource(const Color& color, double textHeight) {
  if (!color.isPattern()) {
    return cairo_pattern_create_rgba(clampToUnit(color.red), clampToUnit(color.green), clampToUnit(color.blue),
                                     clampToUnit(color.alpha));
  }
  const Bitmap& tile = *color.pattern;
  if (tile.width <= 0 || tile.height <= 0) return cairo_pattern_create_rgba(0, 0, 0, 0);
  const BitmapSurface surface(tile);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface.get());
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
  cairo_matrix_t matrix;
  cairo_matrix_init_translate(&matrix, 0, -textHeight);
  cairo_pattern_set_matrix(pattern, &matrix);
  return pattern;
}

std::size_t runAt(const std::vector<std::size_t>& runStarts, int byteOffset) {
  auto next = std::upper_bound(runStarts.begin(), runStarts.end(), static_cast<std::size_t>(std::max(byteOffset, 0)));
  return next == runStarts.begin() ? 0 : static_cast<std::size_t>(next - runStarts.begin() - 1);
}

// Draws the layout's glyphs run by run, each in the colour of the text run it came from, with
// the layout's top-left corner at the origin (y downwards).
void showLayout(cairo_t* cr, PangoLayout* layout, const std::vector<TextRun>& runs, double textHeight) {
  std::vector<std::size_t> runStarts;
  std::size_t offset = 0;
  for (const auto& run : runs) {
    runStarts.push_back(offset);
    offset += run.text.size();
  }
  const char* text = pango_layout_get_text(layout);
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  do {
    PangoGlyphItem* glyphs = pango_layout_iter_get_run_readonly(iter);
    if (!glyphs) continue;
    PangoRectangle logical;
    pango_layout_iter_get_run_extents(iter, nullptr, &logical);
    const double baseline = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
    const Color& color = runs[runAt(runStarts, glyphs->item->offset)].color;
    cairo_pattern_t* source = colorSource(color, textHeight);
    const bool translucentPattern = color.isPattern() && color.alpha < 1;
    if (translucentPattern) cairo_push_group(cr);
    cairo_set_source(cr, source);
    cairo_move_to(cr, static_cast<double>(logical.x) / PANGO_SCALE, baseline);
    pango_cairo_show_glyph_item(cr, text, glyphs);
    if (translucentPattern) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, clampToUnit(color.alpha));
    }
    cairo_pattern_destroy(source);
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
}

// A label shows at most its lines. The text layout limits lines per paragraph, so line breaks
// become forced breaks inside one paragraph, and the text is cut before layout to what those
// lines can hold (a lyric of thousands of breaks costs no more than one of two). When the cut
// falls inside the label's last line the layout's tail ellipsis marks it; when it falls at a
// line's end an ellipsis is appended there, and the layout ellipsizes the line if that no longer
// fits.
// What one line can hold is bounded by its width in ems: no visible text packs more than a few
// bytes into an em (narrow Latin letters about five), so 16 a em leaves a wide margin while a
// word of thousands of characters, which the layout breaks at a cost that grows with the square
// of its length, costs no more than one that fills the label.
constexpr std::size_t kMaxBytesPerLine = 4096;
constexpr double kMaxBytesPerEm = 16;
constexpr std::size_t kMinBytesPerLine = 64;

std::size_t bytesPerLine(const std::vector<TextRun>& runs, double width) {
  double smallest = std::numeric_limits<double>::infinity();
  for (const auto& run : runs) smallest = std::min(smallest, run.font.size);
  const double ems = width / std::max(smallest, 1.0);
  if (!std::isfinite(ems)) return kMaxBytesPerLine;
  return static_cast<std::size_t>(std::clamp(ems * kMaxBytesPerEm, double(kMinBytesPerLine), double(kMaxBytesPerLine)));
}

void fitToLines(cairo_t* cr, std::vector<TextRun>& runs, const TextStyle& style) {
  unifyLineBreaks(runs);
  const int lines = style.maximumLines;
  if (lines <= 0 || runs.empty()) return;
  bool cut = keepFirstLines(runs, lines, static_cast<std::size_t>(lines) * bytesPerLine(runs, style.width));
  PangoLayout* unlimited = makeLayout(cr, runs, {style.width, 0, false, style.centered});
  if (pango_layout_get_line_count(unlimited) > lines) {
    const PangoLayoutLine* last = pango_layout_get_line_readonly(unlimited, lines - 1);
    cutRunsAt(runs, static_cast<std::size_t>(last->start_index + last->length));
    cut = true;
  }
  g_object_unref(unlimited);
  if (cut && style.truncatesTail) endWithEllipsis(runs);
}

// Text is drawn from the top of `bounds`, clipped to it.
void drawText(cairo_t* cr, const std::vector<TextRun>& runs, const Rect& bounds, const TextStyle& style,
              bool centreVertically) {
  if (runs.empty() || !hasArea(bounds)) return;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, bounds.width, bounds.height);
  cairo_clip(cr);
  cairo_translate(cr, 0, bounds.height);
  cairo_scale(cr, 1, -1);
  std::vector<TextRun> fitted = runs;
  fitToLines(cr, fitted, style);
  if (fitted.empty()) {
    cairo_restore(cr);
    return;
  }
  PangoLayout* layout = makeLayout(cr, fitted, style);
  if (centreVertically) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    cairo_translate(cr, 0, (bounds.height - static_cast<double>(logical.height) / PANGO_SCALE) / 2);
  }
  showLayout(cr, layout, fitted, bounds.height);
  g_object_unref(layout);
  cairo_restore(cr);
}

// Pango takes only valid UTF-8 and ends its text at the first NUL: a NUL shows as U+FFFD, as an
// invalid sequence does.
std::string textForPango(std::string_view text) {
  const std::string valid = makeValidUtf8(text);
  std::string out;
  out.reserve(valid.size());
  for (char c : valid) {
    if (c == '\0') {
      out += kReplacementCharacter;
    } else {
      out += c;
    }
  }
  return out;
}

// Empty runs have no glyphs to colour.
void prepareRuns(std::vector<TextRun>& runs) {
  for (auto& run : runs) run.text = textForPango(run.text);
  std::erase_if(runs, [](const TextRun& run) { return run.text.empty(); });
}

}  // namespace

void drawTextFieldText(cairo_t* cr, const TextField& field) {
  std::vector<TextRun> runs;
  if (field.attributedStringValue()) {
    runs = *field.attributedStringValue();
  } else {
    runs.push_back({field.stringValue(), field.font, field.textColor});
  }
  prepareRuns(runs);
  TextStyle style{field.bounds().width, field.maximumNumberOfLines, field.truncatesTail,
                  field.alignment == TextAlignment::center};
  drawText(cr, runs, field.bounds(), style, false);
}

namespace {

void drawButton(cairo_t* cr, const Button& button) {
  if (button.title.empty()) return;
  std::vector<TextRun> runs{{button.title, button.font, button.contentTintColor.value_or(Color::white())}};
  prepareRuns(runs);
  drawText(cr, runs, button.bounds(), {button.bounds().width, 1, true, true}, true);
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
  if (layer && layer->masksToBounds) {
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
