/*
 * Holds the panel's geometry, visibility and mouse flags, passing changes out to the presenter and
 * presses in to the buttons. State is stored before the presenter is told, so a presenter that
 * reads the panel back sees the new values. Setting a frame or flag to the value it already has
 * notifies nobody.
 */
#include "panel.h"

namespace gp {

Panel::Panel(Rect contentRect, Presenter& presenter) : presenter_(presenter), frame_(contentRect) {
  presenter_.attach(*this);
}

void Panel::setContentSize(Size size) {
  if (frame_.width == size.width && frame_.height == size.height) return;
  frame_.width = size.width;
  frame_.height = size.height;
  presenter_.frameChanged();
}

void Panel::setFrameOrigin(Point origin) {
  if (frame_.x == origin.x && frame_.y == origin.y) return;
  frame_.x = origin.x;
  frame_.y = origin.y;
  presenter_.frameChanged();
  // An empty std::function throws when called, hence the check.
  if (didMove) didMove();
}

void Panel::orderFrontRegardless() {
  // Unlike orderOut there is no early return, so calling this on a visible panel asks the
  // presenter to bring it to the front again.
  visible_ = true;
  presenter_.orderFront();
}

void Panel::orderOut() {
  if (!visible_) return;
  visible_ = false;
  presenter_.orderOut();
}

void Panel::setIgnoresMouseEvents(bool ignores) {
  if (ignoresMouse_ == ignores) return;
  ignoresMouse_ = ignores;
  presenter_.mouseHandlingChanged();
}

void Panel::setMovableByWindowBackground(bool movable) {
  if (movable_ == movable) return;
  movable_ = movable;
  presenter_.mouseHandlingChanged();
}

namespace {

// Finds the topmost visible button under a point given in the coordinates of `view`'s parent.
Button* buttonAt(const View& view, Point inParent) {
  if (view.isHidden() || !view.frame().contains(inParent)) return nullptr;
  // With a frame at 10,20 the point 15,25 becomes 5,5 for the subviews.
  Point local{inParent.x - view.frame().x, inParent.y - view.frame().y};
  const auto& children = view.subviews();
  // Later subviews lie on top, so they are tried first.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (Button* hit = buttonAt(**it, local)) return hit;
  }
  return dynamic_cast<Button*>(const_cast<View*>(&view));
}

}  // namespace

bool Panel::pressAt(Point inContent) {
  if (!contentView_ || ignoresMouse_) return false;
  // buttonAt takes parent coordinates and subtracts this origin again.
  Point inParent{inContent.x + contentView_->frame().x, inContent.y + contentView_->frame().y};
  if (Button* button = buttonAt(*contentView_, inParent)) {
    // A button without an action still takes the press.
    if (button->action) button->action();
    return true;
  }
  return false;
}

}  // namespace gp
