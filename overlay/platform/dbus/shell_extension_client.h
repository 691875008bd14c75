#pragma once
#include <memory>

#include "platform/drawing/shell_lock_screen.h"

namespace gp {

// GNOME Shell's lock screen through our shell extension on the session bus. It follows the
// extension's bus name and the shell's own; when the extension appears (again: the shell may
// disable and enable it at lock time) it asks for the primary monitor and sends the frame shown
// now once more. Frames go as one byte array made over a copy of the frame (no per-pixel work),
// one call at a time: a frame that comes while one is on its way waits, and only the newest one
// waits. Everything runs on the main context; nothing here blocks it.
class ShellExtensionClient : public ShellLockScreen {
 public:
  ShellExtensionClient();
  ~ShellExtensionClient() override;
  ShellExtensionClient(const ShellExtensionClient&) = delete;
  ShellExtensionClient& operator=(const ShellExtensionClient&) = delete;

  bool extensionPresent() const override;
  bool coversWindows() const override;
  std::optional<Rect> monitor() const override;
  double scale() const override;
  void show(const Bitmap& frame, double scale, Point topLeft) override;
  void hide() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace gp
