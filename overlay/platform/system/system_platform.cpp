#include "platform/system/system_platform.h"

#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/system/output_writer.h"
#include "platform/system/sound.h"

namespace gp {

namespace {

// One queued piece of work; the idle sources of one priority run in the order they were added.
struct Work {
  std::function<void()> fn;
};

gboolean runWork(gpointer data) {
  static_cast<Work*>(data)->fn();
  return G_SOURCE_REMOVE;
}

void freeWork(gpointer data) { delete static_cast<Work*>(data); }

class GlibTimer : public Timer {
 public:
  GlibTimer(Duration delay, std::function<void()> action) : action_(std::move(action)) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(delay).count();
    source_ = g_timeout_source_new(static_cast<guint>(ms < 0 ? 0 : ms));
    g_source_set_callback(source_, &GlibTimer::fire, this, nullptr);
    g_source_attach(source_, nullptr);
  }
  ~GlibTimer() override { cancel(); }
  void cancel() override {
    if (!source_) return;
    g_source_destroy(source_);
    g_source_unref(source_);
    source_ = nullptr;
  }

 private:
  static gboolean fire(gpointer data) {
    auto* self = static_cast<GlibTimer*>(data);
    // One-shot: detach first, so the action may cancel or replace this timer freely.
    g_source_unref(self->source_);
    self->source_ = nullptr;
    auto action = self->action_;
    action();
    return G_SOURCE_REMOVE;
  }

  std::function<void()> action_;
  GSource* source_ = nullptr;
};

struct SignalHandler {
  std::function<void()> fn;
};

gboolean runSignal(gpointer data) {
  static_cast<SignalHandler*>(data)->fn();
  return G_SOURCE_CONTINUE;
}

}  // namespace

void postAt(gint priority, std::function<void()> work) {
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, priority);
  g_source_set_callback(source, runWork, new Work{std::move(work)}, freeWork);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

struct SystemPlatform::Impl {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  SoundPlayer sound;
  std::function<void(std::deque<std::string>&)> merge;
  // Made with the first event, after the merge is set.
  std::unique_ptr<OutputWriter> output;
  std::vector<std::unique_ptr<SignalHandler>> signals;
  ~Impl() { g_main_loop_unref(loop); }
};

SystemPlatform::SystemPlatform() : impl_(std::make_unique<Impl>()) {}
SystemPlatform::~SystemPlatform() = default;

TimePoint SystemPlatform::now() const { return Clock::now(); }

std::unique_ptr<Timer> SystemPlatform::startTimer(Duration delay, std::function<void()> action) {
  return std::make_unique<GlibTimer>(delay, std::move(action));
}

void SystemPlatform::writeOutput(std::string_view bytes) {
  // Queued for the writer thread: a host that stops reading never holds the main loop.
  if (!impl_->output) impl_->output = std::make_unique<OutputWriter>(STDOUT_FILENO, impl_->merge);
  impl_->output->write(std::string(bytes));
}

void SystemPlatform::drainOutput(std::chrono::milliseconds within) {
  if (impl_->output) impl_->output->drain(within);
}

void SystemPlatform::setOutputMerge(std::function<void(std::deque<std::string>&)> merge) {
  impl_->merge = std::move(merge);
}

void SystemPlatform::playSound(const std::string& name) { impl_->sound.play(name); }

void SystemPlatform::requestTermination() { g_main_loop_quit(impl_->loop); }

void SystemPlatform::post(std::function<void()> work) {
  // Always a queued source, never a direct call: work posted from another thread must run on the
  // main thread, after everything posted before it.
  postAt(G_PRIORITY_DEFAULT, std::move(work));
}

void SystemPlatform::postUrgent(std::function<void()> work) { postAt(G_PRIORITY_HIGH, std::move(work)); }

void SystemPlatform::onSignal(int signum, std::function<void()> handler) {
  impl_->signals.push_back(std::make_unique<SignalHandler>(SignalHandler{std::move(handler)}));
  g_unix_signal_add(signum, runSignal, impl_->signals.back().get());
}

void SystemPlatform::run() { g_main_loop_run(impl_->loop); }

}  // namespace gp
