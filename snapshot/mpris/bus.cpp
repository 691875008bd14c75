#include "bus.h"

#include <cstring>

namespace tunewhisk::mpris {

namespace {

GDBusConnection* bus = nullptr;

bool wouldLaunchABus(const char* address) {
  return std::strstr(address, "autolaunch:") != nullptr ||
         std::strstr(address, "launchd:") != nullptr;
}

// Registers with the bus. A failed Hello makes the daemon close the
// connection, which fails every request sent after it.
void sayHello(GDBusConnection* connection) {
  g_dbus_connection_call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "Hello", nullptr, G_VARIANT_TYPE("(s)"),
                         G_DBUS_CALL_FLAGS_NONE, busCallTimeoutMs, nullptr,
                         [](GObject* source, GAsyncResult* result, gpointer) {
                           GVariant* name = g_dbus_connection_call_finish(
                               G_DBUS_CONNECTION(source), result, nullptr);
                           if (name != nullptr) g_variant_unref(name);
                         },
                         nullptr);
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
  // when the bus goes away. It says Hello to the bus itself instead of
  // leaving that to GDBus, which waits for the answer before the connection
  // can be used: the bus daemon takes messages in order, so the first
  // requests go out right behind Hello and the round trip is shared.
  g_dbus_connection_new_for_address(
      address, G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT, nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* callback = static_cast<std::function<void(GDBusConnection*)>*>(data);
        bus = g_dbus_connection_new_for_address_finish(result, nullptr);
        if (bus != nullptr) sayHello(bus);
        (*callback)(bus);
        delete callback;
      },
      new std::function<void(GDBusConnection*)>(std::move(connected)));
}

}  // namespace tunewhisk::mpris
