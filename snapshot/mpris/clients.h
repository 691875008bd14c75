// The MPRIS players on the session bus, one client per bus connection.
#pragma once

#include <glib.h>
#include <systemd/sd-bus.h>

#include <functional>

#include "tunewhisk/service.h"

namespace tunewhisk::mpris {

// When the parts of one listing are due, in g_get_monotonic_time()
// microseconds.
struct ListingDeadlines {
  gint64 clients;  // the bus daemon's answers and each player's identity
  gint64 info;     // each player's now-playing info, read ahead
};

// Calls `done` on the bus's main context with the list of client objects
// (the first clientLimit players by bus name, each under its first name;
// players past them are neither listed nor called), or
// with none when the bus cannot be asked. A player that has not told its
// identity by the clients deadline is left out. Each listed player's
// now-playing info is read at the same time and kept in prefetchStore()
// under the player's owner.
void listClients(sd_bus* bus, ListingDeadlines due, std::function<void(Value)> done);

}  // namespace tunewhisk::mpris
