#pragma once
#include <string>

namespace gp::host {

// The installed programs and libraries are found relative to this executable: glimmerpane beside
// it, libtunewhisk.so in the installation's private library folder. Empty when the executable's
// own path cannot be read: there is then nothing to trust, the current folder least of all.
std::string executableDirectory();
std::string paneProgramPath();

// LD_PRELOAD for a snapshot: libtunewhisk.so, after the sanitizer runtime in sanitizer builds
// (an instrumented library loaded into an uninstrumented /bin/true needs it first).
std::string tunewhiskPreload();

}  // namespace gp::host
