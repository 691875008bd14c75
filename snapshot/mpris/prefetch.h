// Now-playing information read ahead. While the client list is being built,
// each player is already asked for its info, so that the info request that
// follows the list finds the answer here, or on its way, instead of making
// one more round trip to the player.
#pragma once

#include <glib.h>
#include <systemd/sd-bus.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tunewhisk/service.h"

namespace tunewhisk::mpris {

// One player's info, asked for and maybe not answered yet.
class PrefetchedInfo {
 public:
  // Keeps the answer and passes it to every request waiting for it.
  void settle(const Value& info);
  // Answers handler on `queue` with the info: on the next turn of the queue
  // when it is here, else as soon as it arrives. Never runs handler inline.
  void answer(GMainContext* queue, TwHandler handler, void* userData);

 private:
  struct Waiter {
    GMainContext* queue;
    TwHandler handler;
    void* userData;
  };
  std::optional<Value> info_;
  std::vector<Waiter> waiters_;
};

// Starts reading the info of the player at `busName`. The read ends by itself
// (answer, or none by `deadline`), whether or not anyone keeps the result.
std::shared_ptr<PrefetchedInfo> prefetchInfo(sd_bus* bus, const std::string& busName, gint64 deadline);

// The prefetched info of each player, by the player's unique bus name, each
// given out once: later requests for the same player read afresh.
class PrefetchStore {
 public:
  // Replaces everything kept before.
  void keep(std::map<std::string, std::shared_ptr<PrefetchedInfo>> byOwner);
  // The info kept for `owner`, now no longer kept; null when there is none.
  std::shared_ptr<PrefetchedInfo> take(const std::string& owner);

 private:
  std::map<std::string, std::shared_ptr<PrefetchedInfo>> byOwner_;
};

// The store shared by the service's requests (main-context thread only).
PrefetchStore& prefetchStore();

}  // namespace tunewhisk::mpris
