// The session bus connection shared by every request of the service.
#pragma once

#include <glib.h>
#include <systemd/sd-bus.h>

namespace tunewhisk::mpris {

// The session bus, connected on first use and served on `queue` (where its
// replies are then handled), or null when there is none. Never starts a bus:
// without DBUS_SESSION_BUS_ADDRESS, or with an address that would launch one,
// there is no bus. Returns at once: connecting, authenticating and saying
// Hello go on while the first calls wait behind them.
sd_bus* openSessionBus(GMainContext* queue);

// The connection made by openSessionBus, or null before or without one.
sd_bus* sessionBus();

}  // namespace tunewhisk::mpris
