#pragma once
#include "platform/base/image.h"
#include "platform/drawing/view.h"

namespace gp {

// Paints a view tree (the panel's content view and everything in it) into a new bitmap of the
// root's size times `scale` pixels: layers, glass, images, texts, buttons, custom drawing, back to
// front; hidden views are skipped.
Bitmap composite(const View& root, double scale);

}  // namespace gp
