// glimmerpane: shows the current lyric line in a small glass overlay above the lock screen.
// The host writes the overlay state to stdin, one JSON object per line; events go to stdout.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "core/emit.h"
#include "core/event_merging.h"
#include "core/hide.h"
#include "core/overlay.h"
#include "host/host_reader.h"
#include "host/intake.h"
#include "host/lock_handlers.h"
#include "host/preview.h"
#include "host/user_actions.h"
#include "host/window_server_events.h"
#include "platform/dbus/desktop_signals.h"
#include "platform/dbus/shell_extension_client.h"
#include "platform/system/executable_path.h"
#include "platform/system/headless_presenter.h"
#include "platform/system/prompt_termination.h"
#include "platform/system/standard_descriptors.h"
#include "platform/system/system_platform.h"
#include "platform/x11/x11_presenter.h"
#include "platform/x11/xscreensaver_lock.h"

int main() {
  using namespace gp;
  openClosedStandardDescriptors();
  SystemPlatform platform;
  platform.setOutputMerge(mergeWaitingEvents);
  // SIGTERM and the end of input end the program within half a second, whatever is queued.
  PromptTermination termination([&platform] { platform.postUrgent([&platform] { platform.requestTermination(); }); });
  termination.start();
  std::unique_ptr<Presenter> presenter = makeX11Presenter();
  if (!presenter) presenter = std::make_unique<HeadlessPresenter>();

  // Bounded: "ready" must come soon whatever the buses do. The notifications are confirmed
  // before "ready" and wait in the main loop until it runs.
  DesktopSignals desktop;
  ShellExtensionClient shell;
  // xscreensaver says nothing on the buses; its lock state is a property of the root window,
  // merged with the buses' announcements of the same lock.
  XScreensaverLock xscreensaver([&desktop](bool locked) { desktop.announce("xscreensaver", locked); });
  Overlay overlay(platform, *presenter, desktop.lockedAtStart() || xscreensaver.lockedAtStart(),
                  privateLibraryPath(kSpacesLibraryName), &shell);
  // Artwork is decoded and scaled on a worker; what it makes comes back through the main loop.
  overlay.background = makeWorkerThread([&platform](std::function<void()> done) { platform.post(std::move(done)); });
  connectUserActions(overlay);
  connectWindowServerEvents(overlay);
  desktop.deliverTo({
      .screenLocked = [&overlay] { onScreenLocked(overlay); },
      .screenUnlocked = [&overlay] { onScreenUnlocked(overlay); },
      .screensSlept = [&overlay] { onScreensSlept(overlay); },
      .screensWoke = [&overlay] { onScreensWoke(overlay); },
  });

  HostReader reader(
      STDIN_FILENO, [&platform](std::function<void()> work) { platform.post(std::move(work)); },
      [&overlay](nlohmann::json object) { applyState(overlay, std::move(object)); },
      [&platform] { platform.requestTermination(); }, [&termination] { termination.endOfInput(); });
  reader.start();

  emit(platform, {{"ready", true}, {"locked", overlay.locked}});
  platform.run();

  // Teardown after the termination request: nothing more is written, and the reader thread,
  // blocked on stdin, ends with the process.
  hide(overlay);
  endPreview(overlay);
  if (overlay.moveTimer) overlay.moveTimer->cancel();
  // Events sent before the end still reach a host that reads, within the grace time.
  platform.drainOutput(std::chrono::milliseconds(200));
  ::_exit(0);
}
