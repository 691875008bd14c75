#pragma once
#include <gio/gio.h>

namespace gp {

// A private connection of our own to a message bus, or null when it cannot be reached. The
// session bus counts as absent when DBUS_SESSION_BUS_ADDRESS is unset: GLib would otherwise try to
// launch one. The connection does not end the process when the bus goes away.
GDBusConnection* openBus(GBusType type);

// Closes the connection without waiting and drops the reference.
void closeBus(GDBusConnection* bus);

}  // namespace gp
