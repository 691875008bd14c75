// glimmerpane-host: shows the lyric line of whatever is playing on the lock screen. It asks
// tunewhisk what plays, reads the track's LRC lyrics and drives glimmerpane with state lines.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include <glib-unix.h>
#include <glib.h>

#include "config/config.h"
#include "gp/version.h"
#include "host.h"
#include "install_paths.h"
#include "preview_bus.h"

namespace {

constexpr const char* kUsage =
    "usage: glimmerpane-host [--print | --preview | --version]\n"
    "  (no option)  follow the playing track and show its lyrics on the lock screen\n"
    "  --print      write the state lines to stdout instead of starting glimmerpane\n"
    "  --preview    ask the running host to show the overlay on the desktop, to drag it into place\n"
    "  --version    print the version and end\n"
    "Debug messages: G_MESSAGES_DEBUG=glimmerpane-host\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace gp::host;
  bool print = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--preview") == 0) return requestPreview();
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("glimmerpane-host " GP_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--print") == 0) {
      print = true;
    } else {
      std::fputs(kUsage, std::strcmp(argv[i], "--help") == 0 ? stdout : stderr);
      return std::strcmp(argv[i], "--help") == 0 ? 0 : 2;
    }
  }
  if (executableDirectory().empty()) {
    std::fprintf(stderr, "glimmerpane-host: cannot read the path of this program, so glimmerpane is not found\n");
    return 1;
  }
  // Debug messages (G_MESSAGES_DEBUG=glimmerpane-host) go to stderr: stdout carries --print's lines.
  g_log_writer_default_set_use_stderr(TRUE);
  // A reader that went away shows up as a failed write, not as a signal.
  ::signal(SIGPIPE, SIG_IGN);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  int status = 0;
  HostOptions options{print, paneProgramPath(), tunewhiskPreload(), configPath(), g_get_home_dir()};
  Host host(options, [loop] { g_main_loop_quit(loop); });

  auto stop = [](gpointer data) -> gboolean {
    static_cast<Host*>(data)->shutdown();
    return G_SOURCE_CONTINUE;
  };
  guint term = g_unix_signal_add(SIGTERM, stop, &host);
  guint interrupt = g_unix_signal_add(SIGINT, stop, &host);

  std::unique_ptr<PreviewService> preview;
  if (!print && !sessionBusKnown()) {
    std::fprintf(stderr, "glimmerpane-host: no session bus; --preview will not reach this host\n");
  } else if (!print) {
    auto anotherHost = [&host, &status] {
      std::fprintf(stderr, "glimmerpane-host: another glimmerpane-host is running\n");
      status = 1;
      host.shutdown();
    };
    preview = std::make_unique<PreviewService>([&host] { host.showPreview(); }, anotherHost);
  }
  host.start();
  g_main_loop_run(loop);

  preview.reset();
  g_source_remove(term);
  g_source_remove(interrupt);
  g_main_loop_unref(loop);
  return status;
}
