// Reading one player's now-playing information from the bus.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

#include "tunewhisk/service.h"

namespace tunewhisk::mpris {

// Asks `busName` for its org.mpris.MediaPlayer2.Player properties and calls
// `done` with the now-playing info, stamped with the moment the answer came
// in, or with none when the player does not answer in time. `done` runs on
// the calling thread's default main context, exactly once.
void readPlayerInfo(GDBusConnection* bus, const std::string& busName,
                    std::function<void(Value)> done);

}  // namespace tunewhisk::mpris
