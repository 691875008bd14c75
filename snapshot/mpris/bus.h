// The session bus connection shared by every request of the service.
#pragma once

#include <gio/gio.h>

#include <functional>

namespace tunewhisk::mpris {

// Time allowed for a call to the bus daemon and for a call to a player: well
// inside the snapshot's 2 s, so that a frozen player counts as silent and the
// others still come out.
inline constexpr int busCallTimeoutMs = 400;
inline constexpr int playerCallTimeoutMs = 600;

// Calls `connected` with the session bus, or with null when there is none.
// Never starts a bus: without DBUS_SESSION_BUS_ADDRESS, or with an address
// that would launch one, there is no bus. Must be called on the thread that
// runs the caller's main context, which is where `connected` runs. The
// connection's Hello may still be on its way then; requests made on it go
// out behind it.
void withSessionBus(std::function<void(GDBusConnection*)> connected);

// The connection made by withSessionBus, or null before or without one.
GDBusConnection* sessionBus();

}  // namespace tunewhisk::mpris
