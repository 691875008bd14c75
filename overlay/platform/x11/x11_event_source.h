#pragma once
#include <X11/Xlib.h>
#include <glib.h>

#include <functional>

namespace gp {

// Serves an X connection on a GLib main context: a source that polls the connection's fd and
// hands every queued event to `handle`. Events Xlib has already read into its queue count too
// (XPending before poll), so none waits for the next byte from the server.
class X11EventSource {
 public:
  X11EventSource(Display* display, std::function<void(XEvent&)> handle);
  ~X11EventSource();
  X11EventSource(const X11EventSource&) = delete;
  X11EventSource& operator=(const X11EventSource&) = delete;

 private:
  struct Source;
  static gboolean prepare(GSource* source, gint* timeout);
  static gboolean check(GSource* source);
  static gboolean dispatch(GSource* source, GSourceFunc, gpointer);

  Display* display_;
  std::function<void(XEvent&)> handle_;
  GSource* source_ = nullptr;
};

}  // namespace gp
