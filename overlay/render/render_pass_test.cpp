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
  const Case cases[] = {
      {{{"line", "x"}}, {540, 79, 360, 112}},
      {{{"line", "x"}, {"showTrack", true}}, {540, 40, 360, 190}},
      {{{"line", "x"}, {"showTrack", true}, {"style", "wide"}}, {440, 48, 560, 174}},
      {{{"line", "x"}, {"showTrack", true}, {"style", "Wide"}}, {540, 40, 360, 190}},
      {{{"showTrack", true}, {"style", "vinyl"}}, {540, 90, 360, 90}},
      {{{"line", "x"}, {"positionX", 0}, {"positionY", 1}}, {12, 900 - 112 - 12, 360, 112}},
      {{{"line", "x"}, {"positionX", "0"}}, {540, 79, 360, 112}},
  };
  for (const auto& c : cases) {
    json state = c.state;
    state["preview"] = true;
    state["visible"] = true;
    send(state);
    EXPECT_EQ(frame(), c.frame) << state.dump();
    EXPECT_EQ(overlay->glass.frame(), (Rect{0, 0, c.frame.width, c.frame.height})) << state.dump();
    EXPECT_FALSE(overlay->placing);
  }
}

TEST_F(RenderPass, WithoutAScreenUsesTheStandardOne) {
  presenter.screen.reset();
  send({{"preview", true}, {"visible", true}});
  EXPECT_EQ(frame(), (Rect{540, 79, 360, 112}));
}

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
  EXPECT_EQ(overlay->space.get(), first);
  send({{"visible", false}});
  EXPECT_FALSE(overlay->space);
  send({{"visible", true}});
  EXPECT_TRUE(overlay->space);
}

}  // namespace
}  // namespace gp
