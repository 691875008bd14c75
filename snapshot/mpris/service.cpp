// The now-playing service on MPRIS: the entry points that libtunewhisk.so
// looks up by name. Clients are the players on the session bus; a player
// and its path name the player's unique bus name ("owner").
#include <string>

#include "answer.h"
#include "bus.h"
#include "clients.h"
#include "info.h"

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

double secondsSince1970() { return static_cast<double>(g_get_real_time()) / G_USEC_PER_SEC; }

void onPlayerProperties(GObject* source, GAsyncResult* result, gpointer data) {
  auto* reply = static_cast<Reply*>(data);
  GVariant* properties = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (properties == nullptr) {
    (*reply)(Value());
  } else {
    GVariant* dictionary = g_variant_get_child_value(properties, 0);
    (*reply)(infoFromProperties(dictionary, secondsSince1970()));
    g_variant_unref(dictionary);
    g_variant_unref(properties);
  }
  delete reply;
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
  onQueue(queue, [&] {
    g_dbus_connection_call(bus, owner->c_str(), "/org/mpris/MediaPlayer2",
                           "org.freedesktop.DBus.Properties", "GetAll",
                           g_variant_new("(s)", "org.mpris.MediaPlayer2.Player"),
                           G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                           playerCallTimeoutMs, nullptr, onPlayerProperties,
                           new Reply{handler, userData});
  });
}

}  // extern "C"
