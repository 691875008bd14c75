#include "platform/dbus/screen_lock_query.h"

#include <gio/gio.h>

#include "platform/dbus/bus_connection.h"

namespace gp {

namespace {
// A frozen screensaver must not hold up start-up.
constexpr int kCallTimeoutMs = 500;
}  // namespace

bool readScreenLockedAtStart() {
  GDBusConnection* bus = openBus(G_BUS_TYPE_SESSION);
  if (!bus) return false;
  GError* error = nullptr;
  // The reply type makes GDBus reject anything but one boolean.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "GetActive",
      nullptr, G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
  closeBus(bus);
  if (!reply) {
    g_error_free(error);
    return false;
  }
  gboolean active = FALSE;
  g_variant_get(reply, "(b)", &active);
  g_variant_unref(reply);
  return active;
}

}  // namespace gp
