#pragma once
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace gp::spaces {

// Keeps a list of X11 windows stacked above every other window: it raises them at once and
// again whenever another window is mapped or restacked, from a thread with its own X connection.
// The thread runs only while there are windows to keep. Without a display it does nothing.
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
