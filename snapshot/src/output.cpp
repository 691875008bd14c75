#include "output.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace tunewhisk {

void writeAndExit(const std::vector<PlayerRecord>& records) {
  std::optional<std::string> json = serialise(records);
  if (!json) std::exit(1);
  // A reader that has gone fails the write instead of killing the process
  // with a signal, so that the status tells what happened.
  std::signal(SIGPIPE, SIG_IGN);
  std::size_t written = std::fwrite(json->data(), 1, json->size(), stdout);
  bool delivered = written == json->size() && std::fflush(stdout) == 0 && !std::ferror(stdout);
  std::exit(delivered ? 0 : 1);
}

bool standardOutputIsOpen() { return fcntl(STDOUT_FILENO, F_GETFD) != -1; }

}  // namespace tunewhisk
