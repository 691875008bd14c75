#include "host/preview.h"

#include "host/host_fixture.h"

namespace gp {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using Preview = HostTest;

const json kPreviewLine = {{"preview", true}, {"visible", true}, {"line", "la la"}};

// Moves the panel as the user's drag does, through the presenter's input path.
void drag(Overlay& overlay, double x, double y) { overlay.panel.userMovedTo({x, y}); }

// The middle of the close button, in the panel's content coordinates (the glass fills the panel).
Point closeButtonCentre(const Overlay& overlay) {
  const Rect& button = overlay.closeButton.frame();
  return {button.midX(), button.midY()};
}

// A press and a release of the mouse button, as the presenter hands them to the panel.
void click(Overlay& overlay, Point press, Point release) {
  overlay.panel.pressAt(press);
  overlay.panel.releaseAt(release);
}

TEST_F(Preview, CloseButtonEndsPreviewOnceAndHidesFirst) {
  send(kPreviewLine);
  ASSERT_TRUE(shown());
  ASSERT_FALSE(overlay->closeButton.isHidden());
  Point button = closeButtonCentre(*overlay);
  platform.journal.entries.clear();

  click(*overlay, button, button);
  click(*overlay, button, button);  // the button is gone: the second click does nothing

  const auto& journal = platform.journal;
  int hidden = journal.indexOf("orderOut");
  int reported = journal.indexOf(R"(write {"previewClosed":true})");
  ASSERT_GE(hidden, 0);
  EXPECT_LT(hidden, reported) << "the overlay is hidden before the host hears of it";
  EXPECT_EQ(events(), (std::vector<json>{{{"previewClosed", true}}}));
  EXPECT_EQ(overlay->previewUntil, distantPast);
  EXPECT_EQ(platform.activeTimers(), 0u);
}

TEST_F(Preview, CloseButtonActsOnAReleaseOverItAfterAPressOnIt) {
  struct Case {
    const char* name;
    bool pressOnButton;
    bool releaseOnButton;
    bool closes;
  } cases[] = {
      {"press and release on the button", true, true, true},
      {"moved off before releasing", true, false, false},
      {"pressed elsewhere, released on the button", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start(false);
    send(kPreviewLine);
    Point button = closeButtonCentre(*overlay);
    Point elsewhere{button.x - 200, button.y};
    overlay->panel.pressAt(c.pressOnButton ? button : elsewhere);
    EXPECT_TRUE(shown()) << "a press alone closes nothing";
    EXPECT_EQ(events(), (std::vector<json>{}));
    overlay->panel.releaseAt(c.releaseOnButton ? button : elsewhere);
    EXPECT_EQ(shown(), !c.closes);
    EXPECT_EQ(events().size(), c.closes ? 1u : 0u);
  }
}

TEST_F(Preview, CloseWhileLockedDoesNothing) {
  start(true);
  closePreview(*overlay);
  EXPECT_EQ(events(), (std::vector<json>{}));
}

TEST_F(Preview, CloseWithoutPreviewStillRendersAndReports) {
  closePreview(*overlay);
  EXPECT_EQ(events(), (std::vector<json>{{{"previewClosed", true}}}));
}

TEST_F(Preview, ABurstOfMovesReportsTheLastPositionOnce) {
  send(kPreviewLine);
  for (int i = 0; i < 10; ++i) {
    drag(*overlay, 100 + 10 * i, 200);
    advance(50ms);
  }
  EXPECT_EQ(events(), (std::vector<json>{}));
  advance(100ms);  // 150 ms after the last move
  // Centre of the 360 × 112 panel at (190, 200): (370 / 1440, 256 / 900).
  EXPECT_EQ(events(), (std::vector<json>{{{"position", {{"x", 370.0 / 1440}, {"y", 256.0 / 900}}}}}));
  EXPECT_EQ(overlay->state["positionX"], 370.0 / 1440);
  EXPECT_EQ(overlay->state["positionY"], 256.0 / 900);
  advance(1s);
  EXPECT_EQ(events(), (std::vector<json>{}));
}

TEST_F(Preview, PositionIsClampedToTheScreen) {
  struct Case {
    double x, y;
    double expectedX, expectedY;
  };
  const Case cases[] = {
      {-400, 100, 0, 156.0 / 900},
      {1400, 100, 1, 156.0 / 900},
      {100, 2000, 280.0 / 1440, 1},
      {100, -500, 280.0 / 1440, 0},
  };
  send(kPreviewLine);
  for (const auto& c : cases) {
    drag(*overlay, c.x, c.y);
    advance(150ms);
    EXPECT_EQ(events(), (std::vector<json>{{{"position", {{"x", c.expectedX}, {"y", c.expectedY}}}}}))
        << c.x << "," << c.y;
  }
}

TEST_F(Preview, ScreenOfZeroSizeGivesOne) {
  send(kPreviewLine);
  presenter.screen = Rect{0, 0, 0, 0};
  drag(*overlay, 10, 10);
  advance(150ms);
  EXPECT_EQ(events(), (std::vector<json>{{{"position", {{"x", 1.0}, {"y", 1.0}}}}}));
}

TEST_F(Preview, MovesAreIgnoredWhenHiddenNotMovableOrPlacing) {
  drag(*overlay, 10, 10);  // hidden
  start(true);
  send({{"visible", true}, {"line", "x"}});  // locked, lockPosition absent: not movable
  ASSERT_TRUE(shown());
  drag(*overlay, 20, 20);
  advance(1s);
  EXPECT_EQ(overlay->dragUntil, distantPast);
  EXPECT_FALSE(overlay->state.contains("positionX"));
  // The render pass's own move while placing.
  start(false);
  send(kPreviewLine);
  send({{"preview", true}, {"visible", true}, {"line", "la"}, {"positionX", 0.1}});
  EXPECT_EQ(overlay->dragUntil, distantPast);
  EXPECT_EQ(events(), (std::vector<json>{}));
}

TEST_F(Preview, DragProtectsThePositionForAShortWhile) {
  send(kPreviewLine);
  drag(*overlay, 300, 300);
  advance(200ms);
  send({{"preview", true}, {"visible", true}, {"line", "la la"}, {"positionX", 0.9}, {"positionY", 0.9}});
  EXPECT_EQ(frame().x, 300);  // resized but not moved
  EXPECT_EQ(overlay->state["positionX"], 480.0 / 1440);
  advance(200ms);  // 0.4 s after the move
  send({{"preview", true}, {"visible", true}, {"line", "la la"}, {"positionX", 0.9}, {"positionY", 0.9}});
  EXPECT_EQ(overlay->state["positionX"], 0.9);
  EXPECT_EQ(frame().x, 1440 - 360 - 12);
}

TEST_F(Preview, LockedPanelMovesOnlyWithLockPositionFalse) {
  start(true);
  send({{"visible", true}, {"line", "x"}, {"lockPosition", false}});
  ASSERT_TRUE(overlay->panel.isMovableByWindowBackground());
  drag(*overlay, 20, 20);
  advance(150ms);
  EXPECT_EQ(events().size(), 1u);
}

}  // namespace
}  // namespace gp
