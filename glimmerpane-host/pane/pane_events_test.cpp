#include "pane/pane_events.h"

#include <gtest/gtest.h>

namespace gp::host {
namespace {

TEST(PaneEvents, ReadsGlimmerpanesEvents) {
  using Kind = PaneEvent::Kind;
  struct Case {
    const char* line;
    Kind kind;
    bool locked = false;
    double x = 0, y = 0;
    const char* message = "";
  };
  const Case cases[] = {
      {R"({"ready":true,"locked":false})", Kind::Ready},
      {R"({"ready":true,"locked":true})", Kind::Ready, true},
      {R"({"locked":true})", Kind::Locked},
      {R"({"locked":false})", Kind::Unlocked},
      {R"({"position":{"x":0.25,"y":0.75}})", Kind::Position, false, 0.25, 0.75},
      {R"({"position":{"x":-3,"y":7}})", Kind::Position, false, 0, 1},
      {R"({"position":{"x":"0.2","y":0.5}})", Kind::Unknown},
      {R"({"position":{"x":0.2}})", Kind::Unknown},
      {R"({"position":[0.2,0.5]})", Kind::Unknown},
      {R"({"previewClosed":true})", Kind::PreviewClosed},
      {R"({"previewClosed":false})", Kind::Unknown},
      {R"({"error":"no lock-screen space"})", Kind::Error, false, 0, 0, "no lock-screen space"},
      {R"({"error":42})", Kind::Unknown},
      {R"({"locked":"yes"})", Kind::Unknown},
      {R"({"ready":false})", Kind::Unknown},
      {"", Kind::Unknown},
      {"not json", Kind::Unknown},
      {"[1]", Kind::Unknown},
      {R"({"locked":true)", Kind::Unknown},
  };
  for (const auto& c : cases) {
    PaneEvent event = parsePaneEvent(c.line);
    EXPECT_EQ(event.kind, c.kind) << c.line;
    EXPECT_EQ(event.locked, c.locked) << c.line;
    EXPECT_EQ(event.x, c.x) << c.line;
    EXPECT_EQ(event.y, c.y) << c.line;
    EXPECT_EQ(event.message, c.message) << c.line;
  }
}

}  // namespace
}  // namespace gp::host
