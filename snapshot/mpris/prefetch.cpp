/*
 * Joins a read started early with the requests that later want its result, whichever comes first.
 * An answer that has arrived is kept and served from memory; until then requests wait in a list
 * that settle() empties.
 */
#include "prefetch.h"

#include <utility>

#include "answer.h"
#include "player_info.h"

namespace tunewhisk::mpris {

void PrefetchedInfo::settle(const Value& info) {
  info_ = info;
  for (const Waiter& waiter : waiters_) {
    answerOn(waiter.queue, waiter.handler, waiter.userData, *info_);
  }
  waiters_.clear();
}

void PrefetchedInfo::answer(GMainContext* queue, TwHandler handler, void* userData) {
  // An empty Value is an answer too; only an unset optional means that none has come yet.
  if (info_) {
    answerOn(queue, handler, userData, *info_);
  } else {
    waiters_.push_back({queue, handler, userData});
  }
}

std::shared_ptr<PrefetchedInfo> prefetchInfo(sd_bus* bus, const std::string& busName, gint64 deadline) {
  auto info = std::make_shared<PrefetchedInfo>();
  // The read holds its own reference: it settles even after the store let go.
  readPlayerInfo(bus, busName, deadline, [info](const Value& answer) { info->settle(answer); });
  return info;
}

void PrefetchStore::keep(std::map<std::string, std::shared_ptr<PrefetchedInfo>> byOwner) {
  byOwner_ = std::move(byOwner);
}

std::shared_ptr<PrefetchedInfo> PrefetchStore::take(const std::string& owner) {
  auto found = byOwner_.find(owner);
  if (found == byOwner_.end()) return nullptr;
  // The pointer is moved out first because erasing the entry destroys it.
  std::shared_ptr<PrefetchedInfo> info = std::move(found->second);
  byOwner_.erase(found);
  return info;
}

PrefetchStore& prefetchStore() {
  static PrefetchStore store;
  return store;
}

}  // namespace tunewhisk::mpris
