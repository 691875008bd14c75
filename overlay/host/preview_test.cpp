/*
 * Tests how the preview is closed, by presses and releases at points on the panel and by calling
 * closePreview directly. The click tests first send a line with the preview on, so that the close
 * button is there to hit. They then compare what is shown, and the events sent to the host, with
 * what the gesture should cause.
 */
#include "host/preview.h"

#include "host/host_fixture.h"

namespace gp {
namespace {

using nlohmann::json;

using Preview = HostTest;

const json kPreviewLine = {{"preview", true}, {"visible", true}, {"line", "la la"}};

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
  // Entries from showing the preview must go, or indexOf could find one of them instead of what
  // the clicks cause.
  platform.journal.entries.clear();

  click(*overlay, button, button);
  click(*overlay, button, button);  // the button is gone: the second click does nothing

  const auto& journal = platform.journal;
  int hidden = journal.indexOf("orderOut");
  int reported = journal.indexOf(R"(write {"previewClosed":true})");
  // Without this check a missing "orderOut", given as a negative index, would pass the order
  // comparison below.
  ASSERT_GE(hidden, 0);
  EXPECT_LT(hidden, reported) << "the overlay is hidden before the host hears of it";
  EXPECT_EQ(events(), (std::vector<json>{{{"previewClosed", true}}}));
  // The closed preview may leave neither an end time nor a running timer behind.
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
    // Starts each case unlocked and afresh, so a preview closed by the case before has no effect
    // here.
    start(false);
    send(kPreviewLine);
    Point button = closeButtonCentre(*overlay);
    // Far enough left of the centre, at the same height, to miss the button.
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
  // Called directly, since no preview line was sent and there is no button to click.
  closePreview(*overlay);
  EXPECT_EQ(events(), (std::vector<json>{}));
}

TEST_F(Preview, CloseWithoutPreviewStillRendersAndReports) {
  closePreview(*overlay);
  EXPECT_EQ(events(), (std::vector<json>{{{"previewClosed", true}}}));
}

}  // namespace
}  // namespace gp
