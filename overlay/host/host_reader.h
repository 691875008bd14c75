#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

namespace gp {

// The input side of the host link: a thread that reads lines from a file descriptor, drops the
// ones that are too long or are not JSON objects, and hands each accepted object to the main
// thread in order. At end of input it posts the termination request.
class HostReader {
 public:
  using Post = std::function<void(std::function<void()>)>;
  using Apply = std::function<void(nlohmann::json)>;

  // At most this many accepted lines wait for the main thread; beyond that the reader stops
  // reading, so a host that writes faster than the overlay renders is slowed, not buffered.
  static constexpr std::size_t kMaxPending = 64;

  // `onHangUp`, when given, runs on the reader thread as soon as the host is known to have closed
  // its end: at end of input, or while lines still wait for the main thread (a pipe tells).
  HostReader(int fd, Post postToMain, Apply apply, std::function<void()> onEnd, std::function<void()> onHangUp = {});
  ~HostReader();
  HostReader(const HostReader&) = delete;
  HostReader& operator=(const HostReader&) = delete;

  void start();

 private:
  void readHostLines();
  void hand(nlohmann::json object);
  void hungUp();

  int fd_;
  Post post_;
  Apply apply_;
  std::function<void()> onEnd_;
  std::function<void()> onHangUp_;
  bool hungUp_ = false;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable slotFree_;
  std::size_t pending_ = 0;
  std::atomic<bool> finished_ = false;
};

}  // namespace gp
