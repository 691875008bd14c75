#include "player_info.h"

#include "bus.h"
#include "info.h"
#include "tunewhisk/clock.h"

namespace tunewhisk::mpris {

namespace {

void onPlayerProperties(GObject* source, GAsyncResult* result, gpointer data) {
  auto* done = static_cast<std::function<void(Value)>*>(data);
  GVariant* properties = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (properties == nullptr) {
    (*done)(Value());
  } else {
    GVariant* dictionary = g_variant_get_child_value(properties, 0);
    (*done)(infoFromProperties(dictionary, secondsSince1970()));
    g_variant_unref(dictionary);
    g_variant_unref(properties);
  }
  delete done;
}

}  // namespace

void readPlayerInfo(GDBusConnection* bus, const std::string& busName,
                    std::function<void(Value)> done) {
  g_dbus_connection_call(bus, busName.c_str(), "/org/mpris/MediaPlayer2",
                         "org.freedesktop.DBus.Properties", "GetAll",
                         g_variant_new("(s)", "org.mpris.MediaPlayer2.Player"),
                         G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                         playerCallTimeoutMs, nullptr, onPlayerProperties,
                         new std::function<void(Value)>(std::move(done)));
}

}  // namespace tunewhisk::mpris
