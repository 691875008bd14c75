#pragma once
// An overlay as the program runs it, fed state objects through the host's intake.
#include <nlohmann/json.hpp>

#include "core/overlay_fixture.h"
#include "host/intake.h"
#include "host/user_actions.h"

namespace gp {

class HostTest : public OverlayTest {
 protected:
  void connect(Overlay& made) override { connectUserActions(made); }
  void send(const nlohmann::json& state) { applyState(*overlay, state); }
};

}  // namespace gp
