// Delivering an answer to its handler on the caller's main context.
#pragma once

#include "tunewhisk/service.h"

namespace tunewhisk::mpris {

// Runs handler(value, userData) on the next turn of `queue`.
void answerOn(GMainContext* queue, TwHandler handler, void* userData, Value value);

// A request's handler and the queue it is answered on, for answers that are
// not known yet when the request returns.
struct Reply {
  GMainContext* queue;
  TwHandler handler;
  void* userData;
  void operator()(const Value& value) const { answerOn(queue, handler, userData, value); }
};

}  // namespace tunewhisk::mpris
