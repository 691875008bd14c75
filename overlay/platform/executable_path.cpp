/*
 * Finds the program's folder by cutting the file name off the /proc/self/exe link.
 */
#include "executable_path.h"

#include <unistd.h>

#include <climits>

namespace gp {

std::string executableDirectory() {
  char path[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  // readlink writes no terminator, so n sets the length.
  std::string exe(path, static_cast<std::size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

}  // namespace gp
