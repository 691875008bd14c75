#pragma once
#include <nlohmann/json.hpp>

namespace gp {

struct Overlay;

// Takes one accepted state object on the main thread: keeps the dragged position while a drag
// runs, replaces the state, starts or extends preview mode when asked, and renders.
void applyState(Overlay& overlay, nlohmann::json object);

}  // namespace gp
