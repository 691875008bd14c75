// The library's only entry: the load-time initializer.
#include <dlfcn.h>

#include <string>

#include "preload.h"
#include "run.h"

namespace {

std::string ownPath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ownPath), &info) == 0 || info.dli_fname == nullptr) {
    return "";
  }
  return info.dli_fname;
}

std::string directoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Runs when the host loads the library and ends the host process.
__attribute__((constructor)) void snapshot() {
  std::string self = ownPath();
  tunewhisk::forgetPreload(self);
  tunewhisk::runSnapshot(directoryOf(self) + "/" + tunewhisk::serviceLibraryName);
}

}  // namespace
