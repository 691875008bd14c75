#include "host/host_reader.h"

#include <unistd.h>

#include <cerrno>

#include "host/line_splitter.h"
#include "host/state_line.h"

namespace gp {

HostReader::HostReader(int fd, Post postToMain, Apply apply, std::function<void()> onEnd)
    : fd_(fd), post_(std::move(postToMain)), apply_(std::move(apply)), onEnd_(std::move(onEnd)) {}

HostReader::~HostReader() {
  if (!thread_.joinable()) return;
  // While the host keeps its end open the thread blocks in read(); the process exit ends it.
  if (finished_) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

void HostReader::start() {
  thread_ = std::thread([this] {
    readHostLines();
    finished_ = true;
  });
}

void HostReader::hand(nlohmann::json object) {
  {
    std::unique_lock lock(mutex_);
    slotFree_.wait(lock, [this] { return pending_ < kMaxPending; });
    ++pending_;
  }
  post_([this, object = std::move(object)]() mutable {
    {
      std::lock_guard lock(mutex_);
      --pending_;
    }
    slotFree_.notify_one();
    apply_(std::move(object));
  });
}

void HostReader::readHostLines() {
  LineSplitter splitter(
      kMaxLineBytes,
      [this](std::string& line) {
        if (auto object = parseStateLine(line)) hand(std::move(*object));
      },
      stateLinePadding());
  std::string chunk(64 * 1024, '\0');
  while (true) {
    ssize_t n = ::read(fd_, chunk.data(), chunk.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of input, or a read error that ends it just the same
    splitter.feed(std::string_view(chunk.data(), static_cast<std::size_t>(n)));
  }
  splitter.finish();
  post_(onEnd_);
}

}  // namespace gp
