/*
 * Hands out GLib's shared session connection, blocking while it connects; an empty address counts
 * as unset, and failure gives null.
 */
#include "platform/dbus/session_bus.h"

#include <cstdlib>

namespace gp {

GDBusConnection* sessionBusOrNull() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) return nullptr;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) g_error_free(error);
  return bus;
}

}  // namespace gp
