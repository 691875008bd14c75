#pragma once

namespace gp {

struct Overlay;

// Turns the current state into what the panel shows and where: mouse handling, the close
// button, the visibility gate, content, size, position, the lock-screen space and ordering front.
void render(Overlay& overlay);

// The lock-screen space cannot hold the panel during this lock (it could not be made, or the
// window server took the panel away): the panel is hidden, the space given back, the host told
// once, and no space is tried again until the next lock.
void giveUpLockScreenSpace(Overlay& overlay);

// Tells the host that the overlay does not reach the lock screen: the error event, at most once
// per lock, whether the space failed or the shown panel is hidden under the lock screen.
void reportLockScreenUnreachable(Overlay& overlay);

}  // namespace gp
