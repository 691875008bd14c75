/*
 * leave and notify end in the same check, so whichever comes last posts the completion.
 */
#include "pending_group.h"

#include <utility>

#include "tunewhisk/main_queue.h"

namespace tunewhisk {

void PendingGroup::leave() {
  if (pending_ == 0) return;
  --pending_;
  postWhenDone();
}

void PendingGroup::notify(std::function<void()> completion) {
  completion_ = std::move(completion);
  postWhenDone();
}

void PendingGroup::postWhenDone() {
  if (pending_ != 0 || !completion_ || posted_) return;
  posted_ = true;
  // The callback holds this, so the group must outlive it.
  post(queue_, [this] { completion_(); });
}

}  // namespace tunewhisk
