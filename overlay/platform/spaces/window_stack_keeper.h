#pragma once
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace gp::spaces {

// Keeps a list of X11 windows stacked above every other window, from a thread with its own X
// connection: it raises them at once, and again whenever a window mapped, raised or lowered later
// (the kept ones included) leaves another window above them. It never fights without bound: a
// window that re-raises itself in answer to every raise (within milliseconds, a few times in a
// row), or raises too often in a short time, makes it yield: it unmaps them and stops raising
// until it is given a list again; the owner of the windows learns of it from the unmap. A window
// that covers them on its own (a locker raising itself on each key press) is answered once it
// has been quiet for a moment, so the kept windows are back as soon as the typing stops. Kept windows are marked, so
// that two keepers (two processes on one lock screen) leave each other's windows alone. The thread runs only while
// there are windows to keep. Without a display it waits for one without polling the server: it tries again whenever it
// is given a list. When the X server goes away, the thread drops its connection and lives on.
class WindowStackKeeper {
 public:
  WindowStackKeeper() = default;
  ~WindowStackKeeper();
  WindowStackKeeper(const WindowStackKeeper&) = delete;
  WindowStackKeeper& operator=(const WindowStackKeeper&) = delete;

  // The windows to keep on top, bottom-most first; an empty list stops the watcher.
  void keepOnTop(std::vector<std::uint64_t> windows);

 private:
  void start();
  void stop();
  void watch(int wakeFd);
  std::vector<std::uint64_t> currentWindows();

  std::mutex mutex_;
  std::vector<std::uint64_t> windows_;
  std::thread watcher_;
  int wakeFds_[2] = {-1, -1};  // pipe: a byte wakes the watcher; closing the write end stops it
};

}  // namespace gp::spaces
