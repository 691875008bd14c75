// The one worker behind BackgroundWork: a thread with a single waiting slot, so that a newer
// request replaces one that has not started and at most two pieces of work (one running, one
// waiting) hold memory at a time.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/system/background_work.h"

namespace gp {

namespace {

class WorkerThread : public BackgroundWork {
 public:
  explicit WorkerThread(std::function<void(std::function<void()>)> postToMain) : post_(std::move(postToMain)) {}
  ~WorkerThread() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      waiting_.reset();
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void submit(Work work) override {
    {
      std::lock_guard lock(mutex_);
      waiting_ = std::move(work);  // the newest wins; an older one that did not start is dropped
      if (!thread_.joinable()) thread_ = std::thread([this] { serve(); });
    }
    wake_.notify_one();
  }

 private:
  void serve() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [this] { return stopping_ || waiting_; });
      if (stopping_) return;
      Work work = std::move(*waiting_);
      waiting_.reset();
      lock.unlock();
      auto done = work();
      work = nullptr;  // its inputs go before the next piece starts
      if (done) post_(std::move(done));
      lock.lock();
    }
  }

  std::function<void(std::function<void()>)> post_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Work> waiting_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<BackgroundWork> makeWorkerThread(std::function<void(std::function<void()>)> postToMain) {
  return std::make_unique<WorkerThread>(std::move(postToMain));
}

}  // namespace gp
