#pragma once
#include <functional>
#include <optional>

#include "platform/base/geometry.h"
#include "platform/base/image.h"

namespace gp {

// A desktop shell that draws its own lock screen above every window (GNOME Shell), and the shell
// extension that shows the panel's frames there. Frames are premultiplied ARGB, `scale` pixels per
// point, placed by their top-left corner in points from the top-left corner of the shell's primary
// monitor.
class ShellLockScreen {
 public:
  virtual ~ShellLockScreen() = default;
  // The extension is there to show frames now.
  virtual bool extensionPresent() const = 0;
  // The shell's lock screen covers every window: without the extension nothing shows on it.
  virtual bool coversWindows() const = 0;
  // The shell's primary monitor in points, with its origin at (0, 0), once the extension told it.
  virtual std::optional<Rect> monitor() const = 0;
  // Pixels per point on that monitor.
  virtual double scale() const = 0;
  // Shows the frame at its place; a frame equal to the one shown last, at the same place, is not
  // sent again.
  virtual void show(const Bitmap& frame, double scale, Point topLeft) = 0;
  virtual void hide() = 0;

  // Runs on the main thread when the extension leaves while it may be showing a frame.
  std::function<void()> extensionLeft;
};

// No shell of that kind.
class NoShellLockScreen : public ShellLockScreen {
 public:
  bool extensionPresent() const override { return false; }
  bool coversWindows() const override { return false; }
  std::optional<Rect> monitor() const override { return std::nullopt; }
  double scale() const override { return 1; }
  void show(const Bitmap&, double, Point) override {}
  void hide() override {}
};

}  // namespace gp
