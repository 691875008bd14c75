// The retained frame: one kept background, one kept picture per text, and the part of the frame a
// pass changed. Texts are drawn on top of the kept background only when nothing else is drawn
// over them (which holds for the overlay's panel); otherwise any change redraws the whole frame.
#include "platform/drawing/retained_compositor.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "platform/drawing/scene_drawing.h"

namespace gp {

namespace {

bool samePlace(const PixelRect& a, const PixelRect& b) { return a == b; }

PixelRect unionOf(const PixelRect& a, const PixelRect& b) {
  if (a.isEmpty()) return b;
  if (b.isEmpty()) return a;
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.width, b.x + b.width) - x, std::max(a.y + a.height, b.y + b.height) - y};
}

bool intersects(const PixelRect& a, const PixelRect& b) {
  return !a.isEmpty() && !b.isEmpty() && a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
         b.y < a.y + a.height;
}

// The field's bounds in whole device pixels under the context's matrix, within the frame.
PixelRect deviceBoxOf(cairo_t* cr, const TextField& field, int frameWidth, int frameHeight) {
  double ax = 0, ay = 0, bx = field.frame().width, by = field.frame().height;
  cairo_user_to_device(cr, &ax, &ay);
  cairo_user_to_device(cr, &bx, &by);
  const double x0 = std::max(std::floor(std::min(ax, bx)), 0.0);
  const double y0 = std::max(std::floor(std::min(ay, by)), 0.0);
  const double x1 = std::min(std::ceil(std::max(ax, bx)), static_cast<double>(frameWidth));
  const double y1 = std::min(std::ceil(std::max(ay, by)), static_cast<double>(frameHeight));
  if (!(x1 > x0 && y1 > y0)) return {};
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

// A text's look, plus where it falls within its pixel box (the fraction of a pixel matters to
// the glyphs' antialiasing) and the scale.
SceneKey keyOfPlacedText(cairo_t* cr, const TextField& field, const PixelRect& box) {
  SceneKey key = keyOfText(field);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  key.add(m.xx);
  key.add(m.yy);
  key.add(m.x0 - box.x);
  key.add(m.y0 - box.y);
  return key;
}

// Runs the scene's text walk on a context whose matrix maps the root's points onto a frame of
// this size; `clip` limits the drawing when given.
void walkTexts(cairo_surface_t* target, const View& root, double scale, int frameHeight, const PixelRect* clip,
               const std::function<void(cairo_t*, const TextField&)>& visit) {
  cairo_t* cr = cairo_create(target);
  if (clip) {
    cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
    cairo_clip(cr);
  }
  mapPointsOntoPixels(cr, frameHeight, scale);
  SceneHooks hooks;
  hooks.text = visit;
  hooks.textsOnly = true;
  drawScene(cr, root, hooks);
  cairo_destroy(cr);
}

}  // namespace

std::vector<RetainedCompositor::PlacedText> RetainedCompositor::placeTexts(const View& root, double scale) const {
  std::vector<PlacedText> placed;
  const int width = frame_.width, height = frame_.height;
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  walkTexts(scratch, root, scale, height, nullptr, [&](cairo_t* cr, const TextField& field) {
    const PixelRect box = deviceBoxOf(cr, field, width, height);
    placed.push_back({&field, box, keyOfPlacedText(cr, field, box)});
  });
  cairo_surface_destroy(scratch);
  return placed;
}

const Bitmap& RetainedCompositor::keptText(const TextField& field, const PixelRect& box, const SceneKey& key,
                                           const double* matrix) {
  KeptText& kept = kept_[&field];
  if (kept.key == key && kept.pixels.width == box.width && kept.pixels.height == box.height) return kept.pixels;
  kept.key = key;
  kept.pixels = Bitmap(box.width, box.height);
  const BitmapSurface surface(kept.pixels);
  cairo_t* cr = cairo_create(surface.get());
  cairo_matrix_t m;
  cairo_matrix_init(&m, matrix[0], matrix[1], matrix[2], matrix[3], matrix[4] - box.x, matrix[5] - box.y);
  cairo_set_matrix(cr, &m);
  drawTextFieldText(cr, field);
  cairo_destroy(cr);
  return kept.pixels;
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
  walkTexts(surface.get(), root, scale, frame_.height, &area, [&](cairo_t* cr, const TextField& field) {
    // The walk meets the fields in the order placeTexts recorded them.
    const PlacedText* placed = next < placed_.size() && placed_[next].field == &field ? &placed_[next] : nullptr;
    ++next;
    if (!placed || !intersects(placed->box, area)) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const double matrix[] = {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    const Bitmap& pixels = keptText(field, placed->box, placed->key, matrix);
    const BitmapSurface text(pixels);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, text.get(), placed->box.x, placed->box.y);
    cairo_rectangle(cr, placed->box.x, placed->box.y, placed->box.width, placed->box.height);
    cairo_fill(cr);
    cairo_restore(cr);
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
    kept_.clear();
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

  // Texts that moved, changed, came or went: their old and new places.
  PixelRect changed;
  const std::size_t count = std::max(placed.size(), placed_.size());
  for (std::size_t i = 0; i < count; ++i) {
    const PlacedText* now = i < placed.size() ? &placed[i] : nullptr;
    const PlacedText* before = i < placed_.size() ? &placed_[i] : nullptr;
    if (now && before && now->field == before->field && samePlace(now->box, before->box) && now->key == before->key)
      continue;
    if (now) changed = unionOf(changed, now->box);
    if (before) changed = unionOf(changed, before->box);
  }

  std::set<const TextField*> shown;
  for (const auto& text : placed) shown.insert(text.field);
  std::erase_if(kept_, [&](const auto& entry) { return !shown.contains(entry.first); });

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
