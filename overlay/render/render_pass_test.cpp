/*
 * Drives render() through the fixture's send() and checks what reaches the panel, the close
 * button, the lock-screen space, the shell and the host. The tests set up a locked or unlocked
 * overlay, send one or more states and read the fakes afterwards. Several send twice on purpose,
 * since the space, the route to the shell and the error report carry over from one pass to the
 * next.
 */
#include "render/render_pass.h"

#include "render/render_fixture.h"

namespace gp {
namespace {

using nlohmann::json;

using RenderPass = RenderTest;

TEST_F(RenderPass, VisibilityGate) {
  struct Case {
    const char* name;
    bool locked;
    bool preview;
    json visible;  // null: absent
    bool shows;
  };
  // The string "true" is not a boolean, so the default of false stands and the panel stays hidden,
  // just as when the member is absent.
  const Case cases[] = {
      {"unlocked, no preview", false, false, true, false},
      {"unlocked, preview", false, true, true, true},
      {"preview, visible false", false, true, false, false},
      {"preview, visible absent", false, true, nullptr, false},
      {"preview, visible as a string", false, true, "true", false},
      {"locked, visible", true, false, true, true},
      {"locked, not visible", true, false, false, false},
  };
  for (const auto& c : cases) {
    start(c.locked);
    json state = {{"line", "x"}, {"preview", c.preview}};
    if (!c.visible.is_null()) state["visible"] = c.visible;
    send(state);
    EXPECT_EQ(shown(), c.shows) << c.name;
    // An unlocked preview shows without a space, because render() makes one only while locked and
    // after the visibility gate.
    EXPECT_EQ(bool(overlay->space), c.locked && c.shows) << c.name;
  }
}

TEST_F(RenderPass, MouseHandlingAndCloseButton) {
  struct Case {
    const char* name;
    bool locked;
    json state;
    bool ignores;
    bool closeShown;
  };
  // A lockPosition of 0 is a number, not false, so the default of true stands and clicks still
  // pass through. The close button needs a preview and an unlocked overlay together.
  const Case cases[] = {
      {"preview", false, {{"preview", true}, {"visible", true}}, false, true},
      {"unlocked, no preview", false, {{"visible", true}}, true, false},
      {"locked, lockPosition absent", true, {{"visible", true}}, true, false},
      {"locked, lockPosition true", true, {{"visible", true}, {"lockPosition", true}}, true, false},
      {"locked, lockPosition false", true, {{"visible", true}, {"lockPosition", false}}, false, false},
      {"locked, lockPosition not a boolean", true, {{"visible", true}, {"lockPosition", 0}}, true, false},
  };
  for (const auto& c : cases) {
    start(c.locked);
    send(c.state);
    EXPECT_EQ(overlay->panel.ignoresMouseEvents(), c.ignores) << c.name;
    EXPECT_EQ(overlay->panel.isMovableByWindowBackground(), !c.ignores) << c.name;
    EXPECT_EQ(!overlay->closeButton.isHidden(), c.closeShown) << c.name;
  }
}

TEST_F(RenderPass, SizesAndPlacesOnTheMainScreen) {
  struct Case {
    json state;
    Rect frame;
  };
  // Style names match by exact case, so "Wide" gets the narrow size. With a track but no line the
  // panel is 90 high and sits at 135 - 45 = 90. A positionX of "0" is a string, so 0.5 is used
  // instead.
  const Case cases[] = {
      {{{"line", "x"}}, {540, 79, 360, 112}},
      {{{"line", "x"}, {"showTrack", true}}, {540, 40, 360, 190}},
      {{{"line", "x"}, {"showTrack", true}, {"style", "wide"}}, {440, 48, 560, 174}},
      {{{"line", "x"}, {"showTrack", true}, {"style", "Wide"}}, {540, 40, 360, 190}},
      {{{"showTrack", true}, {"style", "vinyl"}}, {540, 90, 360, 90}},
      {{{"line", "x"}, {"positionX", 0}, {"positionY", 1}}, {12, 900 - 112 - 12, 360, 112}},
      {{{"line", "x"}, {"positionX", "0"}}, {540, 79, 360, 112}},
  };
  // The cases share one overlay. Each send replaces the whole state, so a style or position from
  // one case does not reach the next.
  for (const auto& c : cases) {
    json state = c.state;
    state["preview"] = true;
    state["visible"] = true;
    send(state);
    EXPECT_EQ(frame(), c.frame) << state.dump();
    EXPECT_EQ(overlay->glass.frame(), (Rect{0, 0, c.frame.width, c.frame.height})) << state.dump();
    // render() raises this flag around its own sizing and moving, and must lower it again on each
    // way out.
    EXPECT_FALSE(overlay->placing);
  }
}

// The expected frame equals the default one because the fallback screen is also 1440 x 900.
TEST_F(RenderPass, WithoutAScreenUsesTheStandardOne) {
  presenter.screen.reset();
  send({{"preview", true}, {"visible", true}});
  EXPECT_EQ(frame(), (Rect{540, 79, 360, 112}));
}

// Ordering front is repeated even when the panel is already up: render() does not check for that.
TEST_F(RenderPass, EveryShowingPassOrdersFront) {
  send({{"preview", true}, {"visible", true}});
  send({{"preview", true}, {"visible", true}});
  EXPECT_EQ(presenter.ordersFront, 2);
}

TEST_F(RenderPass, SpaceLivesUntilHideAndIsMadeAgainAfter) {
  start(true);
  send({{"visible", true}});
  ASSERT_TRUE(overlay->space);
  LockScreenSpace* first = overlay->space.get();
  send({{"visible", true}, {"line", "x"}});
  // The second pass finds the space in place and keeps it; making another would change the
  // pointer.
  EXPECT_EQ(overlay->space.get(), first);
  send({{"visible", false}});
  EXPECT_FALSE(overlay->space);
  send({{"visible", true}});
  // Checks only that a space exists: a new one may get the old address, so comparing with first
  // would prove nothing.
  EXPECT_TRUE(overlay->space);
}

// Must match the text in render_pass.cpp, where the constant is local to that file.
const nlohmann::json kSpaceError = {{"error", "Native lock-screen space is unavailable on this macOS version."}};

// How the panel reaches the lock screen, by what the desktop offers.
TEST_F(RenderPass, ChoosesTheShellExtensionTheWindowOrReportsNeither) {
  struct Case {
    const char* desktop;
    bool extension;
    bool shellCovers;
    std::string spaces;
    bool onShell, inSpace, error;
  };
  // The extension is asked for first, so it wins even where spaces work. A shell that covers
  // windows rules the space out before the library is tried, which is why the third row fails with
  // a working one.
  const Case cases[] = {
      {"GNOME with the extension", true, true, kWorkingSpaces, true, false, false},
      {"the extension without a covering shell", true, false, kWorkingSpaces, true, false, false},
      {"GNOME without the extension", false, true, kWorkingSpaces, false, false, true},
      {"an X11 locker", false, false, kWorkingSpaces, false, true, false},
      {"an X11 locker without spaces", false, false, kMissingSpaces, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desktop);
    // A fresh fake for each case, as showing and frames would otherwise carry over; the
    // order-front count is reset for the same reason.
    shell = FakeShellLockScreen{};
    shell.present = c.extension;
    shell.covers = c.shellCovers;
    presenter.ordersFront = 0;
    start(true, c.spaces, &shell);
    platform.takeLines();
    send({{"visible", true}, {"line", "la"}});
    send({{"visible", true}, {"line", "la la"}});
    EXPECT_EQ(overlay->route.routedToShell(), c.onShell);
    EXPECT_EQ(shell.showing, c.onShell);
    EXPECT_EQ(shell.frames, c.onShell ? 2 : 0);
    EXPECT_EQ(static_cast<bool>(overlay->space), c.inSpace);
    EXPECT_EQ(presenter.ordersFront, c.inSpace ? 2 : 0) << "the window shows only in a space";
    // One error for two passes: the first failure sets spaceFailed, and the second pass returns
    // before trying again.
    EXPECT_EQ(events(), c.error ? std::vector<nlohmann::json>{kSpaceError} : std::vector<nlohmann::json>{});
  }
}

TEST_F(RenderPass, ShellGetsTheFrameAtItsPlaceFromTheMonitorsTop) {
  start(true, kWorkingSpaces, &shell);
  // Two pixels per point double the frame's size to 720 x 224, while its place stays in points.
  shell.pixelsPerPoint = 2;
  send({{"visible", true}, {"line", "la"}});
  // 360 x 112 at (540, 79) from the lower left of 1440 x 900: 709 points from the top.
  EXPECT_EQ(shell.size, (Size{720, 224}));
  EXPECT_EQ(shell.frameScale, 2);
  EXPECT_EQ(shell.place, (Point{540, 709}));

  // With no display, the shell's monitor is the screen placed on.
  presenter.screen = std::nullopt;
  shell.screen = Rect{0, 0, 1280, 800};
  send({{"visible", true}, {"line", "la"}, {"positionX", 0.0}, {"positionY", 1.0}});
  // At fraction 1 the lower edge is capped at 800 - 112 - 12 = 676, which leaves 800 - 676 - 112 =
  // 12 above the panel.
  EXPECT_EQ(shell.place, (Point{12, 12}));
}

TEST_F(RenderPass, UnlockOrHidingTakesTheFrameOffTheShellAndPreviewUsesTheWindow) {
  start(true, kWorkingSpaces, &shell);
  send({{"visible", true}, {"line", "la"}});
  ASSERT_TRUE(shell.showing);
  send({{"visible", false}});
  EXPECT_FALSE(shell.showing);
  EXPECT_FALSE(overlay->route.routedToShell());

  send({{"visible", true}, {"line", "la"}});
  ASSERT_TRUE(shell.showing);
  // Unlocks with no hiding pass in between, so the next render() itself has to take the frame off
  // the shell before the window shows the preview.
  overlay->locked = false;
  send({{"visible", true}, {"preview", true}, {"line", "la"}});
  EXPECT_FALSE(shell.showing) << "an unlocked preview is the window's";
  EXPECT_TRUE(presenter.shown);
}

}  // namespace
}  // namespace gp
