#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace gp {

// The desktop's lock and sleep notifications, each delivered once on the main thread.
struct DesktopHandlers {
  std::function<void()> screenLocked;
  std::function<void()> screenUnlocked;
  std::function<void()> screensSlept;
  std::function<void()> screensWoke;
};

// The desktop's lock state and notifications from D-Bus. On the session bus: the screensavers'
// ActiveChanged(b) (org.freedesktop.ScreenSaver and org.gnome.ScreenSaver, any sender, any path).
// On the system bus, from the owner of org.freedesktop.login1 only: PrepareForSleep(b) and the
// changes of our logind session's LockedHint. However many of them announce one lock of the
// desktop, it is delivered once, and so is one unlock; a source that says it again is heard again.
class DesktopSignals {
 public:
  // Start-up never waits longer than this on the buses, whatever they do.
  static constexpr std::chrono::milliseconds kStartBudget{600};

  // Connects to both buses, asks for the signals and confirms that the buses took the request,
  // and reads the lock state from every source, all within `budget`. A bus that cannot be
  // reached or does not answer in time counts as no bus.
  explicit DesktopSignals(std::chrono::milliseconds budget = kStartBudget);
  ~DesktopSignals();
  DesktopSignals(const DesktopSignals&) = delete;
  DesktopSignals& operator=(const DesktopSignals&) = delete;

  // Whether the screen was locked at start-up: a definite answer of any source that says locked
  // wins; no definite answer counts as unlocked.
  bool lockedAtStart() const;

  // Where the notifications go from now on (they wait in the main context until it is served).
  void deliverTo(DesktopHandlers handlers);

  // A lock or unlock said by a source outside the buses (main thread only); merged with the bus
  // sources' announcements of the same change.
  void announce(const std::string& source, bool locked);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gp
