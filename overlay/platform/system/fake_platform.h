#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/drawing/presenter.h"
#include "platform/drawing/shell_lock_screen.h"
#include "platform/system/platform.h"

namespace gp {

// One ordered record of what the fakes were asked to do, shared by the fake platform and the fake
// presenter, so that a test can check the order of drawing and reporting, not only the results.
// Entries: "write <bytes without the line feed>", "sound <name>", "terminate", "orderFront",
// "orderOut".
struct FakeJournal {
  std::vector<std::string> entries;
  void record(std::string entry) { entries.push_back(std::move(entry)); }
  // Where `entry` first appears, or -1.
  int indexOf(const std::string& entry) const;
};

// A platform for unit tests: a manual clock, timers that fire only when the clock is advanced,
// and a record of everything written and played.
class FakePlatform : public Platform {
 public:
  TimePoint now() const override { return now_; }
  std::unique_ptr<Timer> startTimer(Duration delay, std::function<void()> action) override;
  void writeOutput(std::string_view bytes) override;
  void playSound(const std::string& name) override;
  void requestTermination() override;

  // Moves the clock forward, firing due timers in order of their due time.
  void advance(Duration by);
  // The lines written so far, and forgets them.
  std::vector<std::string> takeLines();
  std::size_t activeTimers() const;

  std::string output;
  std::vector<std::string> sounds;
  FakeJournal journal;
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

// A presenter for unit tests: records what was shown, in its own journal or in one it shares with
// a fake platform, and offers a settable screen.
class FakePresenter : public Presenter {
 public:
  FakePresenter() : journal(ownJournal_) {}
  explicit FakePresenter(FakeJournal& shared) : journal(shared) {}

  void attach(Panel& attached) override { panel = &attached; }
  void orderFront() override {
    shown = true;
    ++ordersFront;
    journal.record("orderFront");
  }
  void orderOut() override {
    shown = false;
    journal.record("orderOut");
  }
  void frameChanged() override {}
  void mouseHandlingChanged() override {}
  std::uint64_t windowNumber() const override { return window; }
  std::optional<Rect> mainScreenFrame() const override { return screen; }

  Panel* panel = nullptr;
  bool shown = false;
  int ordersFront = 0;
  std::uint64_t window = 42;
  std::optional<Rect> screen = Rect{0, 0, 1440, 900};
  FakeJournal& journal;

 private:
  FakeJournal ownJournal_;  // bound before it is built, used only after
};

// A shell lock screen for unit tests: settable presence, a record of the frames shown.
class FakeShellLockScreen : public ShellLockScreen {
 public:
  bool extensionPresent() const override { return present; }
  bool coversWindows() const override { return covers; }
  std::optional<Rect> monitor() const override { return screen; }
  double scale() const override { return pixelsPerPoint; }
  void show(const Bitmap& frame, double s, Point topLeft) override {
    showing = true;
    ++frames;
    size = {static_cast<double>(frame.width), static_cast<double>(frame.height)};
    frameScale = s;
    place = topLeft;
  }
  void hide() override { showing = false; }
  // The extension leaves the bus.
  void leave() {
    present = false;
    if (extensionLeft) extensionLeft();
  }

  bool present = true;
  bool covers = true;
  std::optional<Rect> screen;
  double pixelsPerPoint = 1;
  bool showing = false;
  int frames = 0;
  Size size;
  double frameScale = 0;
  Point place;
};

}  // namespace gp
