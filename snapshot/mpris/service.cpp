// The now-playing service on MPRIS: the entry points that libtunewhisk.so
// looks up by name. Clients are the players on the session bus; a player
// and its path name the player's unique bus name ("owner").
#include <string>

#include "answer.h"
#include "bus.h"
#include "clients.h"
#include "player_info.h"
#include "prefetch.h"

using tunewhisk::Dictionary;
using tunewhisk::Value;
using namespace tunewhisk::mpris;

namespace {

Value ownerOnly(const Value& object) {
  const std::string* owner = object["owner"].text();
  if (owner == nullptr || owner->empty()) return Value();
  return Value(Dictionary{{"owner", Value(*owner)}});
}

gint64 millisecondsFrom(gint64 start, guint milliseconds) { return start + static_cast<gint64>(milliseconds) * 1000; }

}  // namespace

extern "C" {

TW_EXPORT void MRMediaRemoteGetNowPlayingClients(GMainContext* queue, TwHandler handler, void* userData) {
  gint64 asked = g_get_monotonic_time();
  sd_bus* bus = openSessionBus(queue);
  if (bus == nullptr) {
    answerOn(queue, handler, userData, Value());
    return;
  }
  ListingDeadlines due{millisecondsFrom(asked, tunewhisk::budget::clientsDueMs),
                       millisecondsFrom(asked, tunewhisk::budget::totalMs)};
  listClients(bus, due, Reply{queue, handler, userData});
}

TW_EXPORT void MRMediaRemoteGetNowPlayingPlayerForClient(const Value* client, const void*, GMainContext* queue,
                                                         TwHandler handler, void* userData) {
  answerOn(queue, handler, userData, ownerOnly(*client));
}

TW_EXPORT void MRPlayerPathCreate(const Value*, const Value*, const Value* player, Value* path) {
  *path = ownerOnly(*player);
}

TW_EXPORT void MRMediaRemoteGetNowPlayingInfoForPlayer(const Value* playerPath, const void*, GMainContext* queue,
                                                       TwHandler handler, void* userData) {
  const std::string* owner = (*playerPath)["owner"].text();
  sd_bus* bus = sessionBus();
  if (owner == nullptr || bus == nullptr) {
    answerOn(queue, handler, userData, Value());
    return;
  }
  // Read ahead while the client list was built: no further round trip.
  if (auto prefetched = prefetchStore().take(*owner)) {
    prefetched->answer(queue, handler, userData);
    return;
  }
  gint64 deadline = millisecondsFrom(g_get_monotonic_time(), tunewhisk::budget::totalMs);
  readPlayerInfo(bus, *owner, deadline, Reply{queue, handler, userData});
}

}  // extern "C"
