// Asynchronous method calls that end by a deadline.
#pragma once

#include <glib.h>
#include <systemd/sd-bus.h>

#include <functional>

namespace tunewhisk::mpris {

struct MethodCall {
  const char* destination;
  const char* path;
  const char* interface;
  const char* member;
  const char* argument = nullptr;  // the one string argument, if any
  bool autoStart = true;           // false: never start a service to answer
};

enum class Outcome {
  answered,  // a reply
  failed,    // an error reply: the peer is there but refused
  silent,    // no reply by the deadline, or the peer left without one
};

// Receives the outcome and the reply (an error message unless answered),
// which lives only for the call.
using Answer = std::function<void(Outcome, sd_bus_message* reply)>;

// Sends `call` and hands its outcome to `answer` from the bus's main
// context, by `deadline` (g_get_monotonic_time() microseconds) at the latest.
// False when the call could not be sent; `answer` is then never called.
bool callUntil(sd_bus* bus, const MethodCall& call, gint64 deadline, Answer answer);

}  // namespace tunewhisk::mpris
