#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glib.h>

#include "playing/player_choice.h"

namespace gp::host {

inline constexpr unsigned kSnapshotIntervalMs = 1000;
// While nothing plays: a player that starts is noticed this late at most.
inline constexpr unsigned kIdleSnapshotIntervalMs = 3000;

// Asks tunewhisk what is playing: a short-lived /bin/true with libtunewhisk.so preloaded prints
// the players and ends. One snapshot at start, then one every interval (about a second while
// something plays), never two at once; a child that outlives kSnapshotLimitMs is killed.
class SnapshotPoller {
 public:
  // Players, or none when the snapshot failed (status 1, killed, unreadable output).
  // `startedAtMs` is the monotonic time the snapshot was asked for.
  using Result = std::function<void(std::optional<std::vector<PlayerRecord>>, double startedAtMs)>;

  // `preload` is the LD_PRELOAD value: the library, after any runtime it needs.
  SnapshotPoller(std::string preload, Result onResult);
  ~SnapshotPoller();
  SnapshotPoller(const SnapshotPoller&) = delete;
  SnapshotPoller& operator=(const SnapshotPoller&) = delete;

  void start();
  // Stops polling and kills a running child; `idle()` turns true once it has been reaped.
  void stop();
  bool idle() const { return !run_; }
  // A snapshot now, or right after the one under way.
  void pollNow();
  void setInterval(unsigned intervalMs);

  struct Run;  // one child and its output; its callbacks free it

 private:
  void poll();

  std::string preload_;
  Result onResult_;
  guint tick_ = 0;
  unsigned intervalMs_ = kSnapshotIntervalMs;
  bool again_ = false;
  Run* run_ = nullptr;
  bool stopped_ = false;
};

inline constexpr unsigned kSnapshotLimitMs = 5000;
// tunewhisk writes at most 32 records of bounded texts; anything longer is not its output.
inline constexpr std::size_t kMaxSnapshotBytes = 8 << 20;

}  // namespace gp::host
