#include "host/host_reader.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>

#include <cerrno>

#include "host/line_splitter.h"
#include "host/state_line.h"

namespace gp {

namespace {

// While lines wait for the main thread, how often the reader looks whether the host hung up.
constexpr auto kHangUpCheck = std::chrono::milliseconds(50);

}  // namespace

HostReader::HostReader(int fd, Post postToMain, Apply apply, std::function<void()> onEnd,
                       std::function<void()> onHangUp)
    : fd_(fd),
      post_(std::move(postToMain)),
      apply_(std::move(apply)),
      onEnd_(std::move(onEnd)),
      onHangUp_(std::move(onHangUp)) {}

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
    while (!slotFree_.wait_for(lock, kHangUpCheck, [this] { return pending_ < kMaxPending; })) {
      // The unread bytes stay in the pipe; a hang-up shows beside them.
      pollfd input{fd_, POLLIN, 0};
      if (::poll(&input, 1, 0) > 0 && (input.revents & POLLHUP)) hungUp();
    }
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
  hungUp();
  post_(onEnd_);
}

void HostReader::hungUp() {
  if (hungUp_) return;
  hungUp_ = true;
  if (onHangUp_) onHangUp_();
}

}  // namespace gp
