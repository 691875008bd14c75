/*
 * Runs asynchronous GDBus operations to a deadline by iterating a private main context on the
 * calling thread. Connecting and calling each hand GIO a heap-held reference to a shared result;
 * the completion callback fills it while serveUntil turns the context. A timeout source on the
 * same context sets a flag that ends all waiting, so once time is up later waits return at once
 * too.
 */
#include "platform/dbus/bus_connection.h"

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace gp {

// What an asynchronous operation left behind. The callback may come after the caller gave up (or
// never, if the context is no longer served), so the callback and the caller share it.
struct BoundedBusWork::Pending {
  bool done = false;
  GVariant* reply = nullptr;
  GDBusConnection* connection = nullptr;
  ~Pending() {
    if (reply) g_variant_unref(reply);
    if (connection) closeBus(connection);
  }
};

namespace {

using Holder = std::shared_ptr<BoundedBusWork::Pending>;

// The holder made for this operation is owned here, so its reference to the result goes when the
// callback returns. On failure the connection stays null, yet done is still set and the waiter
// wakes.
void onConnected(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Holder> pending(static_cast<Holder*>(data));
  (*pending)->connection = g_dbus_connection_new_for_address_finish(result, nullptr);
  (*pending)->done = true;
}

void onReplied(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Holder> pending(static_cast<Holder*>(data));
  (*pending)->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  (*pending)->done = true;
}

}  // namespace

BoundedBusWork::BoundedBusWork(Clock::time_point deadline)
    : context_(g_main_context_new()), deadline_(deadline), cancellable_(g_cancellable_new()) {
  // GIO delivers a callback to the context that is the thread's default when the operation starts,
  // so this must come before connect or start.
  g_main_context_push_thread_default(context_);
  deadlineSource_ = g_timeout_source_new(static_cast<guint>(millisecondsLeft()));
  g_source_set_callback(
      deadlineSource_,
      [](gpointer self) {
        static_cast<BoundedBusWork*>(self)->expired_ = true;
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  g_source_attach(deadlineSource_, context_);
}

BoundedBusWork::~BoundedBusWork() {
  // Whatever is still on its way is given up; callbacks that are already due run now and free
  // what they carry, later ones find their shared state alone.
  g_cancellable_cancel(cancellable_);
  // Dispatches only what is ready, without blocking; this needs the context, so it comes before
  // the unref.
  while (g_main_context_iteration(context_, FALSE)) {
  }
  g_source_destroy(deadlineSource_);
  g_source_unref(deadlineSource_);
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
  g_object_unref(cancellable_);
}

int BoundedBusWork::millisecondsLeft() const {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
  // A deadline 200 ms past gives 0 rather than a negative number, which would wrap in the cast to
  // guint.
  return static_cast<int>(std::clamp<long long>(left, 0, 60000));
}

// The reference matters: a callback changes done during an iteration. A result that arrives in the
// same iteration as the expiry still counts.
bool BoundedBusWork::serveUntil(const bool& done) {
  while (!done && !expired_) g_main_context_iteration(context_, TRUE);
  return done;
}

GDBusConnection* BoundedBusWork::connect(GBusType type) {
  if (type == G_BUS_TYPE_SESSION) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return nullptr;
  }
  gchar* address = g_dbus_address_get_for_bus_sync(type, nullptr, nullptr);
  if (!address) return nullptr;
  auto pending = std::make_shared<Pending>();
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  g_dbus_connection_new_for_address(address, flags, nullptr, cancellable_, onConnected, new Holder(pending));
  g_free(address);
  if (!serveUntil(pending->done)) return nullptr;
  // Emptying the field hands the reference to the caller; otherwise the destructor of Pending
  // would close the connection.
  return std::exchange(pending->connection, nullptr);
}

std::shared_ptr<BoundedBusWork::Pending> BoundedBusWork::start(GDBusConnection* bus, const char* destination,
                                                               const char* path, const char* interface,
                                                               const char* method, GVariant* parameters,
                                                               const GVariantType* replyType) {
  auto pending = std::make_shared<Pending>();
  // Past the deadline the call still goes out, with a 1 ms timeout. Floating parameters are
  // consumed here.
  g_dbus_connection_call(bus, destination, path, interface, method, parameters, replyType,
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, std::max(1, millisecondsLeft()), cancellable_, onReplied,
                         new Holder(pending));
  return pending;
}

GVariant* BoundedBusWork::await(const std::shared_ptr<Pending>& call) {
  if (!serveUntil(call->done)) return nullptr;
  return std::exchange(call->reply, nullptr);
}

void closeBus(GDBusConnection* bus) {
  if (!bus) return;
  g_dbus_connection_close(bus, nullptr, nullptr, nullptr);
  g_object_unref(bus);
}

void keepDefaultSigpipe() {
  // Initialising the socket class is what ignores SIGPIPE, and it happens once, so the reset must
  // follow it.
  g_type_class_unref(g_type_class_ref(G_TYPE_SOCKET));
  signal(SIGPIPE, SIG_DFL);
}

}  // namespace gp
