#include "host/window_server_events.h"

#include <string>

#include "host/host_fixture.h"
#include "host/lock_handlers.h"
#include "platform/spaces/spaces_twin.h"
#include "platform/system/shared_library.h"

namespace gp {
namespace {

using nlohmann::json;

const json kError = {{"error", "Native lock-screen space is unavailable on this macOS version."}};
const json kShownState = {{"visible", true}, {"line", "la la"}};

class WindowServerEvents : public HostTest {
 protected:
  void connect(Overlay& made) override {
    HostTest::connect(made);
    connectWindowServerEvents(made);
  }
};

TEST_F(WindowServerEvents, PanelTakenAwayWhileLockedFailsTheSpaceOncePerLock) {
  start(true);
  send(kShownState);
  ASSERT_TRUE(shown());
  ASSERT_TRUE(overlay->space);

  overlay->panel.didLeaveScreen();
  EXPECT_FALSE(shown());
  EXPECT_FALSE(overlay->space) << "the space is given back";
  EXPECT_EQ(events(), (std::vector<json>{kError}));

  // Neither another report nor a new line brings it back during this lock.
  overlay->panel.didLeaveScreen();
  send(kShownState);
  EXPECT_FALSE(shown());
  EXPECT_EQ(events(), (std::vector<json>{}));

  // The next lock tries again.
  onScreenUnlocked(*overlay);
  onScreenLocked(*overlay);
  events();
  send(kShownState);
  EXPECT_TRUE(shown());
  EXPECT_TRUE(overlay->space);
  EXPECT_EQ(events(), (std::vector<json>{}));
}

TEST_F(WindowServerEvents, PanelTakenAwayOutsideTheLockScreenReportsNothing) {
  send({{"visible", true}, {"preview", true}, {"line", "preview"}});
  ASSERT_TRUE(shown());
  overlay->panel.didLeaveScreen();
  EXPECT_EQ(events(), (std::vector<json>{}));
  EXPECT_FALSE(overlay->spaceFailed);
}

TEST_F(WindowServerEvents, PanelHiddenUnderTheLockScreenIsReportedOncePerLockAndStaysShown) {
  start(true);
  send(kShownState);
  ASSERT_TRUE(shown());

  overlay->panel.didHide();
  overlay->panel.didHide();
  EXPECT_EQ(events(), (std::vector<json>{kError}));
  EXPECT_TRUE(shown()) << "the panel stays, to be seen again once uncovered";
  EXPECT_TRUE(overlay->space);
  send(kShownState);
  EXPECT_TRUE(shown());
  EXPECT_EQ(events(), (std::vector<json>{}));

  // The space failing later in the same lock hides the panel without a second report.
  overlay->panel.didLeaveScreen();
  EXPECT_FALSE(shown());
  EXPECT_EQ(events(), (std::vector<json>{}));

  // A new lock may report again; hidden in preview mode reports nothing.
  onScreenUnlocked(*overlay);
  onScreenLocked(*overlay);
  events();
  send(kShownState);
  overlay->panel.didHide();
  EXPECT_EQ(events(), (std::vector<json>{kError}));
  onScreenUnlocked(*overlay);
  events();
  send({{"visible", true}, {"preview", true}, {"line", "preview"}});
  overlay->panel.didHide();
  EXPECT_EQ(events(), (std::vector<json>{}));
}

TEST_F(WindowServerEvents, ANewWindowGetsANewSpaceAndIsShownAgain) {
  // The test's own handle on the twin reads the calls the overlay's space makes.
  auto twin = SharedLibrary::open(kWorkingSpaces);
  ASSERT_TRUE(twin);
  twin->function<SpacesTwinResetFn>("spacesTwinReset")();
  auto journal = [&] { return std::string(twin->function<SpacesTwinJournalFn>("spacesTwinJournal")()); };

  start(true);
  send(kShownState);
  ASSERT_TRUE(shown());
  ASSERT_NE(journal().find("SLSSpaceAddWindowsAndRemoveFromSpaces(41,5,[42],7)"), std::string::npos);
  twin->function<SpacesTwinResetFn>("spacesTwinReset")();
  int orders = presenter.ordersFront;

  presenter.window = 43;
  overlay->panel.windowReplaced();
  EXPECT_EQ(journal(),
            "SLSHideSpaces(41,[5]) SLSSpaceDestroy(41,5) SLSMainConnectionID() SLSSpaceCreate(41,1,0) "
            "SLSSpaceSetAbsoluteLevel(41,5,400) SLSSpaceAddWindowsAndRemoveFromSpaces(41,5,[43],7) "
            "SLSShowSpaces(41,[5])");
  EXPECT_TRUE(shown());
  EXPECT_GT(presenter.ordersFront, orders);
  EXPECT_EQ(events(), (std::vector<json>{}));
}

TEST_F(WindowServerEvents, ShellExtensionGoneWhileShowingFailsAfterTheGraceOnly) {
  start(true, kWorkingSpaces, &shell);
  send(kShownState);
  ASSERT_TRUE(shell.showing);

  // Away and back within the grace, as the shell does around a lock: nothing to report.
  shell.leave();
  advance(kShellExtensionGrace / 2);
  shell.present = true;
  advance(kShellExtensionGrace);
  EXPECT_EQ(events(), (std::vector<json>{}));
  EXPECT_TRUE(overlay->route.routedToShell());

  // Away for good: reported once, and nothing shows for the rest of this lock.
  shell.leave();
  advance(kShellExtensionGrace - std::chrono::milliseconds(1));
  EXPECT_EQ(events(), (std::vector<json>{}));
  advance(std::chrono::milliseconds(1));
  EXPECT_EQ(events(), (std::vector<json>{kError}));
  EXPECT_FALSE(overlay->route.routedToShell());
  shell.present = true;
  send(kShownState);
  EXPECT_FALSE(shell.showing);
  EXPECT_EQ(events(), (std::vector<json>{}));

  // Unlocking during the grace reports nothing.
  onScreenUnlocked(*overlay);
  onScreenLocked(*overlay);
  send(kShownState);
  ASSERT_TRUE(shell.showing);
  shell.leave();
  onScreenUnlocked(*overlay);
  advance(kShellExtensionGrace * 2);
  EXPECT_EQ(events(), (std::vector<json>{{{"locked", false}}, {{"locked", true}}, {{"locked", false}}}));
}

}  // namespace
}  // namespace gp
