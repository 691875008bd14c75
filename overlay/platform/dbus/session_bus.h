#pragma once
#include <gio/gio.h>

namespace gp {

// The session bus, or null when there is none. An unset DBUS_SESSION_BUS_ADDRESS means no bus:
// GLib would otherwise try to launch one. The caller owns the reference it gets.
GDBusConnection* sessionBusOrNull();

}  // namespace gp
