#include "bus.h"

#include <cstring>

namespace tunewhisk::mpris {

namespace {

GDBusConnection* bus = nullptr;

bool wouldLaunchABus(const char* address) {
  return std::strstr(address, "autolaunch:") != nullptr ||
         std::strstr(address, "launchd:") != nullptr;
}

}  // namespace

GDBusConnection* sessionBus() { return bus; }

void withSessionBus(std::function<void(GDBusConnection*)> connected) {
  if (bus != nullptr) {
    connected(bus);
    return;
  }
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0' || wouldLaunchABus(address)) {
    connected(nullptr);
    return;
  }
  // A private connection rather than g_bus_get(): that one ends the process
  // when the bus goes away.
  g_dbus_connection_new_for_address(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* callback = static_cast<std::function<void(GDBusConnection*)>*>(data);
        bus = g_dbus_connection_new_for_address_finish(result, nullptr);
        (*callback)(bus);
        delete callback;
      },
      new std::function<void(GDBusConnection*)>(std::move(connected)));
}

}  // namespace tunewhisk::mpris
