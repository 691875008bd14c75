#include "bus_source.h"

#include <climits>
#include <cstdint>

namespace tunewhisk::mpris {

namespace {

// Messages processed per turn of the context before other sources get
// theirs; a peer that keeps sending cannot hold up the caller's deadline.
constexpr int messagesPerTurn = 64;

struct BusSource {
  GSource source;
  sd_bus* bus;
  gpointer socket;
  GIOCondition waitingFor;
};

BusSource* self(GSource* source) { return reinterpret_cast<BusSource*>(source); }

// Milliseconds until the connection's next timer (a call's timeout, or 0
// while messages wait to be processed); -1 when it has none.
gint timeoutMs(sd_bus* bus) {
  std::uint64_t due = 0;
  if (sd_bus_get_timeout(bus, &due) <= 0 || due == UINT64_MAX) return -1;
  // Both clocks are CLOCK_MONOTONIC in microseconds.
  auto now = static_cast<std::uint64_t>(g_get_monotonic_time());
  if (due <= now) return 0;
  std::uint64_t ms = (due - now + 999) / 1000;
  return ms > INT_MAX ? INT_MAX : static_cast<gint>(ms);
}

gboolean prepare(GSource* source, gint* timeout) {
  int events = sd_bus_get_events(self(source)->bus);
  auto waitFor = static_cast<GIOCondition>(events > 0 ? events : 0);
  // Changing what is polled for wakes the context, so only a change is made:
  // otherwise every turn would wake the next one.
  if (waitFor != self(source)->waitingFor) {
    g_source_modify_unix_fd(source, self(source)->socket, waitFor);
    self(source)->waitingFor = waitFor;
  }
  *timeout = timeoutMs(self(source)->bus);
  return *timeout == 0;
}

gboolean check(GSource* source) {
  return g_source_query_unix_fd(source, self(source)->socket) != 0 || timeoutMs(self(source)->bus) == 0;
}

gboolean dispatch(GSource* source, GSourceFunc, gpointer) {
  for (int i = 0; i < messagesPerTurn; ++i) {
    int processed = sd_bus_process(self(source)->bus, nullptr);
    // Closed: sd-bus has answered every waiting call before saying so.
    if (processed < 0) return G_SOURCE_REMOVE;
    if (processed == 0) break;
  }
  return G_SOURCE_CONTINUE;
}

GSourceFuncs busSourceFuncs = {prepare, check, dispatch, nullptr, nullptr, nullptr};

}  // namespace

void serveOn(sd_bus* bus, GMainContext* queue) {
  GSource* source = g_source_new(&busSourceFuncs, sizeof(BusSource));
  self(source)->bus = bus;
  self(source)->waitingFor = G_IO_IN;
  self(source)->socket = g_source_add_unix_fd(source, sd_bus_get_fd(bus), G_IO_IN);
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_attach(source, queue);
  g_source_unref(source);
}

}  // namespace tunewhisk::mpris
