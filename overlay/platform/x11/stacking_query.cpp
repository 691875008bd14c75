/*
 * Walks the root's children from the top down to the given window, stopping at the first that
 * could cover it.
 */
#include "platform/x11/stacking_query.h"

namespace gp {

namespace {

bool covers(Display* display, Window window, Atom peerMark) {
  XWindowAttributes attributes;
  // A window can be destroyed after the tree was read; it then covers nothing.
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  if (attributes.map_state != IsViewable || attributes.c_class == InputOnly) return false;
  if (peerMark == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // Asks for zero bytes, since only the type matters: it comes back None when the window lacks the
  // mark.
  XGetWindowProperty(display, window, peerMark, 0, 0, False, AnyPropertyType, &type, &format, &items, &remaining,
                     &data);
  if (data) XFree(data);
  return type == None;
}

}  // namespace

bool nothingShownAbove(Display* display, Window window, Atom peerMark) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // A failed query answers false, the same as a covered window.
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
  bool clear = true;
  // Bottom first: walk down from the top until the window itself.
  for (unsigned i = count; i-- > 0 && children[i] != window;) {
    if (covers(display, children[i], peerMark)) {
      clear = false;
      break;
    }
  }
  if (children) XFree(children);
  return clear;
}

}  // namespace gp
