#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <glib.h>

#include "pane/pane_events.h"

namespace gp::host {

inline constexpr unsigned kFirstRestartDelayMs = 1000;
inline constexpr unsigned kMaxRestartDelayMs = 30000;
// A child that ran this long was healthy: the next restart waits the short delay again.
inline constexpr gint64 kHealthyRunUs = 60 * G_TIME_SPAN_SECOND;
inline constexpr unsigned kStopLimitMs = 3000;
inline constexpr std::size_t kMaxEventBytes = 65536;

// Runs glimmerpane as a child: writes state lines to its stdin, reads its events from its stdout,
// and starts it again with a growing delay whenever it ends or cannot be started.
class PaneProcess {
 public:
  PaneProcess(std::string program, std::function<void(const PaneEvent&)> onEvent);
  ~PaneProcess();
  PaneProcess(const PaneProcess&) = delete;
  PaneProcess& operator=(const PaneProcess&) = delete;

  void start();

  // Sends one line (without its line break). While a write is under way only the newest line
  // waits behind it: each line is the complete state, so older ones need not be sent. Without
  // a running child the line is dropped; a new child says "ready" and gets the state then.
  void write(std::string line);

  // Ends the child (SIGTERM, killed after kStopLimitMs) and stops restarting it; `done` runs
  // once it has ended.
  void stop(std::function<void()> done);

  struct Child;  // one run of the program, shared with the callbacks of its pipes and its wait

 private:
  void spawn();
  void scheduleRestart();
  void onChildEnded(Child& child);

  std::string program_;
  std::function<void(const PaneEvent&)> onEvent_;
  std::shared_ptr<Child> child_;
  std::optional<std::string> waitingLine_;
  guint restartTimer_ = 0;
  guint stopTimer_ = 0;
  unsigned restartDelayMs_ = kFirstRestartDelayMs;
  unsigned starts_ = 0;  // for the debug messages
  bool stopping_ = false;
  std::function<void()> stopped_;
};

}  // namespace gp::host
