#pragma once

namespace gp {

struct Overlay;

// Takes the panel off the screen and closes the lock-screen space; safe at any time.
void hide(Overlay& overlay);

}  // namespace gp
