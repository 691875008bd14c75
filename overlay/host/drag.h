#pragma once

namespace gp {

struct Overlay;

// Follows the user's drags of the panel: keeps the position in the state, protects it for a
// short while against incoming lines and reports it once the moves stop.
void onPanelMoved(Overlay& overlay);

}  // namespace gp
