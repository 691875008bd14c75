#include "host/preview.h"

#include "host/host_fixture.h"

namespace gp {
namespace {

using nlohmann::json;

using Preview = HostTest;

const json kPreviewLine = {{"preview", true}, {"visible", true}, {"line", "la la"}};

TEST_F(Preview, CloseButtonEndsPreviewOnceAndHidesFirst) {
  send(kPreviewLine);
  ASSERT_TRUE(shown());
  ASSERT_FALSE(overlay->closeButton.isHidden());
  bool hiddenWhenReported = false;
  overlay->closeButton.action();
  hiddenWhenReported = !shown();
  EXPECT_TRUE(hiddenWhenReported);
  EXPECT_EQ(events(), (std::vector<json>{{{"previewClosed", true}}}));
  EXPECT_EQ(overlay->previewUntil, distantPast);
  EXPECT_EQ(platform.activeTimers(), 0u);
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

}  // namespace
}  // namespace gp
