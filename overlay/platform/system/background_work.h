#pragma once
#include <functional>
#include <memory>

namespace gp {

// Heavy work (decoding and scaling an artwork) done away from the main thread. `work` runs on a
// worker and answers what is to be done with its result, which then runs on the main thread.
// Only the newest request waits: one that has not started when a newer one comes is dropped.
class BackgroundWork {
 public:
  using Work = std::function<std::function<void()>()>;
  virtual ~BackgroundWork() = default;
  virtual void submit(Work work) = 0;
};

// Does the work and its ending at once, on the caller's thread (unit tests, the render tool).
class InlineWork : public BackgroundWork {
 public:
  void submit(Work work) override {
    if (auto done = work()) done();
  }
};

// One worker thread fed from any thread; what it answers is handed to `postToMain`.
std::unique_ptr<BackgroundWork> makeWorkerThread(std::function<void(std::function<void()>)> postToMain);

}  // namespace gp
