/*
 * Starts a throwaway dbus-daemon for a test, opens client connections to it and can stop it in
 * place to imitate a bus that hangs. The address and process id read at start-up serve the later
 * calls, and the destructor ends the daemon. pumpUntil serves the default main context on the
 * calling thread.
 */
#include "platform/dbus/fake_private_bus.h"

#include <signal.h>

#include <sstream>
#include <thread>

namespace gp::testing {

PrivateBus::PrivateBus() {
  gchar* out = nullptr;
  gint status = 0;
  // With --fork the started process exits once the daemon is up, so the synchronous spawn returns;
  // the address and then the pid arrive on its standard output.
  const gchar* argv[] = {"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1", nullptr};
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, nullptr,
                    &status, nullptr)) {
    return;
  }
  std::istringstream lines(out ? out : "");
  g_free(out);
  long pid = -1;
  if (lines >> address_ >> pid) pid_ = static_cast<pid_t>(pid);
}

PrivateBus::~PrivateBus() {
  // Also keeps kill from getting 0 or a negative pid, which would signal whole groups of
  // processes.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  kill(pid_, SIGCONT);  // a frozen daemon takes its SIGTERM only once it runs again
}

void PrivateBus::freeze() const {
  if (pid_ > 0) kill(pid_, SIGSTOP);
}

GDBusConnection* PrivateBus::connect() const {
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  return g_dbus_connection_new_for_address_sync(address_.c_str(), flags, nullptr, nullptr, nullptr);
}

bool PrivateBus::hasMatchRuleContaining(const std::string& text) const {
  GDBusConnection* bus = connect();
  if (!bus) return false;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Debug.Stats", "GetAllMatchRules",
      nullptr, G_VARIANT_TYPE("(a{sas})"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  // Closed before the reply is checked, so both outcomes release the connection.
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) return false;
  gchar* printed = g_variant_print(reply, FALSE);
  bool found = std::string(printed).find(text) != std::string::npos;
  g_free(printed);
  g_variant_unref(reply);
  return found;
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Does not block, so the deadline is checked even when no event comes; the short sleep avoids
    // a busy loop.
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace gp::testing
