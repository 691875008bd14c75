#include "platform/system/executable_path.h"

#include <unistd.h>

#include <climits>

namespace gp {

std::string pathBesideExecutable(std::string_view fileName, const char* selfLink) {
  char path[PATH_MAX];
  ssize_t n = ::readlink(selfLink, path, sizeof path - 1);
  if (n <= 0 || path[0] != '/') return {};
  std::string exe(path, static_cast<std::size_t>(n));
  return exe.substr(0, exe.rfind('/') + 1).append(fileName);
}

}  // namespace gp
