#pragma once
#include <cairo.h>

#include <functional>

#include "platform/drawing/blurred_picture_cache.h"
#include "platform/drawing/view.h"
#include "platform/images/cairo_bitmap.h"

namespace gp {

// The compositor's drawing of a view tree on a Cairo context, for the retained compositor that
// keeps parts of a frame between passes. The context's matrix maps the root's points onto
// pixels (see mapPointsOntoPixels).
struct SceneHooks {
  // Draws a text field's text in place of the compositor, with the context in the field's own
  // coordinates and clipped as its ancestors clip. An empty hook draws the text directly.
  std::function<void(cairo_t*, const TextField&)> text;
  // Draw nothing but the texts (through `text`): the clips and moves still apply.
  bool textsOnly = false;
  // Blurred pictures kept between passes; none blurs every time.
  BlurredPictureCache* blurs = nullptr;
};

void drawScene(cairo_t* cr, const View& root, const SceneHooks& hooks);

// Calls `visit` for each text field that drawScene meets, in the same order, with the matrix the
// context has there when drawScene starts from mapPointsOntoPixels(pixelHeight, scale); no
// context is made. A field under a move Cairo refuses (not finite) is not visited.
void forEachTextField(const View& root, int pixelHeight, double scale,
                      const std::function<void(const TextField&, const cairo_matrix_t&)>& visit);

// A text field's text alone (no layer, no subviews), in the field's own coordinates.
void drawTextFieldText(cairo_t* cr, const TextField& field);

// Points with y upwards onto pixel rows from the top of a bitmap `pixelHeight` rows high.
void mapPointsOntoPixels(cairo_t* cr, int pixelHeight, double scale);

// The longest side of a composited frame, in pixels.
inline constexpr int kMaxFrameSide = 8192;

}  // namespace gp
