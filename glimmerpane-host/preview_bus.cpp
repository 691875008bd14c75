/*
 * Holds both ends of the host's D-Bus interface. In the running host, PreviewService exports an
 * object, claims the bus name and passes method calls to its callbacks. On the command-line side,
 * the two request functions go through one helper that connects with a time limit, makes a
 * blocking call and returns the exit status. Both ends depend on the same names and signatures, so
 * a change to one needs the other changed too.
 */
#include "preview_bus.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <gio/gio.h>

namespace gp::host {

namespace {

// GDBus checks incoming calls against this description before they reach the handler, which can
// therefore unpack "(i)" without testing the type.
const char* const kIntrospection =
    "<node><interface name='org.glimmerpane.Host'><method name='ShowPreview'/>"
    "<method name='Nudge'><arg type='i' direction='in'/><arg type='s' direction='out'/></method>"
    "</interface></node>";

GDBusInterfaceInfo* interfaceInfo() {
  // Parsed on first use and kept for the life of the process, because the returned interface
  // belongs to the node.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
  return node->interfaces[0];
}

}  // namespace

bool sessionBusKnown() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  // A variable that is set but empty counts as unset.
  if (address && *address) return true;
  // GLib also takes the bus that systemd offers in the runtime folder.
  gchar* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
  // Shows only that the socket exists, not that a bus answers on it; callers still have to handle
  // a failed connection.
  bool known = g_file_test(socket, G_FILE_TEST_EXISTS);
  g_free(socket);
  return known;
}

PreviewService::PreviewService(std::function<void()> onShowPreview, std::function<std::string(int)> onNudge,
                               std::function<void()> onTaken)
    : onShowPreview_(std::move(onShowPreview)), onNudge_(std::move(onNudge)), onTaken_(std::move(onTaken)) {
  // Runs once connected but before the name is acquired, so the object is already there when the
  // first call to the name arrives.
  auto onBus = [](GDBusConnection* connection, const gchar*, gpointer data) {
    auto* self = static_cast<PreviewService*>(data);
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
           GDBusMethodInvocation* invocation, gpointer user) {
          auto* service = static_cast<PreviewService*>(user);
          if (g_strcmp0(method, "ShowPreview") == 0) {
            service->onShowPreview_();
            // A null value sends an empty reply. Each call must be answered once, or its caller
            // waits until its timeout.
            g_dbus_method_invocation_return_value(invocation, nullptr);
          } else if (g_strcmp0(method, "Nudge") == 0) {
            gint32 delta = 0;
            g_variant_get(parameters, "(i)", &delta);
            std::string done = service->onNudge_(delta);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", done.c_str()));
          }
        },
        nullptr,
        nullptr,
        {}};
    GError* error = nullptr;
    self->registration_ =
        g_dbus_connection_register_object(connection, kObjectPath, interfaceInfo(), &vtable, self, nullptr, &error);
    // Only the preview is lost then; the host goes on running.
    if (!self->registration_) {
      std::fprintf(stderr, "glimmerpane-host: cannot offer the preview on the session bus: %s\n", error->message);
      g_error_free(error);
    }
  };
  auto onAcquired = [](GDBusConnection*, const gchar*, gpointer data) {
    static_cast<PreviewService*>(data)->acquired_ = true;
  };
  auto onLost = [](GDBusConnection* connection, const gchar*, gpointer data) {
    auto* self = static_cast<PreviewService*>(data);
    // GLib passes a null connection when the bus cannot be reached or the connection has closed.
    // With a connection, acquired_ tells a name that another host already had from one that was
    // held here and lost later; only the former calls onTaken_.
    if (!connection) {
      std::fprintf(stderr, "glimmerpane-host: no session bus; --preview will not reach this host\n");
    } else if (!self->acquired_) {
      self->onTaken_();
    }
  };
  // Without queueing, a second host is told at once that the name is taken instead of waiting for
  // the first to leave.
  owner_ = g_bus_own_name(G_BUS_TYPE_SESSION, kBusName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, onBus, onAcquired, onLost,
                          this, nullptr);
}

PreviewService::~PreviewService() { g_bus_unown_name(owner_); }

namespace {

// Calls `method` on the running host; prints a string reply. The exit status for the option.
int callHost(const char* method, GVariant* parameters) {
  if (!sessionBusKnown()) {
    std::fprintf(stderr, "glimmerpane-host: no session bus (DBUS_SESSION_BUS_ADDRESS is not set)\n");
    return 1;
  }
  // Connecting has no time limit of its own (a stopped bus daemon never answers), so it runs on
  // a loop that gives up after the call timeout.
  struct Connect {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    GDBusConnection* connection = nullptr;
    GError* error = nullptr;
    // Both the answer and the timeout quit the loop; this tells them apart, and a failed
    // connection counts as an answer.
    bool done = false;
  };
  // On the heap, because after a timeout the pending attempt still points at it when this function
  // has returned.
  auto* connect = new Connect;
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        auto* c = static_cast<Connect*>(data);
        c->connection = g_bus_get_finish(result, &c->error);
        c->done = true;
        g_main_loop_quit(c->loop);
      },
      connect);
  guint timeout = g_timeout_add(
      kCallTimeoutMs,
      [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<Connect*>(data)->loop);
        return G_SOURCE_REMOVE;
      },
      connect);
  g_main_loop_run(connect->loop);
  if (!connect->done) {
    // The attempt still holds `connect`; the process ends before it could answer.
    std::fprintf(stderr, "glimmerpane-host: the session bus did not answer\n");
    return 1;
  }
  // The timeout also points at `connect`, so it is removed before `finished` frees it.
  g_source_remove(timeout);
  g_main_loop_unref(connect->loop);
  GDBusConnection* connection = connect->connection;
  std::unique_ptr<Connect> finished(connect);
  if (!connection) {
    std::fprintf(stderr, "glimmerpane-host: cannot reach the session bus: %s\n", connect->error->message);
    g_error_free(connect->error);
    return 1;
  }

  GError* error = nullptr;
  // No auto start, so the bus does not launch a host just to answer. This limit is counted apart
  // from the one for connecting: together they allow about 10 seconds.
  GVariant* reply =
      g_dbus_connection_call_sync(connection, kBusName, kObjectPath, kInterface, method, parameters, nullptr,
                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error);
  g_object_unref(connection);
  if (!reply) {
    std::fprintf(stderr, "glimmerpane-host: no running glimmerpane-host answered (%s)\n", error->message);
    g_error_free(error);
    return 1;
  }
  // ShowPreview answers with an empty tuple and prints nothing; Nudge answers with a string, which
  // is borrowed from the reply and so printed before the release.
  if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(s)"))) {
    const gchar* text = nullptr;
    g_variant_get(reply, "(&s)", &text);
    std::printf("%s\n", text);
  }
  g_variant_unref(reply);
  return 0;
}

}  // namespace

int requestPreview() { return callHost("ShowPreview", nullptr); }

int requestNudge(const char* value) {
  char* end = nullptr;
  long delta = value ? std::strtol(value, &end, 10) : 0;
  // The null test comes first because `end` is then null too. "200ms" stops at "ms" and "abc" at
  // its start, so both fail on *end. A number too large for long is clamped by strtol and fails
  // the range, which also keeps the cast to 32 bits exact.
  if (!value || !*value || *end || delta < -60000 || delta > 60000) {
    std::fprintf(stderr, "glimmerpane-host: --offset takes milliseconds, such as +200 or -150\n");
    // A malformed value gives 2, apart from the 1 that callHost returns when the bus or the host
    // cannot be reached.
    return 2;
  }
  return callHost("Nudge", g_variant_new("(i)", static_cast<gint32>(delta)));
}

}  // namespace gp::host
