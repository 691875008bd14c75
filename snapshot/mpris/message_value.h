// The values of a D-Bus message as GVariants, so that what players send is
// read by the same code whichever D-Bus library delivered it.
#pragma once

#include <glib.h>
#include <systemd/sd-bus.h>

#include <cstddef>

namespace tunewhisk::mpris {

// Most values (each element of every container counted) read from one
// message: a reply far beyond what a player's properties need is refused
// rather than copied piece by piece.
inline constexpr std::size_t maxValuesPerMessage = 65536;

// Reads the next complete value of `message` as a new GVariant (the caller
// owns it); null at the end of the message, for a value beyond
// maxValuesPerMessage, or one that cannot be read.
GVariant* readValue(sd_bus_message* message);

}  // namespace tunewhisk::mpris
