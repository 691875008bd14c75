#pragma once
#include <gio/gio.h>

#include <chrono>
#include <memory>

namespace gp {

// Bus work that must finish by a deadline: connecting (authentication included) and method
// calls, each asynchronous on a private main context that is served only until the deadline, so
// a bus or service that never answers costs no more than the time left. Used by one thread; the
// private context is that thread's default while the object lives.
class BoundedBusWork {
 public:
  using Clock = std::chrono::steady_clock;

  // A call on its way; its reply is taken with await().
  struct Pending;

  explicit BoundedBusWork(Clock::time_point deadline);
  ~BoundedBusWork();
  BoundedBusWork(const BoundedBusWork&) = delete;
  BoundedBusWork& operator=(const BoundedBusWork&) = delete;

  // A private connection of our own to the bus, or null when it has no address, refuses, or has
  // not finished connecting by the deadline. The session bus counts as absent when
  // DBUS_SESSION_BUS_ADDRESS is unset: GLib would otherwise try to launch one.
  GDBusConnection* connect(GBusType type);

  // Sends a method call (no auto-start) without waiting.
  std::shared_ptr<Pending> start(GDBusConnection* bus, const char* destination, const char* path, const char* interface,
                                 const char* method, GVariant* parameters, const GVariantType* replyType);
  // The reply (owned by the caller), or null for an error or no answer by the deadline.
  GVariant* await(const std::shared_ptr<Pending>& call);
  GVariant* call(GDBusConnection* bus, const char* destination, const char* path, const char* interface,
                 const char* method, GVariant* parameters, const GVariantType* replyType) {
    return await(start(bus, destination, path, interface, method, parameters, replyType));
  }

 private:
  bool serveUntil(const bool& done);
  int millisecondsLeft() const;

  GMainContext* context_;
  Clock::time_point deadline_;
  GSource* deadlineSource_;
  bool expired_ = false;
  GCancellable* cancellable_;
};

// Closes the connection without waiting and drops the reference.
void closeBus(GDBusConnection* bus);

// GIO makes the whole process ignore SIGPIPE the first time it makes a socket. Makes that happen
// now and puts the default disposition back, so that later bus work cannot change it again.
void keepDefaultSigpipe();

}  // namespace gp
