#pragma once
#include <gio/gio.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace gp::testing {

// A dbus-daemon of the test's own, standing in for the desktop's session or system bus; stopped
// when the object goes away.
class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool running() const { return pid_ > 0; }
  const std::string& address() const { return address_; }
  // A new connection of the test to this bus (null if it cannot connect).
  GDBusConnection* connect() const;
  // Whether some connection has asked for signals with a match rule containing `text`,
  // as the daemon itself reports them.
  bool hasMatchRuleContaining(const std::string& text) const;
  // Stops the daemon (SIGSTOP): it still accepts connections but never answers.
  void freeze() const;

 private:
  std::string address_;
  pid_t pid_ = -1;
};

// Serves the default main context until `done` answers true or `timeout` passes.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

}  // namespace gp::testing
