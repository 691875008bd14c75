// A counter of requests in flight with one completion, run on the main
// context once every entered unit has left.
#pragma once

#include <glib.h>

#include <functional>

namespace tunewhisk {

class PendingGroup {
 public:
  explicit PendingGroup(GMainContext* queue) : queue_(queue) {}
  PendingGroup(const PendingGroup&) = delete;
  PendingGroup& operator=(const PendingGroup&) = delete;

  void enter() { ++pending_; }
  // Leaving more often than entering is ignored, so a service that answers
  // twice cannot run the completion early.
  void leave();
  // Attaches the completion; it is posted to the queue (never run inline) as
  // soon as no unit is pending, at once when none was entered.
  void notify(std::function<void()> completion);

 private:
  void postWhenDone();

  GMainContext* queue_;
  unsigned pending_ = 0;
  std::function<void()> completion_;
  bool posted_ = false;
};

}  // namespace tunewhisk
