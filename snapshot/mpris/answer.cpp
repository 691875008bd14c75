/*
 * Posts a handler call whose closure owns the value, keeping the handler's pointer valid
 * throughout.
 */
#include "answer.h"

#include <utility>

#include "tunewhisk/main_queue.h"

namespace tunewhisk::mpris {

void answerOn(GMainContext* queue, TwHandler handler, void* userData, Value value) {
  post(queue, [handler, userData, value = std::move(value)] { handler(&value, userData); });
}

}  // namespace tunewhisk::mpris
