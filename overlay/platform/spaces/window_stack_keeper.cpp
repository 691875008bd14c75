#include "platform/spaces/window_stack_keeper.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>

#include "platform/spaces/raise_budget.h"

namespace gp::spaces {

namespace {

using namespace std::chrono_literals;

// A window that re-raises itself over the kept ones does so within milliseconds; windows that
// are merely mapped over a lock screen now and then stay far below this.
constexpr std::size_t kRaisesAllowed = 10;
constexpr auto kRaiseStretch = 1s;

// A locker that raises itself in answer to being covered does it within a few milliseconds of
// our raise, every time: a few such answers in a row and the keeper yields. A locker that raises
// itself on input (a key press) covers the kept windows whenever the user types; those are held
// back until the locker has been quiet for a moment, so that typing costs one raise, not one a
// key, and the panel is back as soon as the user stops.
constexpr auto kAnswerWithin = 50ms;
constexpr int kAnswersToYield = 4;
constexpr auto kQuietBeforeRaise = 150ms;

// The mark on kept windows, so that keepers in other processes take them for peers.
constexpr const char* kKeptMark = "_GLIMMERPANE_KEPT_ON_TOP";

// Errors on the watcher's connection (a kept window destroyed by its owner, say) are expected
// and ignored; errors on other connections of the process go to the handler that was there.
std::atomic<Display*> watcherDisplay{nullptr};
XErrorHandler previousHandler = nullptr;

int ignoreWatcherErrors(Display* display, XErrorEvent* error) {
  if (display == watcherDisplay.load()) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

// Called by Xlib when the server goes away; returning keeps the process alive, and the watcher
// stops using the connection.
void markConnectionLost(Display*, void* lost) { *static_cast<bool*>(lost) = true; }

bool isStackingEvent(const XEvent& event) {
  return event.type == MapNotify || event.type == ConfigureNotify || event.type == CirculateNotify;
}

bool contains(const std::vector<std::uint64_t>& windows, Window window) {
  return std::ranges::count(windows, static_cast<std::uint64_t>(window)) != 0;
}

// The watcher's own connection to the X server and what it does there.
class StackWatch {
 public:
  bool connected() const { return display_ != nullptr; }
  int fd() const { return display_ ? ConnectionNumber(display_) : -1; }
  bool hasQueuedEvents() const { return display_ && !lost_ && XQLength(display_) > 0; }

  // Connects if it can, then starts keeping `kept` afresh: marked, raised, with a new budget.
  void keep(const std::vector<std::uint64_t>& kept) {
    if (!display_) open();
    if (!display_) return;
    yielded_ = false;
    budget_.reset();
    answers_ = 0;
    lastCover_ = {};
    delayedRaise_.reset();
    for (std::uint64_t window : kept) mark(static_cast<Window>(window));
    raise(kept);
  }

  // Handles what the server sent: holds the kept windows on top when the stacking changed.
  void serve(const std::vector<std::uint64_t>& kept) {
    bool stackingChanged = false;
    while (!lost_ && XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      stackingChanged = stackingChanged || isStackingEvent(event);
    }
    if (stackingChanged && !yielded_ && !lost_ && !keptOnTop(kept)) covered(kept);
    if (lost_) close();
  }

  // How long the watcher may sleep before a held-back raise is due; -1: no raise is waiting.
  int msUntilDue() const {
    if (!delayedRaise_ || !display_) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*delayedRaise_ - RaiseBudget::Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1000));
  }

  // Runs a held-back raise once it is due, if the kept windows are still covered then.
  void runDue(const std::vector<std::uint64_t>& kept) {
    if (!delayedRaise_ || RaiseBudget::Clock::now() < *delayedRaise_) return;
    delayedRaise_.reset();
    if (display_ && !yielded_ && !lost_ && !keptOnTop(kept)) raiseOrYield(kept);
    if (lost_) close();
  }

  void unmark(const std::vector<std::uint64_t>& windows) {
    if (!display_) return;
    for (std::uint64_t window : windows) XDeleteProperty(display_, static_cast<Window>(window), markAtom_);
    flush();
  }

  void close() {
    if (!display_) return;
    watcherDisplay = nullptr;
    XCloseDisplay(display_);
    display_ = nullptr;
    lost_ = false;
  }

 private:
  void open() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    lost_ = false;
    XSetIOErrorExitHandler(display_, markConnectionLost, &lost_);
    watcherDisplay = display_;
    markAtom_ = XInternAtom(display_, kKeptMark, False);
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  }

  // Something was put above the kept windows: an answer to our last raise, or the locker's own
  // doing (input), or a window mapped later.
  void covered(const std::vector<std::uint64_t>& kept) {
    auto now = RaiseBudget::Clock::now();
    answers_ = now - lastRaise_ < kAnswerWithin ? answers_ + 1 : 0;
    bool quiet = now - lastCover_ >= kQuietBeforeRaise;
    lastCover_ = now;
    if (answers_ >= kAnswersToYield) return yield(kept);
    if (!quiet) {
      delayedRaise_ = now + kQuietBeforeRaise;
      return;
    }
    delayedRaise_.reset();
    raiseOrYield(kept);
  }

  void raiseOrYield(const std::vector<std::uint64_t>& kept) {
    if (budget_.spend(RaiseBudget::Clock::now())) return raise(kept);
    yield(kept);
  }

  // Something keeps putting itself above the kept windows: stop fighting and take them off the
  // screen, which tells their owner that they cannot be held there.
  void yield(const std::vector<std::uint64_t>& kept) {
    yielded_ = true;
    delayedRaise_.reset();
    for (std::uint64_t window : kept) XUnmapWindow(display_, static_cast<Window>(window));
    flush();
  }

  void raise(const std::vector<std::uint64_t>& kept) {
    for (std::uint64_t window : kept) XRaiseWindow(display_, static_cast<Window>(window));
    flush();
    lastRaise_ = RaiseBudget::Clock::now();
  }

  void mark(Window window) {
    unsigned long pid = static_cast<unsigned long>(::getpid());
    XChangeProperty(display_, window, markAtom_, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
  }

  void flush() {
    if (!lost_) XFlush(display_);
  }

  // True when the kept windows that exist lie in their order with nothing shown above the lowest
  // of them but each other and other keepers' windows.
  bool keptOnTop(const std::vector<std::uint64_t>& kept) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return true;
    std::vector<Window> stack(children, children + count);  // bottom first
    if (children) XFree(children);

    std::vector<Window> expected;  // the kept windows that exist, top first
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
      if (std::ranges::count(stack, static_cast<Window>(*it)) != 0) expected.push_back(static_cast<Window>(*it));
    }
    std::size_t seen = 0;
    for (auto it = stack.rbegin(); it != stack.rend() && seen < expected.size(); ++it) {
      if (contains(kept, *it)) {
        if (*it != expected[seen++]) return false;
      } else if (isShown(*it) && !isPeer(*it)) {
        return false;
      }
      if (lost_) return true;
    }
    return true;
  }

  bool isShown(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
  }

  bool isPeer(Window window) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, window, markAtom_, 0, 0, False, AnyPropertyType, &type, &format, &items, &remaining,
                       &data);
    if (data) XFree(data);
    return type != None;
  }

  Display* display_ = nullptr;
  bool lost_ = false;  // set by Xlib's exit handler, on this thread
  bool yielded_ = false;
  Atom markAtom_ = None;
  RaiseBudget budget_{kRaisesAllowed, kRaiseStretch};
  int answers_ = 0;                             // covers right after our raise, in a row
  RaiseBudget::Clock::time_point lastRaise_{};  // the clock's epoch: long ago
  RaiseBudget::Clock::time_point lastCover_{};
  std::optional<RaiseBudget::Clock::time_point> delayedRaise_;  // a raise held back until the locker is quiet
};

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
  StackWatch x;
  std::vector<std::uint64_t> kept = currentWindows();
  x.keep(kept);
  for (;;) {
    if (x.connected()) x.serve(kept);
    if (x.hasQueuedEvents()) continue;
    pollfd fds[2] = {{wakeFd, POLLIN, 0}, {x.fd(), POLLIN, 0}};  // a negative fd is skipped
    int ready = ::poll(fds, 2, x.msUntilDue());
    x.runDue(kept);
    if (ready <= 0 || !fds[0].revents) continue;
    char buffer[64];
    auto got = ::read(wakeFd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) continue;
    std::vector<std::uint64_t> next = currentWindows();
    std::erase_if(kept, [&](std::uint64_t window) { return contains(next, static_cast<Window>(window)); });
    x.unmark(kept);
    kept = std::move(next);
    x.keep(kept);
  }
  x.unmark(kept);
  x.close();
}

}  // namespace gp::spaces
