#pragma once
#include <X11/Xlib.h>

namespace gp {

// A one-pixel window of the screen's own depth, kept right below the panel at its top-left
// corner pixel, that tells whether anything lies over the panel. The panel's 32-bit window is
// composited by the X server itself, and such a window always counts as unobscured; the sentinel
// is not, so its VisibilityNotify says when something covers that spot: a window above, or the
// Composite overlay window that a locker draws in. Without a compositing manager the panel is cut
// to its rounded outline, which leaves that pixel out (else the panel itself would cover the
// sentinel); with one, every window counts as unobscured and the sentinel says nothing. It draws
// nothing of its own, takes no input, and is marked like the panel so that other overlays take it
// for a peer.
class CoverSentinel {
 public:
  CoverSentinel(Display* display, int screen, Atom peerMark);
  ~CoverSentinel();
  CoverSentinel(const CoverSentinel&) = delete;
  CoverSentinel& operator=(const CoverSentinel&) = delete;

  Window window() const { return window_; }
  void moveTo(int x, int y);
  // Maps it, or keeps it, directly below `panel`.
  void showBelow(Window panel);
  void hide();
  // The connection is gone: nothing is sent on it any more.
  void forget() { window_ = 0; }

 private:
  Display* display_;
  Window window_ = 0;
  bool shown_ = false;
};

}  // namespace gp
