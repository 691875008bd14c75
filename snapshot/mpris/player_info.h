// Reading one player's now-playing information from the bus.
#pragma once

#include <glib.h>
#include <systemd/sd-bus.h>

#include <functional>
#include <string>

#include "tunewhisk/service.h"

namespace tunewhisk::mpris {

// Asks the player at `busName` for its org.mpris.MediaPlayer2.Player
// properties and calls `done` with the now-playing info, stamped with the
// moment the answer came in, or with none when the player refuses or has
// not answered by `deadline` (g_get_monotonic_time() microseconds). `done`
// runs once: on the bus's main context, or at once when the call cannot be
// sent.
void readPlayerInfo(sd_bus* bus, const std::string& busName, gint64 deadline, std::function<void(Value)> done);

// The a{sv} of a properties reply as a GVariant (the caller owns it), or
// null when the reply carries something else.
GVariant* propertiesOf(sd_bus_message* reply);

}  // namespace tunewhisk::mpris
