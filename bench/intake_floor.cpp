// The floor under a karaoke step: what taking a state line in costs before anything is drawn.
// State lines are read from stdin by glimmerpane's own reader thread, checked and parsed as
// glimmerpane does, and handed to the main loop, which drops them. Driven by
// bench/live_window_cpu.py --floor with the same lines at the same rate, its CPU per line is
// the part of glimmerpane's that no change to drawing can take away.
#include <unistd.h>

#include <cstdio>

#include "host/host_reader.h"
#include "platform/system/system_platform.h"

int main() {
  gp::SystemPlatform platform;
  std::size_t accepted = 0;
  gp::HostReader reader(
      STDIN_FILENO, [&platform](std::function<void()> work) { platform.post(std::move(work)); },
      [&accepted](const nlohmann::json& object) { accepted += object.is_object() ? 1 : 0; },
      [&platform] { platform.requestTermination(); });
  reader.start();
  platform.run();
  std::printf("%zu lines accepted\n", accepted);
  std::fflush(stdout);
  ::_exit(0);  // the reader thread ends with the process, as glimmerpane's does
}
