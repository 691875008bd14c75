#include "platform/system/output_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace gp {
namespace {

using namespace std::chrono_literals;

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    read = fds[0];
    write = fds[1];
  }
  ~Pipe() {
    ::close(read);
    ::close(write);
  }
  // What arrives until `size` bytes came, or nothing more comes for `quiet`.
  std::string readAll(std::size_t size = SIZE_MAX, std::chrono::milliseconds quiet = 2000ms) {
    std::string out;
    char buffer[65536];
    pollfd ready{read, POLLIN, 0};
    while (out.size() < size && ::poll(&ready, 1, static_cast<int>(quiet.count())) > 0) {
      const ssize_t n = ::read(read, buffer, sizeof buffer);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
};

// A line of about 50 bytes: a few thousand of them overfill a pipe.
std::string numbered(int i) { return "{\"n\":" + std::to_string(i) + ",\"pad\":\"" + std::string(32, '.') + "\"}\n"; }

TEST(OutputWriter, AnUnreadPipeNeverBlocksTheWriterAndEveryLineComesLaterInOrder) {
  Pipe pipe;
  std::string expected;
  {
    OutputWriter writer(pipe.write, nullptr);
    // The queue's bound in lines, three times what the pipe holds (64 KiB, some 1300 of them).
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < static_cast<int>(OutputWriter::kMaxQueued); ++i) {
      writer.write(numbered(i));
      expected += numbered(i);
    }
    // The writes only queued: no write waited for the reader (a blocked one would never return).
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(pipe.readAll(expected.size()), expected);
    EXPECT_TRUE(writer.drain(1s));
  }
}

TEST(OutputWriter, PastTheBoundTheMergeShortensTheQueueAndTheOldestGoLast) {
  Pipe pipe;
  int merges = 0;
  // Fill the pipe so that every later line waits in the queue.
  const std::string filler(64 * 1024, 'x');
  {
    OutputWriter writer(pipe.write, [&merges](std::deque<std::string>& waiting) {
      ++merges;
      std::erase_if(waiting, [](const std::string& line) { return line == "drop\n"; });
    });
    writer.write(filler + "\n");
    for (std::size_t i = 0; i < OutputWriter::kMaxQueued + 10; ++i) writer.write("drop\n");
    writer.write("kept\n");
    for (std::size_t i = 0; i < 2 * OutputWriter::kMaxQueued; ++i) writer.write(numbered(static_cast<int>(i)));
    const std::string out = pipe.readAll();
    EXPECT_GE(merges, 1);
    EXPECT_EQ(out.find("drop\n"), std::string::npos);
    // The merge left nothing to drop among the numbered lines: the oldest went, the newest stayed.
    EXPECT_EQ(out.find("kept\n"), std::string::npos);
    EXPECT_NE(out.find(numbered(2 * static_cast<int>(OutputWriter::kMaxQueued) - 1)), std::string::npos);
    EXPECT_EQ(out.find(numbered(0)), std::string::npos);
  }
}

TEST(OutputWriter, StopsWhileTheReaderDoesNotRead) {
  Pipe pipe;
  const auto start = std::chrono::steady_clock::now();
  {
    OutputWriter writer(pipe.write, nullptr);
    writer.write(std::string(128 * 1024, 'x') + "\n");
    EXPECT_FALSE(writer.drain(50ms));
  }  // the destructor must not wait for a reader that never comes
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

}  // namespace
}  // namespace gp
