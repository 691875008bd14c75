#pragma once

namespace gp {

struct Overlay;

// Hands what the window server does to the panel to its handlers: taking it off the screen
// unasked, and giving it a new window after the display came back. Done once, right after the
// overlay is made.
void connectWindowServerEvents(Overlay& overlay);

// While locked and held by the lock-screen space, the panel taken away means the space lost
// (something keeps its own window above it): the space counts as failed for this lock.
void onPanelLeftScreen(Overlay& overlay);
// The space held the old window; the render makes one for the new window.
void onPanelWindowReplaced(Overlay& overlay);

}  // namespace gp
