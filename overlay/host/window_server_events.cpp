/*
 * Connects panel and shell callbacks to handlers that give up the lock-screen space, report it
 * unreachable or render again. The callbacks hold the overlay by reference, so it must outlive
 * them.
 */
#include "host/window_server_events.h"

#include "core/overlay.h"
#include "render/render_pass.h"

namespace gp {

void connectWindowServerEvents(Overlay& overlay) {
  overlay.panel.didLeaveScreen = [&overlay] { onPanelLeftScreen(overlay); };
  overlay.panel.windowReplaced = [&overlay] { onPanelWindowReplaced(overlay); };
  overlay.route.shell().extensionLeft = [&overlay] { onShellExtensionLeft(overlay); };
  overlay.panel.didHide = [&overlay] { onPanelHidden(overlay); };
  overlay.panel.screenChanged = [&overlay] { render(overlay); };
}

void onPanelLeftScreen(Overlay& overlay) {
  if (overlay.locked && overlay.space) giveUpLockScreenSpace(overlay);
}

void onShellExtensionLeft(Overlay& overlay) {
  if (!overlay.locked || !overlay.route.routedToShell()) return;
  overlay.shellGrace = overlay.platform.startTimer(kShellExtensionGrace, [&overlay] {
    overlay.shellGrace.reset();
    // All conditions are tested again, because an unlock, a change of route or the extension's
    // return may have come during the grace.
    if (overlay.locked && overlay.route.routedToShell() && !overlay.route.shell().extensionPresent())
      giveUpLockScreenSpace(overlay);
  });
}

void onPanelHidden(Overlay& overlay) {
  if (overlay.locked && overlay.space) reportLockScreenUnreachable(overlay);
}

void onPanelWindowReplaced(Overlay& overlay) {
  // The old space is closed and cleared first, so that the render creates a new one.
  if (overlay.space) {
    overlay.space->close();
    overlay.space.reset();
  }
  render(overlay);
}

}  // namespace gp
