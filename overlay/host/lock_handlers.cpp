#include "host/lock_handlers.h"

#include "host/emit.h"
#include "host/overlay.h"
#include "host/preview.h"
#include "platform/json_read.h"

namespace gp {

void hide(Overlay& overlay) {
  overlay.panel.orderOut();
  if (overlay.space) {
    overlay.space->close();
    overlay.space.reset();
  }
}

void onScreenLocked(Overlay& overlay) {
  overlay.locked = true;
  overlay.spaceFailed = false;
  endPreview(overlay);
  overlay.state["visible"] = false;
  hide(overlay);
  emit(overlay.platform, {{"locked", true}});
}

void onScreenUnlocked(Overlay& overlay) {
  bool playSound = overlay.locked && boolOr(overlay.state, "soundOnUnlock", false);
  overlay.locked = false;
  // The preview timer keeps running: when it fires it renders, which keeps the overlay hidden.
  overlay.previewUntil = distantPast;
  hide(overlay);
  if (playSound) overlay.platform.playSound("Tink");
  emit(overlay.platform, {{"locked", false}});
}

void onScreensSlept(Overlay& overlay) { hide(overlay); }

void onScreensWoke(Overlay& overlay) {
  if (overlay.locked) emit(overlay.platform, {{"locked", true}});
}

}  // namespace gp
