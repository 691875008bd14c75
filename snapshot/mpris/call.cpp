#include "call.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace tunewhisk::mpris {

namespace {

// sd-bus reads a timeout of 0 as its 25 s default, so a call sent at its
// deadline still gets a moment rather than that.
constexpr gint64 shortestTimeoutUs = 1000;

int onReply(sd_bus_message* reply, void* userData, sd_bus_error*) {
  std::unique_ptr<Answer> answer(static_cast<Answer*>(userData));
  Outcome outcome = Outcome::answered;
  if (sd_bus_message_is_method_error(reply, nullptr)) {
    // sd-bus sends itself NoReply at the deadline or when the connection
    // ends, and the bus daemon does when the peer leaves without replying.
    outcome = sd_bus_message_is_method_error(reply, SD_BUS_ERROR_NO_REPLY) ? Outcome::silent : Outcome::failed;
  }
  (*answer)(outcome, reply);
  return 0;
}

}  // namespace

bool callUntil(sd_bus* bus, const MethodCall& call, gint64 deadline, Answer answer) {
  sd_bus_message* message = nullptr;
  int result = sd_bus_message_new_method_call(bus, &message, call.destination, call.path, call.interface, call.member);
  if (result >= 0 && call.argument != nullptr) {
    result = sd_bus_message_append(message, "s", call.argument);
  }
  if (result >= 0 && !call.autoStart) result = sd_bus_message_set_auto_start(message, 0);
  if (result >= 0) {
    gint64 left = std::max(deadline - g_get_monotonic_time(), shortestTimeoutUs);
    auto* pending = new Answer(std::move(answer));
    // No slot kept: the bus owns the call until its one reply.
    result = sd_bus_call_async(bus, nullptr, message, onReply, pending, static_cast<std::uint64_t>(left));
    if (result < 0) delete pending;
  }
  sd_bus_message_unref(message);
  return result >= 0;
}

}  // namespace tunewhisk::mpris
