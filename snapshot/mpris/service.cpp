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

// Runs `request` with `queue` as the thread's default context, so that
// GDBus delivers its replies there.
template <typename Request>
void onQueue(GMainContext* queue, Request request) {
  g_main_context_push_thread_default(queue);
  request();
  g_main_context_pop_thread_default(queue);
}

Value ownerOnly(const Value& object) {
  const std::string* owner = object["owner"].text();
  if (owner == nullptr || owner->empty()) return Value();
  return Value(Dictionary{{"owner", Value(*owner)}});
}

}  // namespace

extern "C" {

TW_EXPORT void MRMediaRemoteGetNowPlayingClients(GMainContext* queue, TwHandler handler,
                                                 void* userData) {
  onQueue(queue, [=] {
    withSessionBus([=](GDBusConnection* bus) {
      if (bus == nullptr) {
        answerOn(queue, handler, userData, Value());
        return;
      }
      onQueue(queue, [=] {
        listClients(bus, [=](Value clients) { Reply{handler, userData}(clients); });
      });
    });
  });
}

TW_EXPORT void MRMediaRemoteGetNowPlayingPlayerForClient(const Value* client, const void*,
                                                         GMainContext* queue, TwHandler handler,
                                                         void* userData) {
  answerOn(queue, handler, userData, ownerOnly(*client));
}

TW_EXPORT void MRPlayerPathCreate(const Value*, const Value*, const Value* player, Value* path) {
  *path = ownerOnly(*player);
}

TW_EXPORT void MRMediaRemoteGetNowPlayingInfoForPlayer(const Value* playerPath, const void*,
                                                       GMainContext* queue, TwHandler handler,
                                                       void* userData) {
  const std::string* owner = (*playerPath)["owner"].text();
  GDBusConnection* bus = sessionBus();
  if (owner == nullptr || bus == nullptr) {
    answerOn(queue, handler, userData, Value());
    return;
  }
  // Read ahead while the client list was built: no further round trip.
  if (auto prefetched = prefetchStore().take(*owner)) {
    prefetched->answer(queue, handler, userData);
    return;
  }
  onQueue(queue, [&] { readPlayerInfo(bus, *owner, Reply{handler, userData}); });
}

}  // extern "C"
