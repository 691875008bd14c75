// The MPRIS players on the session bus, one client per process connection.
#pragma once

#include <gio/gio.h>

#include <functional>

#include "tunewhisk/service.h"

namespace tunewhisk::mpris {

// Calls `done` on the calling thread's main context with the list of client
// objects (sorted by bus name; a player owning several names counts once,
// under its first name), or with none when the bus cannot be asked. Each
// player's now-playing info is read at the same time and kept in
// prefetchStore() under the player's owner.
void listClients(GDBusConnection* bus, std::function<void(Value)> done);

}  // namespace tunewhisk::mpris
