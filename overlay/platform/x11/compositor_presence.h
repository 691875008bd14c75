#pragma once
#include <X11/Xlib.h>

namespace gp {

// Whether a compositing manager runs on a screen: one owns the selection _NET_WM_CM_S<screen>.
// Follows that selection's owner at run time through XFixes (a compositor started or stopped
// later) without asking the server on every pass. Without XFixes the answer stays what it was at
// start.
class CompositorPresence {
 public:
  CompositorPresence(Display* display, int screen);

  bool present() const { return present_; }
  // Takes an event of the connection; answers true when it changed the answer.
  bool handle(const XEvent& event);

 private:
  Display* display_;
  Atom selection_ = None;
  int eventBase_ = -1;  // XFixes' first event number; -1 without the extension
  bool present_ = false;
};

}  // namespace gp
