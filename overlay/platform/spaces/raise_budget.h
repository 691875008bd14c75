#pragma once
#include <chrono>
#include <cstddef>
#include <deque>

namespace gp::spaces {

// How many times the keeper may raise its windows within a stretch of time. A window that
// re-raises itself over the kept ones (a locker that insists on being on top, another keeper)
// would start an endless raise war; once the budget is spent the keeper gives up instead.
class RaiseBudget {
 public:
  using Clock = std::chrono::steady_clock;

  RaiseBudget(std::size_t raises, Clock::duration within) : raises_(raises), within_(within) {}

  // Counts one raise at `now`; answers false when it would be one too many for the stretch.
  bool spend(Clock::time_point now) {
    while (!recent_.empty() && now - recent_.front() >= within_) recent_.pop_front();
    if (recent_.size() >= raises_) return false;
    recent_.push_back(now);
    return true;
  }

  void reset() { recent_.clear(); }

 private:
  std::size_t raises_;
  Clock::duration within_;
  std::deque<Clock::time_point> recent_;  // at most `raises_` entries
};

}  // namespace gp::spaces
