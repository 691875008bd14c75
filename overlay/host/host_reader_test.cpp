#include "host/host_reader.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace gp {
namespace {

using namespace std::chrono_literals;

// Stands in for the main thread: posted work waits in a queue until the test runs it.
class MainQueue {
 public:
  void post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    changed_.notify_all();
  }
  // Waits until `n` works wait in the queue; false at the timeout.
  bool waitForSize(std::size_t n, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return queue_.size() >= n; });
  }
  std::size_t size() {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }
  void runOne() {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
};

class HostReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(::pipe(fds_), 0); }
  void TearDown() override {
    closeWriteEnd();
    ::close(fds_[0]);
  }
  void write(const std::string& bytes) {
    ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  void closeWriteEnd() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }

  int fds_[2] = {-1, -1};
  MainQueue main;
  std::vector<int> applied;
  int ends = 0;
};

TEST_F(HostReaderTest, StopsReadingAtThePendingLimitAndKeepsTheOrderAcrossIt) {
  constexpr std::size_t kLines = HostReader::kMaxPending + 20;
  HostReader reader(
      fds_[0], [this](std::function<void()> work) { main.post(std::move(work)); },
      [this](nlohmann::json object) { applied.push_back(object["n"].get<int>()); }, [this] { ++ends; });
  reader.start();
  std::string lines;
  for (std::size_t n = 0; n < kLines; ++n) {
    lines += "{\"n\":" + std::to_string(n) + "}\n";
    if (n % 7 == 0) lines += "not an object\n";  // dropped lines take no place in the queue
  }
  write(lines);
  closeWriteEnd();

  // The main thread runs nothing yet: the reader hands over the limit and then waits.
  ASSERT_TRUE(main.waitForSize(HostReader::kMaxPending, 5s));
  EXPECT_FALSE(main.waitForSize(HostReader::kMaxPending + 1, 300ms)) << "the reader went past its limit";

  // Each line the main thread takes frees one place, and the next line comes in.
  main.runOne();
  EXPECT_TRUE(main.waitForSize(HostReader::kMaxPending, 5s));
  EXPECT_FALSE(main.waitForSize(HostReader::kMaxPending + 1, 100ms));

  // Then everything in order, and the end of input after the last line.
  std::vector<int> expected;
  for (std::size_t n = 0; n < kLines; ++n) expected.push_back(static_cast<int>(n));
  for (int guard = 0; applied.size() < kLines || ends == 0; ++guard) {
    ASSERT_LT(guard, 1000);
    ASSERT_TRUE(main.waitForSize(1, 5s)) << "stalled after " << applied.size() << " lines";
    ASSERT_EQ(ends, 0) << "the end came before every line";
    main.runOne();
  }
  EXPECT_EQ(applied, expected);
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(main.size(), 0u);
}

}  // namespace
}  // namespace gp
