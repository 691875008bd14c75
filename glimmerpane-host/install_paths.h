#pragma once
#include <string>

namespace gp::host {

// The installed programs and libraries are found relative to this executable: glimmerpane beside
// it, libtunewhisk.so in the library folder of the same installation.
std::string executableDirectory();
std::string paneProgramPath();

// LD_PRELOAD for a snapshot: libtunewhisk.so, after the sanitizer runtime in sanitizer builds
// (an instrumented library loaded into an uninstrumented /bin/true needs it first).
std::string tunewhiskPreload();

}  // namespace gp::host
