#include "platform/x11/x11_event_source.h"

namespace gp {

struct X11EventSource::Source {
  GSource base;
  X11EventSource* owner;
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
  g_source_add_unix_fd(source_, ConnectionNumber(display_), G_IO_IN);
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
  return XPending(reinterpret_cast<Source*>(source)->owner->display_) > 0;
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
