#pragma once
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/system/platform.h"

namespace gp {

// The real platform: the monotonic clock, one-shot timers, stdout, the desktop's event sound and
// the program's main thread, a GLib main loop on the default main context. Work posted from any
// thread runs on it in the order of posting; timers and signal handlers run on it too.
class SystemPlatform : public Platform {
 public:
  SystemPlatform();
  ~SystemPlatform() override;
  SystemPlatform(const SystemPlatform&) = delete;
  SystemPlatform& operator=(const SystemPlatform&) = delete;

  TimePoint now() const override;
  std::unique_ptr<Timer> startTimer(Duration delay, std::function<void()> action) override;
  void writeOutput(std::string_view bytes) override;
  void playSound(const std::string& name) override;
  void requestTermination() override;

  // Thread-safe.
  void post(std::function<void()> work);
  // Thread-safe: runs before any work posted with post() that has not started yet.
  void postUrgent(std::function<void()> work);
  // How the events waiting for a host that does not read are shortened (see OutputWriter).
  void setOutputMerge(std::function<void(std::deque<std::string>&)> merge);
  // Gives the events written so far up to `within` to reach the host, before the program ends.
  void drainOutput(std::chrono::milliseconds within);
  // Replaces the signal's default disposition: each delivery runs `handler` on the main thread.
  void onSignal(int signum, std::function<void()> handler);
  // Serves the loop until termination is requested.
  void run();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gp
