#pragma once
// An overlay driven by the render pass alone: each state is taken and rendered as one line from
// the host would be, a preview request opening the 5-second preview window first while unlocked.
#include <chrono>

#include <nlohmann/json.hpp>

#include "core/json_read.h"
#include "core/overlay_fixture.h"
#include "render/render_pass.h"

namespace gp {

class RenderTest : public OverlayTest {
 protected:
  void send(const nlohmann::json& state) {
    if (boolOr(state, "preview", false) && !overlay->locked) {
      overlay->previewUntil = platform.now() + std::chrono::seconds(5);
    }
    overlay->state = state;
    render(*overlay);
  }
};

}  // namespace gp
