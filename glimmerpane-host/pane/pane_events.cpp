#include "pane/pane_events.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

namespace gp::host {

namespace {

using nlohmann::json;
using Kind = PaneEvent::Kind;

const json* member(const json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

bool isTrue(const json* value) { return value && value->is_boolean() && value->get<bool>(); }

std::optional<double> fraction(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value || !value->is_number()) return std::nullopt;
  double v = value->get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return std::clamp(v, 0.0, 1.0);
}

}  // namespace

PaneEvent parsePaneEvent(std::string_view line) {
  PaneEvent event;
  json object = json::parse(line, nullptr, false);
  if (!object.is_object()) return event;

  if (isTrue(member(object, "ready"))) {
    event.kind = Kind::Ready;
    event.locked = isTrue(member(object, "locked"));
  } else if (const json* locked = member(object, "locked"); locked && locked->is_boolean()) {
    event.kind = locked->get<bool>() ? Kind::Locked : Kind::Unlocked;
  } else if (const json* position = member(object, "position"); position && position->is_object()) {
    auto x = fraction(*position, "x");
    auto y = fraction(*position, "y");
    if (x && y) {
      event.kind = Kind::Position;
      event.x = *x;
      event.y = *y;
    }
  } else if (isTrue(member(object, "previewClosed"))) {
    event.kind = Kind::PreviewClosed;
  } else if (const json* error = member(object, "error"); error && error->is_string()) {
    event.kind = Kind::Error;
    event.message = error->get<std::string>();
  }
  return event;
}

}  // namespace gp::host
