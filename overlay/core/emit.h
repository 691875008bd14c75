#pragma once
#include <nlohmann/json.hpp>

namespace gp {

class Platform;

// Writes one event to the host as a compact JSON line and flushes it. An event that cannot be
// serialised is dropped without a trace.
void emit(Platform& platform, const nlohmann::json& event);

}  // namespace gp
