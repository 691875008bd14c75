// Delivering an answer to its handler on the caller's main context.
#pragma once

#include "tunewhisk/service.h"

namespace tunewhisk::mpris {

// Runs handler(value, userData) on the next turn of `queue`.
void answerOn(GMainContext* queue, TwHandler handler, void* userData, Value value);

// A handler bound to its queue, for answers that arrive in a D-Bus callback
// (which GDBus already runs on the queue the request was made from).
struct Reply {
  TwHandler handler;
  void* userData;
  void operator()(const Value& value) const { handler(&value, userData); }
};

}  // namespace tunewhisk::mpris
