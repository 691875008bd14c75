#pragma once
#include <functional>
#include <memory>

namespace gp {

// xscreensaver's lock state, which it keeps in the root window's _SCREENSAVER_STATUS property and
// announces nowhere else: read at start and followed through PropertyNotify on a connection of its
// own (no polling). Without a display at start it stays idle; when the X server goes away, it
// looks for one again with a growing pause.
class XScreensaverLock {
 public:
  // `changed` runs on the main loop with the new state each time the lock state changes.
  explicit XScreensaverLock(std::function<void(bool locked)> changed);
  ~XScreensaverLock();
  XScreensaverLock(const XScreensaverLock&) = delete;
  XScreensaverLock& operator=(const XScreensaverLock&) = delete;

  // Whether xscreensaver had the screen locked when this was made.
  bool lockedAtStart() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gp
