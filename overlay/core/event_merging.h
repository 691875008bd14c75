#pragma once
#include <deque>
#include <string>

namespace gp {

// Shortens the events that wait for a host that does not read (compact JSON lines, oldest first)
// without losing what the host must end up knowing:
// - lock events: a lock and an unlock that follow each other cancel out, and a repeated one
//   counts once, so at most one stays and the newest lock state is always what the host learns;
// - the dragged position: only the newest;
// - the end of a preview and the space error: one of each;
// every other event stays. What stays keeps its order.
void mergeWaitingEvents(std::deque<std::string>& waiting);

}  // namespace gp
