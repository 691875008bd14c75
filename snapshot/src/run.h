// The snapshot run: bind the now-playing service, ask the first 32 clients
// for their players and now-playing information on the main context, and end
// the process with the JSON array of those that answered in time (status 0)
// or with status 1.
#pragma once

#include <string>

namespace tunewhisk {

// File name of the now-playing service library, next to libtunewhisk.so.
inline constexpr const char* serviceLibraryName = "libtunewhisk-nowplaying.so";

// Loads the service library at `servicePath`, then runs on the calling thread
// until the process ends. Never returns.
[[noreturn]] void runSnapshot(const std::string& servicePath);

}  // namespace tunewhisk
