#pragma once
#include <chrono>
#include <functional>
#include <thread>

namespace gp {

// Ends the program soon after SIGTERM or the end of input, whatever the main thread is busy with.
// A watcher thread of its own hears both: it asks the main thread to end (SIGTERM: ahead of any
// queued work) and, if the main thread has not ended the process within the grace time, ends it
// itself with status 0 and without writing anything more.
class PromptTermination {
 public:
  // Within the 0.5 s the host may wait, with room for the process to go.
  static constexpr std::chrono::milliseconds kGrace{400};

  // `requestOnMain` runs on the watcher thread and must only post the request to the main thread.
  explicit PromptTermination(std::function<void()> requestOnMain, std::chrono::milliseconds grace = kGrace);
  PromptTermination(const PromptTermination&) = delete;
  PromptTermination& operator=(const PromptTermination&) = delete;

  // Catches SIGTERM from now on (the signal no longer kills the process by itself) and starts
  // the watcher. Once per process.
  void start();
  // The end of input was seen (any thread): the grace time starts; the request itself goes to
  // the main thread through its ordinary queue, after the lines before it.
  void endOfInput();

 private:
  void watch();

  std::function<void()> requestOnMain_;
  std::chrono::milliseconds grace_;
  std::thread watcher_;
};

}  // namespace gp
