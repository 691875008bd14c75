#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace gp {

// Writes lines to a file descriptor from a thread of its own, so that a reader that stops reading
// never blocks the caller. The lines wait in a queue of at most kMaxQueued; when a line would
// make it longer, `merge` may shorten the queue (lines that cancel out, lines that a newer one
// replaces), and if it is still too long the oldest lines go. Lines are written in the order they
// came, each as soon as the reader takes it.
class OutputWriter {
 public:
  // Events are tens of bytes: this many wait in a few hundred kilobytes at most.
  static constexpr std::size_t kMaxQueued = 4096;
  using Merge = std::function<void(std::deque<std::string>& waiting)>;

  OutputWriter(int fd, Merge merge);
  ~OutputWriter();
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // Never waits for the reader; thread-safe.
  void write(std::string line);
  // Waits until every line given so far is written, or the time is up; answers whether all were.
  bool drain(std::chrono::milliseconds within);

 private:
  void writeLines();
  bool writeAll(const std::string& line);

  int fd_;
  Merge merge_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable drained_;
  std::deque<std::string> waiting_;
  bool stopping_ = false;
  bool busy_ = false;  // a line is being written
  std::thread thread_;
};

}  // namespace gp
