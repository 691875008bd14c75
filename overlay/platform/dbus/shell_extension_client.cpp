/*
 * Holds the one frame that should be on the lock screen and brings the extension up to date with
 * it. The constructor starts an asynchronous connection; once that is made, two name watches
 * report the extension and the shell coming and going. show() records the wanted frame and hide()
 * clears it, whether or not anyone is there to receive it, and sendCurrent() decides if a call
 * goes out now. The flags `shown`, `delivered`, `inFlight` and `resend` carry that decision
 * between the callbacks. They need no lock, since the callbacks and the public methods run on the
 * same main context.
 */
#include "platform/dbus/shell_extension_client.h"

#include <gio/gio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace gp {

namespace {

constexpr const char* kExtensionName = "io.github.glimmerpane.LockScreen";
constexpr const char* kExtensionPath = "/io/github/glimmerpane/LockScreen";
constexpr const char* kExtensionInterface = "io.github.glimmerpane.LockScreen1";
constexpr const char* kShellName = "org.gnome.Shell";
// A shell that does not answer in this time is taken as gone for that call.
constexpr int kCallTimeoutMs = 2000;

// A frame as sent: its pixels are shared with the byte array of the call that carries them.
struct SentFrame {
  std::shared_ptr<const std::vector<std::uint32_t>> pixels;
  int width = 0;
  int height = 0;
  double scale = 1;
  Point topLeft;

  // The cheap fields are compared first, so pixels are read only when size, scale and place agree.
  // A default SentFrame has no pixels and equals nothing.
  bool sameAs(const Bitmap& frame, double s, Point place) const {
    return pixels && width == frame.width && height == frame.height && scale == s && topLeft == place &&
           std::memcmp(pixels->data(), frame.pixels.data(), frame.pixels.size() * sizeof(std::uint32_t)) == 0;
  }
};

// GLib calls this once it no longer needs the byte array; it drops that array's share of the
// pixels.
void releasePixels(gpointer holder) { delete static_cast<std::shared_ptr<const std::vector<std::uint32_t>>*>(holder); }

// The premultiplied ARGB words as bytes; on a little-endian machine that is B, G, R, A, which the
// extension hands to Cogl as BGRA_8888_PRE.
GVariant* frameCall(const SentFrame& frame) {
  // The holder is a second owner of the pixels: `current` may be replaced or cleared while the
  // message is still being written, and the bytes must outlive that.
  auto* holder = new std::shared_ptr<const std::vector<std::uint32_t>>(frame.pixels);
  GVariant* bytes = g_variant_new_from_data(G_VARIANT_TYPE_BYTESTRING, frame.pixels->data(),
                                            frame.pixels->size() * sizeof(std::uint32_t), TRUE, releasePixels, holder);
  // Bytes per row, with no padding: a frame 1920 wide has a stride of 7680.
  auto stride = static_cast<guint32>(frame.width) * 4U;
  // "@ay" takes the floating byte array as it is, so the tuple becomes its owner and it needs no
  // unref here.
  return g_variant_new("(uuudii@ay)", static_cast<guint32>(frame.width), static_cast<guint32>(frame.height), stride,
                       frame.scale, static_cast<gint32>(frame.topLeft.x), static_cast<gint32>(frame.topLeft.y), bytes);
}

}  // namespace

struct ShellExtensionClient::Impl {
  ShellExtensionClient& owner;
  // Given to each call whose callback uses this object. After the destructor cancels it, those
  // callbacks still run, but with an error, and return before they touch `data`.
  GCancellable* cancellable = g_cancellable_new();
  GDBusConnection* bus = nullptr;
  guint extensionWatch = 0;
  guint shellWatch = 0;
  bool extensionPresent = false;
  bool shellPresent = false;
  std::optional<Rect> monitor;
  double monitorScale = 1;

  bool shown = false;      // a frame should be on the lock screen now
  SentFrame current;       // the frame that should be there
  bool delivered = false;  // the extension has (or is being sent) `current`
  bool inFlight = false;   // a call is on its way
  bool resend = false;     // `current` changed while that call was on its way

  explicit Impl(ShellExtensionClient& o) : owner(o) {}

  void connect() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return;  // GLib would try to launch a bus of its own
    // A private connection rather than GLib's shared one, so the destructor can close it without
    // cutting off other users in the process.
    g_dbus_connection_new_for_address(address,
                                      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                      nullptr, cancellable, onConnected, this);
  }

  static void onConnected(GObject*, GAsyncResult* result, gpointer data) {
    GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, nullptr);
    if (!bus) return;  // no bus, or cancelled: `data` may be gone
    auto* self = static_cast<Impl*>(data);
    self->bus = bus;
    self->extensionWatch = g_bus_watch_name_on_connection(bus, kExtensionName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                          onExtensionAppeared, onExtensionVanished, self, nullptr);
    self->shellWatch = g_bus_watch_name_on_connection(bus, kShellName, G_BUS_NAME_WATCHER_FLAGS_NONE, onShellAppeared,
                                                      onShellVanished, self, nullptr);
  }

  static void onShellAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    static_cast<Impl*>(data)->shellPresent = true;
  }
  static void onShellVanished(GDBusConnection*, const gchar*, gpointer data) {
    static_cast<Impl*>(data)->shellPresent = false;
  }

  static void onExtensionAppeared(GDBusConnection* bus, const gchar*, const gchar*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    self->extensionPresent = true;
    g_dbus_connection_call(bus, kExtensionName, kExtensionPath, kExtensionInterface, "GetMonitor", nullptr,
                           G_VARIANT_TYPE("(iid)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, self->cancellable,
                           onMonitor, self);
    // A new extension shows nothing yet: it gets the current frame again.
    self->delivered = false;
    self->sendCurrent();
  }

  // A name watch also reports "vanished" at the start when nobody owns the name. `wasPresent`
  // keeps that first report from reaching extensionLeft, which is called only if the extension
  // really left while a frame was wanted.
  static void onExtensionVanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    bool wasPresent = self->extensionPresent;
    self->extensionPresent = false;
    self->delivered = false;
    if (wasPresent && self->shown && self->owner.extensionLeft) self->owner.extensionLeft();
  }

  static void onMonitor(GObject* source, GAsyncResult* result, gpointer data) {
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (!reply) return;  // an error, or cancelled: `data` may be gone
    auto* self = static_cast<Impl*>(data);
    gint32 width = 0;
    gint32 height = 0;
    double scale = 1;
    g_variant_get(reply, "(iid)", &width, &height, &scale);
    g_variant_unref(reply);
    // An answer outside these bounds changes nothing: a size of 0 x 0 leaves the earlier monitor
    // and scale in place, or no monitor if none was ever accepted.
    if (width > 0 && height > 0 && scale >= 0.5 && scale <= 4) {
      self->monitor = Rect{0, 0, static_cast<double>(width), static_cast<double>(height)};
      self->monitorScale = scale;
    }
  }

  // May be called at any time; it does nothing unless a wanted frame is missing at an extension
  // that is there. A frame shown before the connection exists stays in `current` and goes out from
  // onExtensionAppeared.
  void sendCurrent() {
    if (!bus || !extensionPresent || !shown || delivered) return;
    if (inFlight) {
      resend = true;
      return;
    }
    inFlight = true;
    // Set on sending, not on the reply, so that hide() knows a frame may already be on its way and
    // must be taken down.
    delivered = true;
    g_dbus_connection_call(bus, kExtensionName, kExtensionPath, kExtensionInterface, "ShowFrame", frameCall(current),
                           nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, cancellable, onFrameSent, this);
  }

  static void onFrameSent(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (reply) g_variant_unref(reply);
    if (error) g_error_free(error);
    // This test has to come before any use of `self`. Other errors, a timeout included, count as
    // the end of the call, so the next frame can go.
    if (cancelled) return;  // `data` is gone
    auto* self = static_cast<Impl*>(data);
    self->inFlight = false;
    // Say A is on its way when B and then C are shown: C replaces B in `current` and `resend` is
    // set once. A's reply clears `delivered`, and C goes out; B is never sent.
    if (self->resend) {
      self->resend = false;
      self->delivered = false;
    }
    self->sendCurrent();
  }

  void hide() {
    if (!shown) return;
    shown = false;
    current = {};
    resend = false;
    // `delivered` is read before it is reset below. The call has no callback and no cancellable,
    // so nothing refers back to this object, and it follows any ShowFrame on the same connection.
    if (bus && extensionPresent && delivered)
      g_dbus_connection_call(bus, kExtensionName, kExtensionPath, kExtensionInterface, "Hide", nullptr, nullptr,
                             G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, nullptr, nullptr);
    delivered = false;
  }
};

ShellExtensionClient::ShellExtensionClient() : impl_(std::make_unique<Impl>(*this)) { impl_->connect(); }

ShellExtensionClient::~ShellExtensionClient() {
  // Cancelling comes first, while the Impl still exists; the watches go before the connection they
  // listen on.
  g_cancellable_cancel(impl_->cancellable);
  if (impl_->extensionWatch) g_bus_unwatch_name(impl_->extensionWatch);
  if (impl_->shellWatch) g_bus_unwatch_name(impl_->shellWatch);
  if (impl_->bus) {
    g_dbus_connection_close(impl_->bus, nullptr, nullptr, nullptr);
    g_object_unref(impl_->bus);
  }
  g_object_unref(impl_->cancellable);
}

bool ShellExtensionClient::extensionPresent() const { return impl_->extensionPresent; }
// Follows the shell's own bus name, so it can be true while the extension is absent.
bool ShellExtensionClient::coversWindows() const { return impl_->shellPresent; }
std::optional<Rect> ShellExtensionClient::monitor() const { return impl_->monitor; }
double ShellExtensionClient::scale() const { return impl_->monitorScale; }

void ShellExtensionClient::show(const Bitmap& frame, double scale, Point topLeft) {
  if (frame.width <= 0 || frame.height <= 0) return;
  // Whole points, within what the call can carry.
  auto whole = [](double v) { return std::round(std::clamp(v, -1e6, 1e6)); };
  // Rounding comes before the comparison: a move from 10.2 to 10.4 gives 10 both times, and the
  // same picture is not sent again.
  Point place{whole(topLeft.x), whole(topLeft.y)};
  if (impl_->shown && impl_->current.sameAs(frame, scale, place)) return;
  impl_->shown = true;
  impl_->current = {std::make_shared<const std::vector<std::uint32_t>>(frame.pixels), frame.width, frame.height, scale,
                    place};
  // While a call is on its way `delivered` stays as it is; onFrameSent clears it when it sees
  // `resend`.
  if (impl_->inFlight)
    impl_->resend = true;
  else
    impl_->delivered = false;
  impl_->sendCurrent();
}

void ShellExtensionClient::hide() { impl_->hide(); }

}  // namespace gp
