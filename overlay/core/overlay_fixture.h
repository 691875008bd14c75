#pragma once
// A fresh overlay on the fake platform, for the unit tests of the levels that work on it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/overlay.h"
#include "platform/system/fake_platform.h"

namespace gp {

// A spaces library that always succeeds (the test twin, which keeps its spaces in memory), and a
// path that cannot be opened.
inline const std::string kWorkingSpaces = std::string(GP_SPACES_TWIN_DIR) + "/libwindowspaces_twin_full.so";
inline const std::string kMissingSpaces = "/nonexistent/libwindowspaces.so";

class OverlayTest : public testing::Test {
 protected:
  void start(bool locked, std::string spaces = kWorkingSpaces, ShellLockScreen* shellLockScreen = nullptr) {
    overlay = std::make_unique<Overlay>(platform, presenter, locked, std::move(spaces), shellLockScreen);
    connect(*overlay);
  }
  void SetUp() override { start(false); }
  // What a level above connects to each overlay made, as the program does at start-up.
  virtual void connect(Overlay&) {}

  void advance(std::chrono::milliseconds by) { platform.advance(by); }
  std::vector<nlohmann::json> events() {
    std::vector<nlohmann::json> parsed;
    for (const auto& line : platform.takeLines()) parsed.push_back(nlohmann::json::parse(line));
    return parsed;
  }
  bool shown() const { return overlay->panel.isVisible(); }
  const Rect& frame() const { return overlay->panel.frame(); }

  FakePlatform platform;
  FakePresenter presenter{platform.journal};  // one ordered journal for both fakes
  FakeShellLockScreen shell;                  // given to the overlays that a test starts on a shell
  std::unique_ptr<Overlay> overlay;
};

}  // namespace gp
