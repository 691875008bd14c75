#include "core/event_merging.h"

#include <optional>
#include <string_view>
#include <vector>

namespace gp {

namespace {

enum class Kind { lock, unlock, position, previewClosed, error, other };

// Events are written by emit as compact JSON, so their text tells their kind.
Kind kindOf(std::string_view line) {
  if (line == "{\"locked\":true}\n") return Kind::lock;
  if (line == "{\"locked\":false}\n") return Kind::unlock;
  if (line.starts_with("{\"position\":")) return Kind::position;
  if (line == "{\"previewClosed\":true}\n") return Kind::previewClosed;
  if (line.starts_with("{\"error\":")) return Kind::error;
  return Kind::other;
}

}  // namespace

void mergeWaitingEvents(std::deque<std::string>& waiting) {
  std::vector<bool> keep(waiting.size(), true);
  std::optional<std::size_t> lockKept;       // the one lock event left so far
  std::optional<std::size_t> lastOfKind[3];  // position, previewClosed, error
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    const Kind kind = kindOf(waiting[i]);
    if (kind == Kind::lock || kind == Kind::unlock) {
      if (!lockKept) {
        lockKept = i;
      } else if (kindOf(waiting[*lockKept]) == kind) {
        keep[i] = false;  // the same state again
      } else {
        keep[*lockKept] = keep[i] = false;  // a lock and an unlock: as if neither happened
        lockKept.reset();
      }
      continue;
    }
    if (kind == Kind::other) continue;
    auto& last = lastOfKind[static_cast<int>(kind) - static_cast<int>(Kind::position)];
    if (last) keep[*last] = false;  // the newer one stands for both
    last = i;
  }
  std::deque<std::string> kept;
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    if (keep[i]) kept.push_back(std::move(waiting[i]));
  }
  waiting = std::move(kept);
}

}  // namespace gp
