#pragma once
#include <cstdint>
#include <optional>

#include "platform/drawing/panel.h"
#include "platform/drawing/presenter.h"
#include "platform/drawing/retained_compositor.h"
#include "platform/drawing/shell_lock_screen.h"

namespace gp {

// The panel's presenter: its window, or, while routed there, the shell's lock screen, which gets
// the composited frames in place of the window.
class ShellRoutedPresenter : public Presenter {
 public:
  ShellRoutedPresenter(Presenter& window, ShellLockScreen& shell) : window_(window), shell_(shell) {}

  ShellLockScreen& shell() { return shell_; }
  bool routedToShell() const { return routed_; }
  // Routing to the shell takes the window off the screen; routing back takes the frame off the
  // shell's lock screen.
  void routeToShell(bool routed);

  void attach(Panel& panel) override;
  void orderFront() override;
  void orderOut() override;
  void frameChanged() override { window_.frameChanged(); }
  void mouseHandlingChanged() override { window_.mouseHandlingChanged(); }
  std::uint64_t windowNumber() const override { return window_.windowNumber(); }
  // The window's screen; with no display, the shell's monitor when the shell told it.
  std::optional<Rect> mainScreenFrame() const override;

 private:
  Presenter& window_;
  ShellLockScreen& shell_;
  Panel* panel_ = nullptr;
  bool routed_ = false;
  RetainedCompositor compositor_;
};

}  // namespace gp
