// MPRIS properties as the service's values.
#pragma once

#include <glib.h>

#include <cstdint>
#include <string_view>

#include "tunewhisk/service.h"

namespace tunewhisk::mpris {

inline constexpr std::string_view mprisPrefix = "org.mpris.MediaPlayer2.";

// The client object for the player that owns `busName` through the unique
// name `owner`, from its org.mpris.MediaPlayer2 properties (a{sv}, or null
// when they could not be read): bundleIdentifier = DesktopEntry, else the
// name after the MPRIS prefix; displayName = Identity when given;
// processIdentifier = `processId` of the connection's process, when known
// (not 0).
Value clientFromProperties(std::string_view busName, std::string_view owner, GVariant* properties,
                           std::uint32_t processId = 0);

// The now-playing info from org.mpris.MediaPlayer2.Player properties (a{sv})
// read at `nowSeconds` (seconds since 1970).
Value infoFromProperties(GVariant* properties, double nowSeconds);

}  // namespace tunewhisk::mpris
