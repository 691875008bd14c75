#pragma once

namespace gp {

struct Overlay;

// Hands what the user does on the panel to its handlers: its moves (drags) and clicks on the
// preview's close button. Done once, right after the overlay is made; the handlers run for the
// overlay's whole life.
void connectUserActions(Overlay& overlay);

}  // namespace gp
