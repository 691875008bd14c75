#include "platform/dbus/desktop_signals.h"

#include <gio/gio.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/dbus/bus_connection.h"

namespace gp {

namespace {

constexpr const char* kLoginName = "org.freedesktop.login1";
constexpr int kOwnerLookupTimeoutMs = 500;

// The unique name that owns `name` now, or empty.
std::string currentOwner(GDBusConnection* bus, const char* name) {
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetNameOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(s)"),
                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, kOwnerLookupTimeoutMs, nullptr, nullptr);
  if (!reply) return {};
  const gchar* owner = nullptr;
  g_variant_get(reply, "(&s)", &owner);
  std::string result = owner;
  g_variant_unref(reply);
  return result;
}

// The boolean of a "(b)" signal, or none for any other payload.
std::optional<bool> booleanArgument(GVariant* parameters) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return std::nullopt;
  gboolean value = FALSE;
  g_variant_get(parameters, "(b)", &value);
  return value != FALSE;
}

void run(const std::function<void()>& handler) {
  if (handler) handler();
}

}  // namespace

struct DesktopSignals::Impl {
  DesktopHandlers handlers;
  GDBusConnection* session = nullptr;
  GDBusConnection* system = nullptr;
  std::vector<guint> screensaverSubscriptions;
  guint sleepSubscription = 0;
  guint loginWatch = 0;
  std::string loginOwner;

  void subscribeScreensaver(const char* interface) {
    screensaverSubscriptions.push_back(g_dbus_connection_signal_subscribe(session, nullptr, interface, "ActiveChanged",
                                                                          nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                                          &Impl::onActiveChanged, this, nullptr));
  }

  // Listens to PrepareForSleep from `owner` only; the bus filters by sender, and the handler
  // checks it again in case a stale signal from a previous owner was already queued.
  void followLoginOwner(const std::string& owner) {
    if (owner == loginOwner) return;
    if (sleepSubscription) g_dbus_connection_signal_unsubscribe(system, sleepSubscription);
    sleepSubscription = 0;
    loginOwner = owner;
    if (owner.empty()) return;
    sleepSubscription = g_dbus_connection_signal_subscribe(
        system, owner.c_str(), "org.freedesktop.login1.Manager", "PrepareForSleep", nullptr, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &Impl::onPrepareForSleep, this, nullptr);
  }

  static void onActiveChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                              GVariant* parameters, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    auto active = booleanArgument(parameters);
    if (!active) return;
    run(*active ? self->handlers.screenLocked : self->handlers.screenUnlocked);
  }

  static void onPrepareForSleep(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
                                GVariant* parameters, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!sender || self->loginOwner.empty() || self->loginOwner != sender) return;
    auto sleeping = booleanArgument(parameters);
    if (!sleeping) return;
    run(*sleeping ? self->handlers.screensSlept : self->handlers.screensWoke);
  }

  static void onLoginAppeared(GDBusConnection*, const gchar*, const gchar* owner, gpointer data) {
    static_cast<Impl*>(data)->followLoginOwner(owner ? owner : "");
  }

  static void onLoginVanished(GDBusConnection*, const gchar*, gpointer data) {
    static_cast<Impl*>(data)->followLoginOwner("");
  }
};

DesktopSignals::DesktopSignals(DesktopHandlers handlers) : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  impl.handlers = std::move(handlers);

  impl.session = openBus(G_BUS_TYPE_SESSION);
  if (impl.session) {
    impl.subscribeScreensaver("org.freedesktop.ScreenSaver");
    impl.subscribeScreensaver("org.gnome.ScreenSaver");
  }

  impl.system = openBus(G_BUS_TYPE_SYSTEM);
  if (impl.system) {
    // The owner is known before the constructor returns, so no signal after start-up is missed;
    // the watch follows later changes of owner.
    impl.followLoginOwner(currentOwner(impl.system, kLoginName));
    impl.loginWatch = g_bus_watch_name_on_connection(impl.system, kLoginName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                     &Impl::onLoginAppeared, &Impl::onLoginVanished, &impl, nullptr);
  }
}

DesktopSignals::~DesktopSignals() {
  Impl& impl = *impl_;
  for (guint id : impl.screensaverSubscriptions) g_dbus_connection_signal_unsubscribe(impl.session, id);
  if (impl.loginWatch) g_bus_unwatch_name(impl.loginWatch);
  if (impl.sleepSubscription) g_dbus_connection_signal_unsubscribe(impl.system, impl.sleepSubscription);
  closeBus(impl.session);
  closeBus(impl.system);
}

}  // namespace gp
