/*
 * Runs a short-lived child on a timer, collects what it prints and hands the parsed players to the
 * result callback. Each child belongs to a Run, which reads until the output ends, waits for the
 * exit, frees itself and then reports. While run_ is set no second child starts, and a request
 * made meanwhile is remembered in again_. A Run may outlive its poller, whose destructor therefore
 * clears the Run's owner.
 */
#include "playing/snapshot_poller.h"

#include <gio/gio.h>

#include <utility>

namespace gp::host {

struct SnapshotPoller::Run {
  SnapshotPoller* owner;  // none once the poller is gone
  GSubprocess* child;
  GCancellable* cancellable = g_cancellable_new();
  std::string output;
  bool tooLong = false;
  double startedAtMs = static_cast<double>(g_get_monotonic_time()) / 1000.0;
  guint limit = 0;

  Run(SnapshotPoller* poller, GSubprocess* process) : owner(poller), child(process) {
    limit = g_timeout_add(
        kSnapshotLimitMs,
        [](gpointer data) -> gboolean {
          auto* run = static_cast<Run*>(data);
          // Returning G_SOURCE_REMOVE ends this source, so the id is cleared to keep the
          // destructor from removing it a second time.
          run->limit = 0;
          g_subprocess_force_exit(run->child);
          return G_SOURCE_REMOVE;
        },
        this);
    readMore();
  }

  ~Run() {
    if (limit) g_source_remove(limit);
    g_object_unref(child);
    g_object_unref(cancellable);
  }

  void readMore() {
    g_input_stream_read_bytes_async(g_subprocess_get_stdout_pipe(child), 65536, G_PRIORITY_DEFAULT, cancellable, onRead,
                                    this);
  }

  static void onRead(GObject* source, GAsyncResult* result, gpointer data) {
    auto* run = static_cast<Run*>(data);
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, nullptr);
    gsize size = bytes ? g_bytes_get_size(bytes) : 0;
    // Tested before appending, so `output` never grows past kMaxSnapshotBytes.
    if (size > 0 && run->output.size() + size > kMaxSnapshotBytes) {
      run->tooLong = true;
      g_subprocess_force_exit(run->child);
    } else if (size > 0) {
      run->output.append(static_cast<const char*>(g_bytes_get_data(bytes, nullptr)), size);
    }
    if (bytes) g_bytes_unref(bytes);
    if (size > 0 && !run->tooLong) {
      run->readMore();
      return;
    }
    // End of output, or a failure: the exit status decides.
    g_subprocess_wait_async(run->child, nullptr, onExited, run);
  }

  static void onExited(GObject*, GAsyncResult*, gpointer data) {
    auto* run = static_cast<Run*>(data);
    SnapshotPoller* poller = run->owner;
    // The exit status may be asked for only after a normal exit, which a killed child did not
    // have.
    bool ok = !run->tooLong && g_subprocess_get_if_exited(run->child) && g_subprocess_get_exit_status(run->child) == 0;
    std::optional<std::vector<PlayerRecord>> players;
    if (ok) players = parseSnapshot(run->output);
    double startedAtMs = run->startedAtMs;
    delete run;
    if (!poller) return;
    // Cleared before the callback, so that a pollNow from inside it starts a child at once. The
    // callback must leave the poller alive, as again_ is read afterwards.
    poller->run_ = nullptr;
    if (poller->stopped_) return;
    poller->onResult_(std::move(players), startedAtMs);
    // However many pollNow calls came during the run, one further snapshot answers them.
    if (std::exchange(poller->again_, false) && !poller->stopped_) poller->poll();
  }
};

SnapshotPoller::SnapshotPoller(std::string preload, Result onResult)
    : preload_(std::move(preload)), onResult_(std::move(onResult)) {}

SnapshotPoller::~SnapshotPoller() {
  stop();
  if (run_) run_->owner = nullptr;
}

void SnapshotPoller::start() {
  if (tick_) return;
  stopped_ = false;
  poll();
  // tick_ is still 0 here, so the unchanged interval does not return early and the timer is
  // created.
  setInterval(intervalMs_);
}

void SnapshotPoller::pollNow() {
  if (stopped_) return;
  if (run_) {
    again_ = true;
  } else {
    poll();
  }
}

void SnapshotPoller::setInterval(unsigned intervalMs) {
  // Replacing a running timer would restart its wait, so an unchanged interval leaves it alone.
  if (intervalMs == intervalMs_ && tick_) return;
  intervalMs_ = intervalMs;
  if (stopped_) return;
  if (tick_) g_source_remove(tick_);
  tick_ = g_timeout_add(
      intervalMs_,
      [](gpointer self) -> gboolean {
        static_cast<SnapshotPoller*>(self)->poll();
        return G_SOURCE_CONTINUE;
      },
      this);
}

void SnapshotPoller::stop() {
  stopped_ = true;
  if (tick_) g_source_remove(tick_);
  tick_ = 0;
  if (run_) {
    // Ends the pending read, while the kill lets the wait finish; run_ stays set until onExited.
    g_cancellable_cancel(run_->cancellable);
    g_subprocess_force_exit(run_->child);
  }
}

void SnapshotPoller::poll() {
  if (run_) return;  // the last one is still running
  auto flags = static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE);
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(flags);
  // Set in the child's environment alone, not in the host's own.
  g_subprocess_launcher_setenv(launcher, "LD_PRELOAD", preload_.c_str(), TRUE);
  GSubprocess* child = g_subprocess_launcher_spawn(launcher, nullptr, "/bin/true", nullptr);
  g_object_unref(launcher);
  if (!child) {
    // Reported from within this call, so start and pollNow may run the callback before they
    // return.
    onResult_(std::nullopt, static_cast<double>(g_get_monotonic_time()) / 1000.0);
    return;
  }
  run_ = new Run(this, child);
}

}  // namespace gp::host
