/*
 * Tracks whether a compositing manager owns the screen's selection, _NET_WM_CM_S0 for screen 0.
 * The constructor takes the first reading, and handle() updates it from XFixes events, returning
 * true only on a change.
 */
#include "platform/x11/compositor_presence.h"

#include <X11/extensions/Xfixes.h>

#include <string>

namespace gp {

CompositorPresence::CompositorPresence(Display* display, int screen) : display_(display) {
  std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  selection_ = XInternAtom(display_, name.c_str(), False);
  int errorBase = 0;
  if (XFixesQueryExtension(display_, &eventBase_, &errorBase)) {
    int major = 1;
    int minor = 0;
    XFixesQueryVersion(display_, &major, &minor);
    XFixesSelectSelectionInput(display_, RootWindow(display_, screen), selection_,
                               XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
  } else {
    // Makes handle() refuse every event, so present_ keeps its first reading.
    eventBase_ = -1;
  }
  // Read after subscribing, so an owner change in between still brings an event.
  present_ = XGetSelectionOwner(display_, selection_) != None;
}

bool CompositorPresence::handle(const XEvent& event) {
  if (eventBase_ < 0 || event.type != eventBase_ + XFixesSelectionNotify) return false;
  const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
  if (notify.selection != selection_) return false;
  // Window-destroy and client-close notices mean no owner, whatever their owner field holds.
  bool now = notify.subtype == XFixesSetSelectionOwnerNotify && notify.owner != None;
  if (now == present_) return false;
  present_ = now;
  return true;
}

}  // namespace gp
