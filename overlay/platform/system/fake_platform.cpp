/*
 * Simulates a clock with timers and records effects in memory. The timer list and the handle given
 * to the caller share one pending record: cancelling only flags it, and advance later drops
 * flagged records and runs the due ones on the caller's thread. Output, sounds and termination go
 * both to their own fields and, in call order, to the journal.
 */
#include "platform/system/fake_platform.h"

#include <algorithm>

namespace gp {

int FakeJournal::indexOf(const std::string& entry) const {
  auto it = std::find(entries.begin(), entries.end(), entry);
  return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
}

void FakePlatform::writeOutput(std::string_view bytes) {
  output.append(bytes);
  std::string_view line = bytes;
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  journal.record("write " + std::string(line));
}

void FakePlatform::playSound(const std::string& name) {
  sounds.push_back(name);
  journal.record("sound " + name);
}

void FakePlatform::requestTermination() {
  terminationRequested = true;
  journal.record("terminate");
}

class FakePlatform::FakeTimer : public Timer {
 public:
  explicit FakeTimer(std::shared_ptr<Pending> pending) : pending_(std::move(pending)) {}
  // Dropping the handle cancels the timer, so a caller must hold it until the action has run.
  ~FakeTimer() override { cancel(); }
  void cancel() override { pending_->cancelled = true; }

 private:
  std::shared_ptr<Pending> pending_;
};

std::unique_ptr<Timer> FakePlatform::startTimer(Duration delay, std::function<void()> action) {
  auto pending = std::make_shared<Pending>(Pending{now_ + delay, std::move(action)});
  timers_.push_back(pending);
  return std::make_unique<FakeTimer>(pending);
}

void FakePlatform::advance(Duration by) {
  const TimePoint until = now_ + by;
  while (true) {
    // Repeated every round, since an action may cancel or start timers; with advance(5s), one that
    // fires at 2s and starts a 3s timer sees that one fire too.
    std::erase_if(timers_, [](const auto& t) { return t->cancelled; });
    auto next =
        std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) { return a->due < b->due; });
    if (next == timers_.end() || (*next)->due > until) break;
    // This copy keeps the record and its action alive after the erase, even if the action drops
    // its handle.
    auto timer = *next;
    timers_.erase(next);
    // A negative delay gives a due time in the past; the clock must not run backwards for it.
    now_ = std::max(now_, timer->due);
    timer->cancelled = true;  // one-shot
    timer->action();
  }
  now_ = until;
}

std::vector<std::string> FakePlatform::takeLines() {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t lf = output.find('\n', start);
    if (lf == std::string::npos) break;
    lines.push_back(output.substr(start, lf - start));
    start = lf + 1;
  }
  // An unfinished line stays for the next call: "a\nb" returns "a" and leaves "b".
  output.erase(0, start);
  return lines;
}

std::size_t FakePlatform::activeTimers() const {
  // Cancelled records linger until the next advance, so the list's size would count too many.
  return static_cast<std::size_t>(
      std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->cancelled; }));
}

}  // namespace gp
