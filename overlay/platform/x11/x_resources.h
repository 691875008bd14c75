#pragma once
#include <X11/Xlib.h>

namespace gp {

// The display's scale from the X resources the server holds now (the root window's
// RESOURCE_MANAGER, as xrdb sets it: Xft.dpi), with GDK_SCALE over it. Read afresh from the
// server, not from what the connection saw when it was opened, so that it follows xrdb.
double readDisplayScale(Display* display);

}  // namespace gp
