#pragma once

namespace gp {

struct Overlay;

// The desktop's lock, unlock, display-sleep and display-wake notifications. They keep `locked`
// current, end preview mode, take the overlay down and tell the host; they never render.
void onScreenLocked(Overlay& overlay);
void onScreenUnlocked(Overlay& overlay);
void onScreensSlept(Overlay& overlay);
void onScreensWoke(Overlay& overlay);

}  // namespace gp
