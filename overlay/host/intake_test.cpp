/*
 * Drives the intake through the fixture's `send` and looks at what is left in the overlay: its
 * state, the preview deadline, the running timers and whether it is shown. Time moves only through
 * `advance`, so the ends of a drag and of a preview are hit exactly.
 */
#include "host/intake.h"

#include "host/host_fixture.h"
#include "host/preview.h"

namespace gp {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using Intake = HostTest;

// Keys missing from the new object must vanish: the state is replaced, not merged.
TEST_F(Intake, ReplacesTheWholeState) {
  send({{"visible", true}, {"title", "a"}});
  send(json::object());
  EXPECT_EQ(overlay->state, json::object());
}

TEST_F(Intake, KeepsTheDraggedPositionWhileADragRuns) {
  struct Case {
    const char* name;
    json current;
    json incoming;
    json expectedX;  // null: the key is removed
    json expectedY;
  };
  const Case cases[] = {
      {"copied over the host's values",
       {{"positionX", 0.2}, {"positionY", 0.7}},
       {{"positionX", 0.9}, {"positionY", 0.1}},
       0.2,
       0.7},
      {"added when the host sent none", {{"positionX", 0.2}, {"positionY", 0.7}}, json::object(), 0.2, 0.7},
      {"removed when the current state has none",
       json::object(),
       {{"positionX", 0.9}, {"positionY", 0.1}},
       nullptr,
       nullptr},
      {"copied whatever its type", {{"positionX", "left"}}, {{"positionX", 0.9}}, "left", nullptr},
  };
  for (const auto& c : cases) {
    overlay->state = c.current;
    overlay->dragUntil = platform.now() + 300ms;
    send(c.incoming);
    // `value` gives its null default for an absent key, so a null expectation matches a removed
    // key.
    EXPECT_EQ(overlay->state.value("positionX", json()), c.expectedX) << c.name;
    EXPECT_EQ(overlay->state.value("positionY", json()), c.expectedY) << c.name;
  }
}

TEST_F(Intake, TakesTheHostsPositionOnceTheDragIsOver) {
  overlay->state = {{"positionX", 0.2}};
  overlay->dragUntil = platform.now() + 300ms;
  // The drag test in `applyState` is strict, so at exactly `dragUntil` the host's position already
  // counts.
  advance(300ms);
  send({{"positionX", 0.9}});
  EXPECT_EQ(overlay->state["positionX"], 0.9);
}

TEST_F(Intake, PreviewStartsAndRestartsWhileUnlocked) {
  send({{"preview", true}, {"visible", true}});
  EXPECT_EQ(overlay->previewUntil, platform.now() + 5s);
  advance(2s);
  send({{"preview", true}, {"visible", true}});
  EXPECT_EQ(overlay->previewUntil, platform.now() + 5s);
  EXPECT_EQ(platform.activeTimers(), 1u);  // the first timer was replaced
  advance(4s);
  EXPECT_TRUE(shown());  // 6 s after the first line, 4 s after the second
  // Now 5 s after the second line, 7 s after the first: the timer fires, clears the deadline and
  // renders.
  advance(1s);
  EXPECT_EQ(overlay->previewUntil, distantPast);
  EXPECT_FALSE(shown());
}

// Only a true `preview` touches the deadline, so ordinary state lines can arrive mid-preview
// without cutting it short.
TEST_F(Intake, PreviewFalseOrAbsentDoesNotEndIt) {
  send({{"preview", true}, {"visible", true}});
  TimePoint until = overlay->previewUntil;
  send({{"preview", false}, {"visible", true}});
  send({{"visible", true}});
  EXPECT_EQ(overlay->previewUntil, until);
  EXPECT_TRUE(shown());
}

TEST_F(Intake, NoPreviewWhileLocked) {
  start(true);
  send({{"preview", true}, {"visible", false}});
  EXPECT_EQ(overlay->previewUntil, distantPast);
  EXPECT_EQ(platform.activeTimers(), 0u);
}

TEST_F(Intake, PreviewMustBeABoolean) {
  // Neither 1 nor "true" is converted; both count as false.
  send({{"preview", 1}, {"visible", true}});
  send({{"preview", "true"}, {"visible", true}});
  EXPECT_EQ(overlay->previewUntil, distantPast);
  EXPECT_FALSE(shown());
}

}  // namespace
}  // namespace gp
