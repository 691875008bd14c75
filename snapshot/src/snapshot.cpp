// The library's only entry: the load-time initializer.
#include <dlfcn.h>
#include <glib.h>

#include <cstdlib>

#include <string>

#include "output.h"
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

// The absolute directory of `path`, links left as they are: the service
// library lies next to the name the host loaded us under.
std::string directoryOf(const std::string& path) {
  gchar* absolute = g_canonicalize_filename(path.c_str(), nullptr);
  gchar* directory = g_path_get_dirname(absolute);
  std::string result = directory;
  g_free(directory);
  g_free(absolute);
  return result;
}

// Runs when the host loads the library and ends the host process.
__attribute__((constructor)) void snapshot() {
  if (!tunewhisk::standardOutputIsOpen()) std::exit(1);
  std::string self = ownPath();
  if (self.empty()) std::exit(1);
  tunewhisk::forgetPreload(self);
  tunewhisk::runSnapshot(directoryOf(self) + "/" + tunewhisk::serviceLibraryName);
}

}  // namespace
