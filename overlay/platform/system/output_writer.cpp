#include "platform/system/output_writer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace gp {

namespace {

// How often a writer waiting for the reader looks whether it should stop.
constexpr int kStopCheckMs = 100;

}  // namespace

OutputWriter::OutputWriter(int fd, Merge merge) : fd_(fd), merge_(std::move(merge)) {}

OutputWriter::~OutputWriter() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void OutputWriter::write(std::string line) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back(std::move(line));
    if (waiting_.size() > kMaxQueued && merge_) merge_(waiting_);
    while (waiting_.size() > kMaxQueued) waiting_.pop_front();
    // Started with the first line, so that a program that writes nothing has no thread.
    if (!thread_.joinable()) thread_ = std::thread([this] { writeLines(); });
  }
  wake_.notify_one();
}

void OutputWriter::writeLines() {
  std::unique_lock lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;
    std::string line = std::move(waiting_.front());
    waiting_.pop_front();
    busy_ = true;
    lock.unlock();
    const bool written = writeAll(line);
    lock.lock();
    busy_ = false;
    drained_.notify_all();
    if (!written) return;  // the reader is gone: nothing written from now on can reach it
  }
}

bool OutputWriter::drain(std::chrono::milliseconds within) {
  std::unique_lock lock(mutex_);
  return drained_.wait_for(lock, within, [this] { return waiting_.empty() && !busy_; });
}

bool OutputWriter::writeAll(const std::string& line) {
  std::size_t done = 0;
  while (done < line.size()) {
    // Waits in poll rather than in write, so that a stop request is seen while the reader is
    // not reading: once poll sees room, a piece of at most PIPE_BUF bytes goes without waiting.
    pollfd ready{fd_, POLLOUT, 0};
    const int polled = ::poll(&ready, 1, kStopCheckMs);
    if (polled < 0 && errno != EINTR) return false;
    if (polled <= 0) {
      std::lock_guard lock(mutex_);
      if (stopping_) return false;
      continue;
    }
    if (ready.revents & (POLLERR | POLLNVAL)) return false;
    const ssize_t n = ::write(fd_, line.data() + done, std::min<std::size_t>(line.size() - done, PIPE_BUF));
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace gp
