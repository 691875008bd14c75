#pragma once
#include <functional>
#include <memory>

namespace gp {

// The desktop's lock and sleep notifications, each delivered once on the main thread.
struct DesktopHandlers {
  std::function<void()> screenLocked;
  std::function<void()> screenUnlocked;
  std::function<void()> screensSlept;
  std::function<void()> screensWoke;
};

// Listens on the session bus for the screensaver's ActiveChanged(b) (any sender) and on the
// system bus for logind's PrepareForSleep(b), accepted only from the owner of
// org.freedesktop.login1. A bus that cannot be reached is passed over.
class DesktopSignals {
 public:
  explicit DesktopSignals(DesktopHandlers handlers);
  ~DesktopSignals();
  DesktopSignals(const DesktopSignals&) = delete;
  DesktopSignals& operator=(const DesktopSignals&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gp
