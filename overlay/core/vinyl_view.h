#pragma once
#include "platform/drawing/view.h"

namespace gp {

// A stylised vinyl record: a dark disc with five thin grooves, inscribed in the view's bounds.
class VinylView : public View {
 public:
  using View::View;
  void draw(DrawContext& context) const override;
  bool mouseDownCanMoveWindow() const override { return true; }
};

}  // namespace gp
