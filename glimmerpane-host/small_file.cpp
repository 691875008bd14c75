#include "small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gp::host {

std::optional<std::string> readSmallFile(const std::string& path, std::size_t maxBytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> contents;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= maxBytes) {
    std::string data;
    char buffer[65536];
    ssize_t n = 0;
    // The file may grow while it is read; the limit holds all the same.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0 && data.size() + static_cast<std::size_t>(n) <= maxBytes) {
      data.append(buffer, static_cast<std::size_t>(n));
    }
    if (n == 0) contents = std::move(data);
  }
  ::close(fd);
  return contents;
}

}  // namespace gp::host
