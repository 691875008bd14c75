/*
 * Builds absolute paths from the folder part of a symbolic link's target; the private library path
 * is the same lookup with the installation's relative folder put in front.
 */
#include "platform/system/executable_path.h"

#include <unistd.h>

#include <climits>

#include "gp/install_layout.h"

namespace gp {

std::string pathBesideExecutable(std::string_view relativePath, const char* selfLink) {
  char path[PATH_MAX];
  ssize_t n = ::readlink(selfLink, path, sizeof path - 1);
  // The length is tested first, because path stays uninitialized when readlink fails.
  if (n <= 0 || path[0] != '/') return {};
  std::string exe(path, static_cast<std::size_t>(n));
  // Keeps the last slash: "/opt/app/bin/glimmerpane" gives "/opt/app/bin/" before the append.
  return exe.substr(0, exe.rfind('/') + 1).append(relativePath);
}

std::string privateLibraryPath(std::string_view fileName, const char* selfLink) {
  std::string relative = GP_PRIVATE_LIBDIR_FROM_BINDIR;
  if (!relative.empty()) relative += '/';
  return pathBesideExecutable(relative.append(fileName), selfLink);
}

}  // namespace gp
