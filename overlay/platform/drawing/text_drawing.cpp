// Label text with Pango on Cairo. Text is laid out top down, so the label's y-upwards
// coordinates flip locally; sizes are absolute points, which the context's matrix scales.
#include "platform/drawing/text_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "platform/base/unicode.h"
#include "platform/drawing/text_breaks.h"
#include "platform/images/cairo_bitmap.h"

namespace gp {

namespace {

constexpr const char* kFontFamily = "Inter";
constexpr std::string_view kReplacementCharacter = "\uFFFD";
// Glyphs are put at whole pixels and antialiased, so they may reach a little beyond their
// outlines' extents.
constexpr int kInkMargin = 2;

bool hasArea(const Rect& r) { return r.width > 0 && r.height > 0 && std::isfinite(r.width) && std::isfinite(r.height); }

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

// The source for a run's colour. A pattern colour repeats its image (one pixel per point,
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

// A label shows at most its lines. The text layout limits lines per paragraph, so line breaks
// become forced breaks inside one paragraph, and the text is cut before layout to what those
// lines can hold (a lyric of thousands of breaks costs no more than one of two). When the cut
// falls inside the label's last line the layout's tail ellipsis marks it; when it falls at a
// line's end an ellipsis is appended there, and the layout ellipsizes the line if that no longer
// fits. The runs keep their order and only lose their ends, so run i stays run i.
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

// Whole device pixels around a rectangle of the context's user space.
PixelRect devicePixels(cairo_t* cr, double x, double y, double width, double height) {
  double xs[] = {x, x + width, x, x + width};
  double ys[] = {y, y, y + height, y + height};
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr, &xs[i], &ys[i]);
    x0 = std::min(x0, xs[i]);
    y0 = std::min(y0, ys[i]);
    x1 = std::max(x1, xs[i]);
    y1 = std::max(y1, ys[i]);
  }
  constexpr double kLimit = 1 << 24;
  if (!(x0 > -kLimit && y0 > -kLimit && x1 < kLimit && y1 < kLimit)) return {};
  const int left = static_cast<int>(std::floor(x0)) - kInkMargin;
  const int top = static_cast<int>(std::floor(y0)) - kInkMargin;
  return {left, top, static_cast<int>(std::ceil(x1)) + kInkMargin - left,
          static_cast<int>(std::ceil(y1)) + kInkMargin - top};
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

}  // namespace

LaidOutText::LaidOutText(cairo_t* cr, std::vector<TextRun> runs, const Rect& bounds, const TextStyle& style,
                         bool centreVertically)
    : runs_(std::move(runs)), bounds_(bounds) {
  if (runs_.empty() || !hasArea(bounds_)) return;
  cairo_save(cr);
  placeOrigin(cr);
  fitToLines(cr, runs_, style);
  if (runs_.empty()) {
    cairo_restore(cr);
    return;
  }
  layout_ = makeLayout(cr, runs_, style);
  if (centreVertically) {
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    centring_ = (bounds_.height - static_cast<double>(logical.height) / PANGO_SCALE) / 2;
    cairo_translate(cr, 0, centring_);
  }

  std::vector<std::size_t> runStarts;
  std::size_t offset = 0;
  for (const auto& run : runs_) {
    runStarts.push_back(offset);
    offset += run.text.size();
  }
  PangoLayoutIter* iter = pango_layout_get_iter(layout_);
  do {
    PangoGlyphItem* glyphs = pango_layout_iter_get_run_readonly(iter);
    if (!glyphs) continue;
    PangoRectangle logical;
    pango_layout_iter_get_run_extents(iter, nullptr, &logical);
    const double x = static_cast<double>(logical.x) / PANGO_SCALE;
    const double baseline = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
    PangoRectangle ink;
    pango_glyph_string_extents(glyphs->glyphs, glyphs->item->analysis.font, &ink, nullptr);
    PixelRect pixels;
    if (ink.width > 0 && ink.height > 0) {
      pixels = devicePixels(
          cr, x + static_cast<double>(ink.x) / PANGO_SCALE, baseline + static_cast<double>(ink.y) / PANGO_SCALE,
          static_cast<double>(ink.width) / PANGO_SCALE, static_cast<double>(ink.height) / PANGO_SCALE);
    }
    pieces_.push_back({glyphs, x, baseline, runAt(runStarts, glyphs->item->offset), pixels});
  } while (pango_layout_iter_next_run(iter));
  pango_layout_iter_free(iter);
  cairo_restore(cr);
}

LaidOutText::~LaidOutText() {
  if (layout_) g_object_unref(layout_);
}

// Text is drawn from the top of the bounds, clipped to them.
void LaidOutText::placeOrigin(cairo_t* cr) const {
  cairo_rectangle(cr, 0, 0, bounds_.width, bounds_.height);
  cairo_clip(cr);
  cairo_translate(cr, 0, bounds_.height);
  cairo_scale(cr, 1, -1);
}

void LaidOutText::draw(cairo_t* cr, const std::vector<Color>& colours, const PixelRect* area) const {
  if (!layout_) return;
  cairo_save(cr);
  placeOrigin(cr);
  if (centring_ != 0) cairo_translate(cr, 0, centring_);
  const char* text = pango_layout_get_text(layout_);
  for (const Piece& piece : pieces_) {
    if (area && !intersects(piece.pixels, *area)) continue;
    const Color& color = piece.run < colours.size() ? colours[piece.run] : runs_[piece.run].color;
    cairo_pattern_t* source = colorSource(color, bounds_.height);
    const bool translucentPattern = color.isPattern() && color.alpha < 1;
    if (translucentPattern) cairo_push_group(cr);
    cairo_set_source(cr, source);
    cairo_move_to(cr, piece.x, piece.baseline);
    pango_cairo_show_glyph_item(cr, text, piece.glyphs);
    if (translucentPattern) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, clampToUnit(color.alpha));
    }
    cairo_pattern_destroy(source);
  }
  cairo_restore(cr);
}

PixelRect LaidOutText::pixelsOfRun(std::size_t run) const {
  PixelRect pixels;
  for (const Piece& piece : pieces_) {
    if (piece.run == run) pixels = unionOf(pixels, piece.pixels);
  }
  return pixels;
}

void prepareRuns(std::vector<TextRun>& runs) {
  for (auto& run : runs) run.text = textForPango(run.text);
  std::erase_if(runs, [](const TextRun& run) { return run.text.empty(); });
}

std::vector<TextRun> labelRuns(const TextField& field) {
  std::vector<TextRun> runs;
  if (field.attributedStringValue()) {
    runs = *field.attributedStringValue();
  } else {
    runs.push_back({field.stringValue(), field.font, field.textColor});
  }
  prepareRuns(runs);
  return runs;
}

// A run's text is empty after preparing exactly when it was empty before.
std::vector<Color> labelColours(const TextField& field) {
  std::vector<Color> colours;
  if (const auto& runs = field.attributedStringValue()) {
    for (const auto& run : *runs) {
      if (!run.text.empty()) colours.push_back(run.color);
    }
  } else if (!field.stringValue().empty()) {
    colours.push_back(field.textColor);
  }
  return colours;
}

TextStyle labelStyle(const TextField& field) {
  return {field.bounds().width, field.maximumNumberOfLines, field.truncatesTail,
          field.alignment == TextAlignment::center};
}

void drawText(cairo_t* cr, std::vector<TextRun> runs, const Rect& bounds, const TextStyle& style,
              bool centreVertically) {
  const LaidOutText text(cr, std::move(runs), bounds, style, centreVertically);
  text.draw(cr, {});
}

}  // namespace gp
