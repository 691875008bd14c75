/*
 * Reacts to lock, unlock, sleep and wake by updating the overlay's flags, hiding it and then
 * emitting the lock state; sleep emits nothing, and wake only repeats a lock.
 */
#include "host/lock_handlers.h"

#include "core/emit.h"
#include "core/hide.h"
#include "core/json_read.h"
#include "core/overlay.h"
#include "host/preview.h"

namespace gp {

void onScreenLocked(Overlay& overlay) {
  overlay.locked = true;
  // Each lock clears both error flags, so a space failure can be reported anew.
  overlay.spaceFailed = false;
  overlay.lockErrorSent = false;
  endPreview(overlay);
  overlay.state["visible"] = false;
  hide(overlay);
  emit(overlay.platform, {{"locked", true}});
}

void onScreenUnlocked(Overlay& overlay) {
  // Must be read before `locked` is cleared, or the sound would never play.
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
