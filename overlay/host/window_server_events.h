#pragma once
#include <chrono>

namespace gp {

struct Overlay;

// Hands what the window server does to the panel to its handlers: taking it off the screen
// unasked, hiding it under something drawn above every window, giving it a new window after the
// display came back, and changing the display's scale (the panel is rendered again at the new
// one). Done once, right after the overlay is made.
void connectWindowServerEvents(Overlay& overlay);

// While locked and held by the lock-screen space, the panel taken away means the space lost
// (something keeps its own window above it): the space counts as failed for this lock.
void onPanelLeftScreen(Overlay& overlay);
// How long the shell's extension may be away while it shows the panel: the shell disables and
// enables extensions around a lock, and the extension gets the frame again when it comes back.
inline constexpr std::chrono::milliseconds kShellExtensionGrace{500};

// While locked and shown by the shell's extension, the extension gone for longer than the grace
// means nothing shows the panel: the same failure as a lost space, reported once for this lock.
void onShellExtensionLeft(Overlay& overlay);
// While locked and held by the lock-screen space, the panel on top and yet unseen (the locker
// draws above every window): the host hears of it once per lock; the panel stays, and is seen
// again as soon as nothing covers it.
void onPanelHidden(Overlay& overlay);
// The space held the old window; the render makes one for the new window.
void onPanelWindowReplaced(Overlay& overlay);

}  // namespace gp
