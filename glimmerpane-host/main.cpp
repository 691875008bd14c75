// glimmerpane-host: shows the lyric line of whatever is playing on the lock screen. It asks
// tunewhisk what plays, reads the track's LRC lyrics and drives glimmerpane with state lines.
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string_view>

#include <glib-unix.h>
#include <glib.h>

#include "config/config.h"
#include "explain.h"
#include "gp/version.h"
#include "host.h"
#include "install_paths.h"
#include "preview_bus.h"

namespace {

constexpr const char* kUsage =
    "usage: glimmerpane-host [--print] [--online-lyrics] [--explain] | --preview | --offset MS | --version | --help\n"
    "  (no option)  follow the playing track and show its lyrics on the lock screen\n"
    "  --print      write the state lines to stdout instead of starting glimmerpane\n"
    "  --online-lyrics  ask the lyrics server about tracks without lyrics, this time\n"
    "               (\"onlineLyrics\": true in the configuration turns it on for good)\n"
    "  --preview    ask the running host to show the overlay on the desktop, to drag it into place\n"
    "  --explain    say where the playing track's lyrics were looked for, and why each place was not used\n"
    "  --offset MS  shift the playing track's lyrics (+200: 200 ms earlier, -150: later); remembered\n"
    "  --version    print the version and end\n"
    "  -h, --help   show this help\n"
    "Debug messages (why a track has no lyrics, glimmerpane's errors and restarts):\n"
    "  G_MESSAGES_DEBUG=glimmerpane-host\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace gp::host;
  bool print = false;
  bool onlineLyrics = false;
  bool explainOnly = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--preview") return requestPreview();
    if (arg == "--offset") return requestNudge(i + 1 < argc ? argv[i + 1] : nullptr);
    if (arg == "--version") {
      std::puts("glimmerpane-host " GP_VERSION);
      return 0;
    }
    if (arg == "--print") {
      print = true;
    } else if (arg == "--online-lyrics") {
      onlineLyrics = true;
    } else if (arg == "--explain") {
      explainOnly = true;
    } else {
      bool help = arg == "--help" || arg == "-h";
      std::fputs(kUsage, help ? stdout : stderr);
      return help ? 0 : 2;
    }
  }
  if (explainOnly) return explain(tunewhiskPreload(), configPath(), g_get_home_dir(), onlineLyrics);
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
  HostOptions options{print, paneProgramPath(), tunewhiskPreload(), configPath(), g_get_home_dir(), onlineLyrics};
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
    preview = std::make_unique<PreviewService>([&host] { host.showPreview(); },
                                               [&host](int deltaMs) { return host.nudge(deltaMs); }, anotherHost);
  }
  host.start();
  g_main_loop_run(loop);

  preview.reset();
  g_source_remove(term);
  g_source_remove(interrupt);
  g_main_loop_unref(loop);
  return status;
}
