#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"
#include "presenter.h"

namespace gp {

// A platform for unit tests: a manual clock, timers that fire only when the clock is advanced,
// and a record of everything written and played.
class FakePlatform : public Platform {
 public:
  TimePoint now() const override { return now_; }
  std::unique_ptr<Timer> startTimer(Duration delay, std::function<void()> action) override;
  void writeOutput(std::string_view bytes) override { output.append(bytes); }
  void playSound(const std::string& name) override { sounds.push_back(name); }
  void requestTermination() override { terminationRequested = true; }

  // Moves the clock forward, firing due timers in order of their due time.
  void advance(Duration by);
  // The lines written so far, and forgets them.
  std::vector<std::string> takeLines();
  std::size_t activeTimers() const;

  std::string output;
  std::vector<std::string> sounds;
  bool terminationRequested = false;

 private:
  struct Pending {
    TimePoint due;
    std::function<void()> action;
    bool cancelled = false;
  };
  class FakeTimer;

  TimePoint now_ = TimePoint(std::chrono::hours(1));
  std::vector<std::shared_ptr<Pending>> timers_;
};

// A presenter for unit tests: records what was shown and offers a settable screen.
class FakePresenter : public Presenter {
 public:
  void attach(Panel& attached) override { panel = &attached; }
  void orderFront() override {
    shown = true;
    ++ordersFront;
  }
  void orderOut() override { shown = false; }
  void frameChanged() override {}
  void mouseHandlingChanged() override {}
  std::uint64_t windowNumber() const override { return 42; }
  std::optional<Rect> mainScreenFrame() const override { return screen; }

  Panel* panel = nullptr;
  bool shown = false;
  int ordersFront = 0;
  std::optional<Rect> screen = Rect{0, 0, 1440, 900};
};

}  // namespace gp
