#pragma once
#include <string>
#include <string_view>

namespace gp::host {

// One event line from glimmerpane.
struct PaneEvent {
  enum class Kind { Ready, Locked, Unlocked, Position, PreviewClosed, Error, Unknown };
  Kind kind = Kind::Unknown;
  bool locked = false;  // Ready: whether the screen was locked at glimmerpane's start
  double x = 0, y = 0;  // Position: the panel's centre as fractions of the screen, in [0, 1]
  std::string message;  // Error
};

// Anything that is not one of glimmerpane's events (or has members of the wrong type) is Unknown.
PaneEvent parsePaneEvent(std::string_view line);

}  // namespace gp::host
