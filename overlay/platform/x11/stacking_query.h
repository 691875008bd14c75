#pragma once
#include <X11/Xlib.h>

namespace gp {

// True when no window that can cover `window` lies above it among the root's children: every
// mapped InputOutput window above it is another overlay kept on top (marked with `peerMark`).
// A window that is on top by this answer and yet fully obscured is hidden by something outside
// the stacking of the root's children (the Composite overlay window a locker draws in).
bool nothingShownAbove(Display* display, Window window, Atom peerMark);

}  // namespace gp
