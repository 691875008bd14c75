#include "platform/drawing/shell_routed_presenter.h"

namespace gp {

namespace {

// The screen the render pass places on when none is known.
constexpr Rect kUnknownScreen{0, 0, 1440, 900};

}  // namespace

void ShellRoutedPresenter::routeToShell(bool routed) {
  if (routed == routed_) return;
  routed_ = routed;
  if (routed)
    window_.orderOut();
  else
    shell_.hide();
}

void ShellRoutedPresenter::attach(Panel& panel) {
  panel_ = &panel;
  window_.attach(panel);
}

void ShellRoutedPresenter::orderFront() {
  if (!routed_) return window_.orderFront();
  if (!panel_ || !panel_->contentView()) return;
  double scale = shell_.scale();
  compositor_.update(*panel_->contentView(), scale);
  // The panel's frame is in screen points with the origin at the lower left; the shell places
  // from the monitor's top-left corner.
  Rect screen = mainScreenFrame().value_or(kUnknownScreen);
  const Rect& frame = panel_->frame();
  Point topLeft{frame.x - screen.x, screen.y + screen.height - (frame.y + frame.height)};
  shell_.show(compositor_.frame(), scale, topLeft);
}

void ShellRoutedPresenter::orderOut() {
  if (routed_) shell_.hide();
  window_.orderOut();
}

std::optional<Rect> ShellRoutedPresenter::mainScreenFrame() const {
  if (auto screen = window_.mainScreenFrame()) return screen;
  return shell_.monitor();
}

}  // namespace gp
