#include "host/intake.h"

#include "core/json_read.h"
#include "core/overlay.h"
#include "host/preview.h"
#include "render/render_pass.h"

namespace gp {

namespace {

// While the user drags, the position in the current state wins over what the host sent.
void carryOver(const nlohmann::json& current, nlohmann::json& incoming, const char* key) {
  auto it = current.find(key);
  if (it != current.end()) {
    incoming[key] = *it;
  } else {
    incoming.erase(key);
  }
}

}  // namespace

void applyState(Overlay& overlay, nlohmann::json object) {
  TimePoint now = overlay.platform.now();
  if (now < overlay.dragUntil) {
    carryOver(overlay.state, object, "positionX");
    carryOver(overlay.state, object, "positionY");
  }
  overlay.state = std::move(object);
  if (boolOr(overlay.state, "preview", false) && !overlay.locked) startPreview(overlay);
  render(overlay);
}

}  // namespace gp
