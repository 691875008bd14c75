/*
 * Owns a 1x1 override-redirect window and places, stacks, maps and unmaps it on request.
 * Construction leaves it unmapped; shown_ keeps map and unmap requests from being repeated.
 * Nothing here flushes the connection, which is left to the caller.
 */
#include "platform/x11/cover_sentinel.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#include <unistd.h>

namespace gp {

CoverSentinel::CoverSentinel(Display* display, int screen, Atom peerMark) : display_(display) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.event_mask = VisibilityChangeMask;
  window_ = XCreateWindow(display_, RootWindow(display_, screen), 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
  XStoreName(display_, window_, "glimmerpane sentinel");
  // Clicks go through it, to whatever lies below.
  XShapeCombineRectangles(display_, window_, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
  // Xlib reads format 32 data as C longs, even where a long has 64 bits, so the pid is widened
  // first.
  unsigned long pid = static_cast<unsigned long>(::getpid());
  XChangeProperty(display_, window_, peerMark, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&pid),
                  1);
}

CoverSentinel::~CoverSentinel() {
  if (window_) XDestroyWindow(display_, window_);
}

void CoverSentinel::moveTo(int x, int y) {
  if (window_) XMoveWindow(display_, window_, x, y);
}

void CoverSentinel::showBelow(Window panel) {
  if (!window_) return;
  XWindowChanges changes{};
  changes.sibling = panel;
  changes.stack_mode = Below;
  // Stacked before it is mapped, since a new window starts on top and would otherwise appear over
  // the panel.
  XConfigureWindow(display_, window_, CWSibling | CWStackMode, &changes);
  if (!shown_) XMapWindow(display_, window_);
  shown_ = true;
}

void CoverSentinel::hide() {
  if (window_ && shown_) XUnmapWindow(display_, window_);
  shown_ = false;
}

}  // namespace gp
