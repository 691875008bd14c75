#include "bus.h"

#include <cstring>

#include "bus_source.h"

namespace tunewhisk::mpris {

namespace {

sd_bus* bus = nullptr;

bool wouldLaunchABus(const char* address) {
  return std::strstr(address, "autolaunch:") != nullptr || std::strstr(address, "launchd:") != nullptr;
}

// A client connection to `address` on its way, or null when it cannot even
// start (no such socket, an address sd-bus cannot use).
sd_bus* connectTo(const char* address) {
  sd_bus* made = nullptr;
  if (sd_bus_new(&made) < 0) return nullptr;
  // No file descriptors come with the answers we ask for.
  if (sd_bus_set_address(made, address) < 0 || sd_bus_set_bus_client(made, 1) < 0 ||
      sd_bus_negotiate_fds(made, 0) < 0 || sd_bus_start(made) < 0) {
    sd_bus_unref(made);
    return nullptr;
  }
  return made;
}

}  // namespace

sd_bus* sessionBus() { return bus; }

sd_bus* openSessionBus(GMainContext* queue) {
  if (bus != nullptr) return bus;
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0' || wouldLaunchABus(address)) return nullptr;
  bus = connectTo(address);
  if (bus != nullptr) serveOn(bus, queue);
  return bus;
}

}  // namespace tunewhisk::mpris
