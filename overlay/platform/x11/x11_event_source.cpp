#include "platform/x11/x11_event_source.h"

namespace gp {

struct X11EventSource::Source {
  GSource base;
  X11EventSource* owner;
  gpointer connection;  // the tag of the connection's descriptor among the source's
};

namespace {
GSourceFuncs sourceFuncs;
}  // namespace

X11EventSource::X11EventSource(Display* display, std::function<void(XEvent&)> handle)
    : display_(display), handle_(std::move(handle)) {
  sourceFuncs.prepare = &X11EventSource::prepare;
  sourceFuncs.check = &X11EventSource::check;
  sourceFuncs.dispatch = &X11EventSource::dispatch;
  source_ = g_source_new(&sourceFuncs, sizeof(Source));
  reinterpret_cast<Source*>(source_)->owner = this;
  reinterpret_cast<Source*>(source_)->connection = g_source_add_unix_fd(source_, ConnectionNumber(display_), G_IO_IN);
  g_source_attach(source_, nullptr);
}

X11EventSource::~X11EventSource() {
  g_source_destroy(source_);
  g_source_unref(source_);
}

gboolean X11EventSource::prepare(GSource* source, gint* timeout) {
  *timeout = -1;
  // XPending also flushes requests that are still buffered, before the loop sleeps.
  return XPending(reinterpret_cast<Source*>(source)->owner->display_) > 0;
}

gboolean X11EventSource::check(GSource* source) {
  // After the poll the connection is read only when it has something to read (or hung up);
  // otherwise only events Xlib queued already can wait. A read costs a system call per wake-up.
  auto* self = reinterpret_cast<Source*>(source);
  Display* display = self->owner->display_;
  if (g_source_query_unix_fd(source, self->connection) != 0) return XPending(display) > 0;
  return XQLength(display) > 0;
}

gboolean X11EventSource::dispatch(GSource* source, GSourceFunc, gpointer) {
  X11EventSource* self = reinterpret_cast<Source*>(source)->owner;
  while (XPending(self->display_) > 0) {
    XEvent event;
    XNextEvent(self->display_, &event);
    self->handle_(event);
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace gp
