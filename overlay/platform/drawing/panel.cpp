/*
 * Holds the panel's frame, visibility and mouse settings, and tells the presenter once a new value
 * is stored, so that it reads the current state. Setters given the value already held return early
 * and notify nobody. Clicks come the other way: a press remembers the button found in the view
 * tree, and the release decides whether its action runs.
 */
#include "platform/drawing/panel.h"

#include <utility>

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
  if (didMove) didMove();
}

void Panel::orderFrontRegardless() {
  // No early return when already visible: ordering front again is what repaints the scene.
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
  // Prunes the whole subtree, so a child overhanging its parent cannot be hit outside it.
  if (view.isHidden() || !view.frame().contains(inParent)) return nullptr;
  Point local{inParent.x - view.frame().x, inParent.y - view.frame().y};
  const auto& children = view.subviews();
  // Last to first, so the later of two overlapping siblings wins.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (Button* hit = buttonAt(**it, local)) return hit;
  }
  return dynamic_cast<Button*>(const_cast<View*>(&view));
}

}  // namespace

Button* Panel::buttonUnder(Point inContent) const {
  if (!contentView_ || ignoresMouse_) return nullptr;
  // buttonAt subtracts the content view's origin, so it is added here first.
  Point inParent{inContent.x + contentView_->frame().x, inContent.y + contentView_->frame().y};
  return buttonAt(*contentView_, inParent);
}

bool Panel::pressAt(Point inContent) {
  pressedButton_ = buttonUnder(inContent);
  return pressedButton_ != nullptr;
}

void Panel::releaseAt(Point inContent) {
  // Forgotten before the action runs, so a second release without a press does nothing.
  Button* pressed = std::exchange(pressedButton_, nullptr);
  if (pressed && buttonUnder(inContent) == pressed && pressed->action) pressed->action();
}

}  // namespace gp
