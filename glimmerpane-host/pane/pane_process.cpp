#include "pane/pane_process.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

#include <gio/gio.h>

#include "pane/line_buffer.h"

namespace gp::host {

struct PaneProcess::Child : std::enable_shared_from_this<Child> {
  PaneProcess* owner;  // none once the PaneProcess is gone
  GSubprocess* process;
  GCancellable* cancellable = g_cancellable_new();
  LineBuffer events;
  gint64 startedAtUs = g_get_monotonic_time();
  bool writing = false;

  Child(PaneProcess* overlay, GSubprocess* subprocess)
      : owner(overlay), process(subprocess), events(kMaxEventBytes, [this](std::string_view line) {
          if (owner) owner->onEvent_(parsePaneEvent(line));
        }) {}

  ~Child() {
    g_object_unref(process);
    g_object_unref(cancellable);
  }

  // Each pending operation holds the child alive through its own reference.
  gpointer ref() { return new std::shared_ptr<Child>(shared_from_this()); }
  static std::shared_ptr<Child> take(gpointer data) {
    auto* held = static_cast<std::shared_ptr<Child>*>(data);
    std::shared_ptr<Child> child = std::move(*held);
    delete held;
    return child;
  }

  void watch() {
    readEvents();
    g_subprocess_wait_async(process, nullptr, onExited, ref());
  }

  void readEvents() {
    g_input_stream_read_bytes_async(g_subprocess_get_stdout_pipe(process), 65536, G_PRIORITY_DEFAULT, cancellable,
                                    onRead, ref());
  }

  static void onRead(GObject* source, GAsyncResult* result, gpointer data) {
    auto child = take(data);
    GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, nullptr);
    if (!bytes) return;
    gsize size = 0;
    auto* chunk = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    if (size > 0) child->events.feed({chunk, size});
    g_bytes_unref(bytes);
    if (size > 0) child->readEvents();
  }

  static void onExited(GObject*, GAsyncResult*, gpointer data) {
    auto child = take(data);
    if (child->owner) child->owner->onChildEnded(*child);
  }

  void send(std::string line) {
    writing = true;
    auto* op = new std::pair<std::shared_ptr<Child>, std::string>(shared_from_this(), std::move(line) + "\n");
    g_output_stream_write_all_async(g_subprocess_get_stdin_pipe(process), op->second.data(), op->second.size(),
                                    G_PRIORITY_DEFAULT, cancellable, onWritten, op);
  }

  static void onWritten(GObject* source, GAsyncResult* result, gpointer data) {
    auto* op = static_cast<std::pair<std::shared_ptr<Child>, std::string>*>(data);
    std::shared_ptr<Child> child = std::move(op->first);
    delete op;
    // A failed write means the child is ending; its wait reports that.
    g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, nullptr);
    child->writing = false;
    PaneProcess* owner = child->owner;
    if (owner && owner->child_ == child && owner->waitingLine_) {
      std::string next = std::move(*owner->waitingLine_);
      owner->waitingLine_.reset();
      child->send(std::move(next));
    }
  }
};

PaneProcess::PaneProcess(std::string program, std::function<void(const PaneEvent&)> onEvent)
    : program_(std::move(program)), onEvent_(std::move(onEvent)) {}

PaneProcess::~PaneProcess() {
  if (restartTimer_) g_source_remove(restartTimer_);
  if (stopTimer_) g_source_remove(stopTimer_);
  if (child_) {
    child_->owner = nullptr;
    g_subprocess_force_exit(child_->process);
  }
}

void PaneProcess::start() {
  stopping_ = false;
  if (!child_ && !restartTimer_) spawn();
}

void PaneProcess::spawn() {
  auto flags = static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE);
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(flags);
  // A group of its own: Ctrl-C in a terminal reaches the host alone, which then ends the child
  // in order instead of seeing it die and starting it again.
  g_subprocess_launcher_set_child_setup(
      launcher, [](gpointer) { ::setpgid(0, 0); }, nullptr, nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_launcher_spawn(launcher, &error, program_.c_str(), nullptr);
  g_object_unref(launcher);
  if (!process) {
    std::fprintf(stderr, "glimmerpane-host: cannot start %s: %s\n", program_.c_str(), error->message);
    g_error_free(error);
    scheduleRestart();
    return;
  }
  child_ = std::make_shared<Child>(this, process);
  child_->watch();
  ++starts_;
  g_debug("glimmerpane started (%s, pid %s, start %u)", program_.c_str(), g_subprocess_get_identifier(process),
          starts_);
}

void PaneProcess::scheduleRestart() {
  std::fprintf(stderr, "glimmerpane-host: starting glimmerpane again in %u s\n", restartDelayMs_ / 1000);
  g_debug("glimmerpane restart in %u ms", restartDelayMs_);
  restartTimer_ = g_timeout_add(
      restartDelayMs_,
      [](gpointer self) -> gboolean {
        auto* overlay = static_cast<PaneProcess*>(self);
        overlay->restartTimer_ = 0;
        overlay->spawn();
        return G_SOURCE_REMOVE;
      },
      this);
  restartDelayMs_ = std::min(restartDelayMs_ * 2, kMaxRestartDelayMs);
}

void PaneProcess::onChildEnded(Child& child) {
  if (child_.get() != &child) return;
  std::shared_ptr<Child> ended = std::move(child_);
  waitingLine_.reset();
  if (stopping_) {
    if (stopTimer_) g_source_remove(stopTimer_);
    stopTimer_ = 0;
    if (stopped_) std::exchange(stopped_, nullptr)();
    return;
  }
  GSubprocess* process = ended->process;
  if (g_subprocess_get_if_signaled(process)) {
    std::fprintf(stderr, "glimmerpane-host: glimmerpane ended by signal %d\n", g_subprocess_get_term_sig(process));
  } else {
    std::fprintf(stderr, "glimmerpane-host: glimmerpane ended with status %d\n", g_subprocess_get_exit_status(process));
  }
  if (g_get_monotonic_time() - ended->startedAtUs >= kHealthyRunUs) restartDelayMs_ = kFirstRestartDelayMs;
  scheduleRestart();
}

void PaneProcess::write(std::string line) {
  if (!child_ || stopping_) return;
  if (child_->writing) {
    waitingLine_ = std::move(line);
  } else {
    child_->send(std::move(line));
  }
}

void PaneProcess::stop(std::function<void()> done) {
  stopping_ = true;
  if (restartTimer_) g_source_remove(restartTimer_);
  restartTimer_ = 0;
  if (!child_) {
    done();
    return;
  }
  stopped_ = std::move(done);
  g_subprocess_send_signal(child_->process, SIGTERM);
  stopTimer_ = g_timeout_add(
      kStopLimitMs,
      [](gpointer self) -> gboolean {
        auto* overlay = static_cast<PaneProcess*>(self);
        overlay->stopTimer_ = 0;
        if (overlay->child_) g_subprocess_force_exit(overlay->child_->process);
        return G_SOURCE_REMOVE;
      },
      this);
}

}  // namespace gp::host
