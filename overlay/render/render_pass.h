#pragma once

namespace gp {

struct Overlay;

// Turns the current state into what the panel shows and where: mouse handling, the close
// button, the visibility gate, content, size, position, the lock-screen space and ordering front.
void render(Overlay& overlay);

}  // namespace gp
