#include "pending_group.h"

#include <utility>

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
  GSource* idle = g_idle_source_new();
  g_source_set_priority(idle, G_PRIORITY_DEFAULT);
  g_source_set_callback(
      idle,
      [](gpointer self) -> gboolean {
        static_cast<PendingGroup*>(self)->completion_();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_source_attach(idle, queue_);
  g_source_unref(idle);
}

}  // namespace tunewhisk
