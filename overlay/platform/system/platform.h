#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace gp {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;
using Duration = std::chrono::nanoseconds;

// A time before every other: marks a time window that is not running.
inline constexpr TimePoint distantPast = TimePoint::min();

// A one-shot timer on the main thread; cancelling it (or dropping it) keeps it from firing.
class Timer {
 public:
  virtual ~Timer() = default;
  virtual void cancel() = 0;
};

// What the overlay's logic needs from the system besides its scene: the clock, one-shot timers
// on the main thread, the event output, the system sound and the termination request.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual TimePoint now() const = 0;
  virtual std::unique_ptr<Timer> startTimer(Duration delay, std::function<void()> action) = 0;
  // Writes bytes to the host and flushes them at once.
  virtual void writeOutput(std::string_view bytes) = 0;
  // Plays a named system sound if the system has it; otherwise does nothing.
  virtual void playSound(const std::string& name) = 0;
  // Ends the program from within its event loop, with status 0 and nothing written.
  virtual void requestTermination() = 0;
};

}  // namespace gp
