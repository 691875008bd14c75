#include "render/render_pass.h"

#include "core/emit.h"
#include "core/hide.h"
#include "core/json_read.h"
#include "core/overlay.h"
#include "render/content.h"
#include "render/placement.h"

namespace gp {

namespace {

constexpr const char* kSpaceUnavailable = "Native lock-screen space is unavailable on this macOS version.";

// In preview mode the panel can always be dragged; a locked one only when the host allows it
// with lockPosition false; otherwise clicks pass through.
bool ignoresMouse(const Overlay& overlay, bool previewing) {
  if (previewing) return false;
  if (overlay.locked) return boolOr(overlay.state, "lockPosition", true);
  return true;
}

void place(Overlay& overlay, Size size) {
  Rect screen = overlay.panel.mainScreenFrame().value_or(kFallbackScreen);
  double px = numberOf(overlay.state, "positionX").value_or(0.5);
  double py = numberOf(overlay.state, "positionY").value_or(0.15);
  // The panel stays where the user is dragging it.
  if (overlay.platform.now() < overlay.dragUntil) return;
  overlay.panel.setFrameOrigin(panelOrigin(screen, px, py, size));
}

// While locked, chooses how the panel reaches the lock screen: through the shell's extension when
// it is there, else in a lock-screen space of the window, unless the shell's own lock screen covers
// every window. Answers false (after reporting) when neither can show the panel.
bool ensureLockScreenSpace(Overlay& overlay) {
  if (!overlay.locked) {
    // The shell shows the panel only on its lock screen; the preview is the window's.
    overlay.route.routeToShell(false);
    return true;
  }
  if (overlay.space || overlay.route.routedToShell()) return true;
  const ShellLockScreen& shell = overlay.route.shell();
  if (shell.extensionPresent()) {
    overlay.route.routeToShell(true);
    return true;
  }
  if (!shell.coversWindows()) {
    overlay.space =
        LockScreenSpace::create(overlay.spacesLibraryPath, static_cast<std::int64_t>(overlay.panel.windowNumber()));
    if (overlay.space) return true;
  }
  giveUpLockScreenSpace(overlay);
  return false;
}

}  // namespace

void giveUpLockScreenSpace(Overlay& overlay) {
  if (overlay.spaceFailed) return;
  overlay.spaceFailed = true;
  hide(overlay);
  reportLockScreenUnreachable(overlay);
}

void reportLockScreenUnreachable(Overlay& overlay) {
  if (overlay.lockErrorSent) return;
  overlay.lockErrorSent = true;
  emit(overlay.platform, {{"error", kSpaceUnavailable}});
}

void render(Overlay& overlay) {
  const bool previewing = overlay.platform.now() < overlay.previewUntil;

  bool ignore = ignoresMouse(overlay, previewing);
  overlay.panel.setIgnoresMouseEvents(ignore);
  overlay.panel.setMovableByWindowBackground(!ignore);
  overlay.closeButton.setHidden(!(previewing && !overlay.locked));

  if (!overlay.locked && !previewing) return hide(overlay);
  if (!boolOr(overlay.state, "visible", false)) return hide(overlay);
  if (overlay.locked && overlay.spaceFailed) return;

  PassValues pass;
  pass.showTrack = boolOr(overlay.state, "showTrack", false);
  pass.line = stringOr(overlay.state, "line");
  std::string_view style = stringOr(overlay.state, "style");
  pass.vinyl = style == "vinyl";
  fillContent(overlay, pass);

  Size size = panelSize(pass.showTrack, pass.lineEmpty(), style == "wide");
  overlay.placing = true;
  overlay.panel.setContentSize(size);
  overlay.glass.setFrame({0, 0, size.width, size.height});
  layOutContent(overlay, pass, size);
  place(overlay, size);

  if (!ensureLockScreenSpace(overlay)) {
    overlay.placing = false;
    return;
  }
  overlay.panel.orderFrontRegardless();
  overlay.placing = false;
}

}  // namespace gp
