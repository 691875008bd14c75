/*
 * Follows a root window property over a private X connection and calls back when the lock state
 * read from it changes. connect() opens the display, reads the state and attaches the event
 * source, whose events go to handle(). When the connection breaks, Xlib calls connectionLost(),
 * which sets a flag and queues dropLostConnection(); that closes the display and starts the timer
 * behind tryReconnect(). The GLib sources hold a bare pointer to Impl, so their ids are kept and
 * the destructor removes them.
 */
#include "platform/x11/xscreensaver_lock.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/x11/x11_event_source.h"

namespace gp {

namespace {

using namespace std::chrono_literals;
constexpr auto kFirstReconnectDelay = 250ms;
// The waits double up to this limit: 250, 500, 1000, 2000, 4000 and then 8000 ms each time.
constexpr auto kLongestReconnectDelay = 8s;

// Xlib reports a lost connection here before the exit handler runs; nothing is worth saying.
int ignoreLostConnection(Display*) { return 0; }

}  // namespace

struct XScreensaverLock::Impl {
  bool connect();
  void disconnect();
  bool readLocked();
  void handle(const XEvent& event);
  void scheduleReconnect();
  static void connectionLost(Display*, void* self);
  static gboolean dropLostConnection(gpointer self);
  static gboolean tryReconnect(gpointer self);

  std::function<void(bool)> changed_;
  Display* display_ = nullptr;
  Atom status_ = None;
  Atom lock_ = None;
  // Last known state; it outlives a lost connection, so that the state on a new server can be
  // compared with it.
  bool locked_ = false;
  bool lockedAtStart_ = false;
  // Can turn true inside any Xlib call on this display, so handle() tests it again after reading.
  bool lost_ = false;
  guint lossSource_ = 0;
  guint reconnectSource_ = 0;
  std::chrono::milliseconds reconnectDelay_ = kFirstReconnectDelay;
  std::optional<X11EventSource> events_;
};

// Without a display at start there is none to follow, as for the panel; a server lost later is
// looked for again.
XScreensaverLock::XScreensaverLock(std::function<void(bool locked)> changed) : impl_(std::make_unique<Impl>()) {
  impl_->changed_ = std::move(changed);
  if (impl_->connect()) impl_->lockedAtStart_ = impl_->locked_;
}

XScreensaverLock::~XScreensaverLock() {
  if (impl_->reconnectSource_) g_source_remove(impl_->reconnectSource_);
  if (impl_->lossSource_) g_source_remove(impl_->lossSource_);
  impl_->disconnect();
}

bool XScreensaverLock::lockedAtStart() const { return impl_->lockedAtStart_; }

bool XScreensaverLock::Impl::connect() {
  display_ = XOpenDisplay(nullptr);
  if (!display_) return false;
  XSetIOErrorHandler(ignoreLostConnection);
  lost_ = false;
  // Xlib's default exit handler ends the process; this one returns, so the program outlives the X
  // server.
  XSetIOErrorExitHandler(display_, &XScreensaverLock::Impl::connectionLost, this);
  status_ = XInternAtom(display_, "_SCREENSAVER_STATUS", False);
  lock_ = XInternAtom(display_, "LOCK", False);
  // Changes are selected before the first read: one that falls between the two still arrives as an
  // event.
  XSelectInput(display_, DefaultRootWindow(display_), PropertyChangeMask);
  locked_ = readLocked();
  events_.emplace(display_, [this](XEvent& event) { handle(event); });
  return true;
}

void XScreensaverLock::Impl::disconnect() {
  if (!display_) return;
  events_.reset();
  XCloseDisplay(display_);
  display_ = nullptr;
}

// The property's first word is the atom LOCK while the screen is locked (BLANK while it is only
// blanked, 0 otherwise); without the property xscreensaver is not running.
bool XScreensaverLock::Impl::readLocked() {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  bool locked = false;
  if (XGetWindowProperty(display_, DefaultRootWindow(display_), status_, 0, 1, False, XA_INTEGER, &type, &format,
                         &items, &remaining, &data) == Success &&
      data && type == XA_INTEGER && format == 32 && items >= 1) {
    // Xlib hands over format 32 items as longs, even where a long has 64 bits.
    locked = static_cast<Atom>(reinterpret_cast<const long*>(data)[0]) == lock_;
  }
  if (data) XFree(data);
  return locked;
}

void XScreensaverLock::Impl::handle(const XEvent& event) {
  if (event.type != PropertyNotify || event.xproperty.atom != status_ || lost_) return;
  bool locked = event.xproperty.state == PropertyNewValue && readLocked();
  // A read cut off by a lost connection yields false, which must not be reported as an unlock.
  if (lost_ || locked == locked_) return;
  locked_ = locked;
  if (changed_) changed_(locked);
}

void XScreensaverLock::Impl::connectionLost(Display*, void* self) {
  auto* watch = static_cast<Impl*>(self);
  watch->lost_ = true;
  if (!watch->lossSource_) {
    // Xlib is still working on the display when it calls this, so closing it waits for the main
    // loop.
    watch->lossSource_ = g_idle_add_full(G_PRIORITY_HIGH, &XScreensaverLock::Impl::dropLostConnection, self, nullptr);
  }
}

gboolean XScreensaverLock::Impl::dropLostConnection(gpointer self) {
  auto* watch = static_cast<Impl*>(self);
  // Returning G_SOURCE_REMOVE ends the source, so its id is cleared first and the destructor does
  // not remove it again.
  watch->lossSource_ = 0;
  watch->disconnect();
  watch->reconnectDelay_ = kFirstReconnectDelay;
  watch->scheduleReconnect();
  return G_SOURCE_REMOVE;
}

void XScreensaverLock::Impl::scheduleReconnect() {
  reconnectSource_ =
      g_timeout_add(static_cast<guint>(reconnectDelay_.count()), &XScreensaverLock::Impl::tryReconnect, this);
}

// On a new server the state is read again; a change from what was known is a notification.
gboolean XScreensaverLock::Impl::tryReconnect(gpointer self) {
  auto* watch = static_cast<Impl*>(self);
  watch->reconnectSource_ = 0;
  // connect() overwrites locked_, so the old state is taken first.
  bool before = watch->locked_;
  if (!watch->connect()) {
    watch->reconnectDelay_ = std::min(watch->reconnectDelay_ * 2, std::chrono::milliseconds(kLongestReconnectDelay));
    watch->scheduleReconnect();
    return G_SOURCE_REMOVE;
  }
  if (watch->locked_ != before && watch->changed_) watch->changed_(watch->locked_);
  return G_SOURCE_REMOVE;
}

}  // namespace gp
