// The retained frame: one kept background, one kept layout per text, and the part of the frame a
// pass changed. Texts are drawn on top of the kept background only when nothing else is drawn
// over them (which holds for the overlay's panel); otherwise any change redraws the whole frame.
// Texts are drawn straight onto the frame with the same operations composite() uses, so the
// pixels are the same as a full render's.
#include "platform/drawing/retained_compositor.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/drawing/scene_drawing.h"
#include "platform/drawing/text_drawing.h"

namespace gp {

namespace {

bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Equal colours, NaN components matching NaN: such a colour does not count as changed.
bool sameColour(const Color& a, const Color& b) {
  return a.space == b.space && sameNumber(a.red, b.red) && sameNumber(a.green, b.green) && sameNumber(a.blue, b.blue) &&
         sameNumber(a.alpha, b.alpha) && a.pattern == b.pattern;
}

// The field's bounds in whole device pixels under the matrix, within the frame.
PixelRect deviceBoxOf(const cairo_matrix_t& matrix, const TextField& field, int frameWidth, int frameHeight) {
  double ax = 0, ay = 0, bx = field.frame().width, by = field.frame().height;
  cairo_matrix_transform_point(&matrix, &ax, &ay);
  cairo_matrix_transform_point(&matrix, &bx, &by);
  const double x0 = std::max(std::floor(std::min(ax, bx)), 0.0);
  const double y0 = std::max(std::floor(std::min(ay, by)), 0.0);
  const double x1 = std::min(std::ceil(std::max(ax, bx)), static_cast<double>(frameWidth));
  const double y1 = std::min(std::ceil(std::max(ay, by)), static_cast<double>(frameHeight));
  if (!(x1 > x0 && y1 > y0)) return {};
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

// What a text's glyphs depend on: its shape, and the matrix that maps it onto the frame.
SceneKey keyOfPlacedShape(const cairo_matrix_t& m, const TextField& field) {
  SceneKey key = keyOfTextShape(field);
  for (double entry : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}) key.add(entry);
  return key;
}

// Runs the scene's text walk on a context whose matrix maps the root's points onto a frame of
// this size, its drawing limited to `clip`.
void walkTexts(cairo_surface_t* target, const View& root, double scale, int frameHeight, const PixelRect& clip,
               const std::function<void(cairo_t*, const TextField&)>& visit) {
  cairo_t* cr = cairo_create(target);
  cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
  cairo_clip(cr);
  mapPointsOntoPixels(cr, frameHeight, scale);
  SceneHooks hooks;
  hooks.text = visit;
  hooks.textsOnly = true;
  drawScene(cr, root, hooks);
  cairo_destroy(cr);
}

}  // namespace

RetainedCompositor::RetainedCompositor() = default;
RetainedCompositor::~RetainedCompositor() = default;

std::vector<RetainedCompositor::PlacedText> RetainedCompositor::placeTexts(const View& root, double scale) const {
  std::vector<PlacedText> placed;
  const int width = frame_.width, height = frame_.height;
  forEachTextField(root, height, scale, [&](const TextField& field, const cairo_matrix_t& matrix) {
    placed.push_back(
        {&field, deviceBoxOf(matrix, field, width, height), keyOfPlacedShape(matrix, field), labelColours(field)});
  });
  return placed;
}

const LaidOutText& RetainedCompositor::laidOut(cairo_t* cr, const PlacedText& placed) {
  KeptLayout& kept = layouts_[placed.field];
  if (!kept.text || !(kept.shape == placed.shape)) {
    kept.shape = placed.shape;
    kept.text = std::make_unique<LaidOutText>(cr, labelRuns(*placed.field), placed.field->bounds(),
                                              labelStyle(*placed.field), false);
  }
  return *kept.text;
}

// Where a text's pixels may differ from the last pass: nowhere when it looks the same; where the
// words lie whose colour changed when nothing else did; else its old and its new place.
PixelRect RetainedCompositor::changeBetween(const PlacedText* now, const PlacedText* before) const {
  if (now && before && now->field == before->field && now->box == before->box && now->shape == before->shape) {
    const auto kept = layouts_.find(now->field);
    if (kept != layouts_.end() && kept->second.text && kept->second.shape == now->shape &&
        now->colours.size() == before->colours.size()) {
      PixelRect changed;
      for (std::size_t run = 0; run < now->colours.size(); ++run) {
        if (!sameColour(now->colours[run], before->colours[run])) {
          changed = unionOf(changed, intersectionOf(kept->second.text->pixelsOfRun(run), now->box));
        }
      }
      return changed;
    }
  }
  PixelRect changed;
  if (now) changed = unionOf(changed, now->box);
  if (before) changed = unionOf(changed, before->box);
  return changed;
}

void RetainedCompositor::redrawAll(const View& root, double scale) {
  std::fill(base_.pixels.begin(), base_.pixels.end(), 0u);
  if (!root.isHidden()) {
    const BitmapSurface surface(base_);
    cairo_t* cr = cairo_create(surface.get());
    mapPointsOntoPixels(cr, base_.height, scale);
    SceneHooks hooks;
    if (textsOnTop_) hooks.text = [](cairo_t*, const TextField&) {};
    hooks.blurs = &blurs_;
    drawScene(cr, root, hooks);
    cairo_destroy(cr);
  }
  blurs_.endPass();
  if (textsOnTop_ && !root.isHidden()) {
    redrawTextsIn(root, scale, {0, 0, frame_.width, frame_.height});
  } else {
    frame_.pixels = base_.pixels;
  }
}

void RetainedCompositor::redrawTextsIn(const View& root, double scale, const PixelRect& area) {
  // The kept background goes back under the area first.
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::size_t start =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(frame_.width) + static_cast<std::size_t>(area.x);
    std::memcpy(frame_.pixels.data() + start, base_.pixels.data() + start,
                static_cast<std::size_t>(area.width) * sizeof(std::uint32_t));
  }
  const BitmapSurface surface(frame_);
  std::size_t next = 0;
  walkTexts(surface.get(), root, scale, frame_.height, area, [&](cairo_t* cr, const TextField& field) {
    // The walk meets the fields in the order placeTexts recorded them (which leaves out those
    // that cannot be placed).
    const auto found = std::find_if(placed_.begin() + static_cast<std::ptrdiff_t>(next), placed_.end(),
                                    [&](const PlacedText& text) { return text.field == &field; });
    if (found == placed_.end()) return;
    next = static_cast<std::size_t>(found - placed_.begin()) + 1;
    const PlacedText* placed = &*found;
    if (!intersects(placed->box, area)) return;
    laidOut(cr, *placed).draw(cr, placed->colours, &area);
  });
}

PixelRect RetainedCompositor::update(const View& root, double scale) {
  const bool usable = scale > 0 && std::isfinite(scale);
  const int width = usable ? pixelsFor(root.frame().width, scale, kMaxFrameSide) : 0;
  const int height = usable ? pixelsFor(root.frame().height, scale, kMaxFrameSide) : 0;
  if (width <= 0 || height <= 0) {
    frame_ = {};
    base_ = {};
    placed_.clear();
    layouts_.clear();
    blurs_ = {};
    baseKey_ = {};
    return {};
  }

  SceneKey key = keyOfSceneWithoutTexts(root);
  key.add(root.isHidden());
  key.add(scale);
  const bool onTop = textsAreOnTop(root);
  const bool resized = frame_.width != width || frame_.height != height;
  if (resized) {
    frame_ = Bitmap(width, height);
    base_ = Bitmap(width, height);
  }
  std::vector<PlacedText> placed = root.isHidden() ? std::vector<PlacedText>{} : placeTexts(root, scale);

  // Texts that moved, changed, came or went.
  PixelRect changed;
  const std::size_t count = std::max(placed.size(), placed_.size());
  for (std::size_t i = 0; i < count; ++i) {
    changed = unionOf(
        changed, changeBetween(i < placed.size() ? &placed[i] : nullptr, i < placed_.size() ? &placed_[i] : nullptr));
  }

  std::set<const TextField*> shown;
  for (const auto& text : placed) shown.insert(text.field);
  std::erase_if(layouts_, [&](const auto& entry) { return !shown.contains(entry.first); });

  const bool full = resized || !(key == baseKey_) || onTop != textsOnTop_ || (!onTop && !changed.isEmpty());
  placed_ = std::move(placed);
  if (full) {
    baseKey_ = std::move(key);
    textsOnTop_ = onTop;
    redrawAll(root, scale);
    return {0, 0, width, height};
  }
  if (changed.isEmpty()) return {};
  redrawTextsIn(root, scale, changed);
  return changed;
}

}  // namespace gp
