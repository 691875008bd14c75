/*
 * Builds the paths of the installed pieces from the target of the /proc/self/exe link, so they
 * follow the installation wherever it is put.
 */
#include "install_paths.h"

#include <unistd.h>

#include <climits>

#include "gp/install_layout.h"

namespace gp::host {

std::string executableDirectory() {
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string below is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0 || path[0] != '/') return {};
  std::string exe(path, static_cast<std::size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

std::string paneProgramPath() { return executableDirectory() + "/glimmerpane"; }

std::string tunewhiskPreload() {
  std::string library = executableDirectory() + "/" GP_PRIVATE_LIBDIR_FROM_BINDIR "/libtunewhisk.so";
#ifdef GP_SANITIZER_RUNTIME
  return std::string(GP_SANITIZER_RUNTIME) + ":" + library;
#else
  return library;
#endif
}

}  // namespace gp::host
