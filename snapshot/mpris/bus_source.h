// Serving an sd-bus connection from a GLib main context: its socket and its
// timers wake the context, which then lets the connection process what came
// in, so that every reply callback runs on that context's thread.
#pragma once

#include <glib.h>
#include <systemd/sd-bus.h>

namespace tunewhisk::mpris {

// Attaches a source that serves `bus` on `queue` until the connection closes
// (after which every call still waiting has had its answer).
void serveOn(sd_bus* bus, GMainContext* queue);

}  // namespace tunewhisk::mpris
