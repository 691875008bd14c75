#include "platform/spaces/window_stack_keeper.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>

namespace gp::spaces {

namespace {

// Errors on the watcher's connection (a kept window destroyed by its owner, say) are expected
// and ignored; errors on other connections of the process go to the handler that was there.
std::atomic<Display*> watcherDisplay{nullptr};
XErrorHandler previousHandler = nullptr;

int ignoreWatcherErrors(Display* display, XErrorEvent* error) {
  if (display == watcherDisplay.load()) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

bool isOtherWindowRestacked(const XEvent& event, const std::vector<std::uint64_t>& kept) {
  Window window;
  switch (event.type) {
    case MapNotify: window = event.xmap.window; break;
    case ConfigureNotify: window = event.xconfigure.window; break;
    case CirculateNotify: window = event.xcirculate.window; break;
    default: return false;
  }
  return std::ranges::count(kept, static_cast<std::uint64_t>(window)) == 0;
}

void raiseAll(Display* display, const std::vector<std::uint64_t>& windows) {
  for (std::uint64_t window : windows) XRaiseWindow(display, static_cast<Window>(window));
  XFlush(display);
}

}  // namespace

WindowStackKeeper::~WindowStackKeeper() { stop(); }

void WindowStackKeeper::keepOnTop(std::vector<std::uint64_t> windows) {
  bool empty = windows.empty();
  {
    std::lock_guard lock(mutex_);
    windows_ = std::move(windows);
  }
  if (empty) {
    stop();
  } else if (!watcher_.joinable()) {
    start();
  } else {
    char wake = 1;
    [[maybe_unused]] auto written = ::write(wakeFds_[1], &wake, 1);
  }
}

std::vector<std::uint64_t> WindowStackKeeper::currentWindows() {
  std::lock_guard lock(mutex_);
  return windows_;
}

void WindowStackKeeper::start() {
  if (::pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  previousHandler = XSetErrorHandler(ignoreWatcherErrors);
  watcher_ = std::thread([this, fd = wakeFds_[0]] { watch(fd); });
}

void WindowStackKeeper::stop() {
  if (!watcher_.joinable()) return;
  ::close(wakeFds_[1]);  // the watcher reads end of file and leaves
  watcher_.join();
  ::close(wakeFds_[0]);
  wakeFds_[0] = wakeFds_[1] = -1;
  // This library may be unloaded next: no handler of ours may stay installed.
  XErrorHandler current = XSetErrorHandler(previousHandler);
  if (current != ignoreWatcherErrors) XSetErrorHandler(current);
  previousHandler = nullptr;
}

void WindowStackKeeper::watch(int wakeFd) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;  // no display: the spaces live in memory only
  watcherDisplay = display;
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  std::vector<std::uint64_t> kept = currentWindows();
  raiseAll(display, kept);
  for (;;) {
    bool raise = false;
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      raise = raise || isOtherWindowRestacked(event, kept);
    }
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (!raise && ::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) {
      char buffer[64];
      if (::read(wakeFd, buffer, sizeof buffer) == 0) break;
      kept = currentWindows();
      raise = true;
    }
    if (raise) raiseAll(display, kept);
  }
  watcherDisplay = nullptr;
  XCloseDisplay(display);
}

}  // namespace gp::spaces
