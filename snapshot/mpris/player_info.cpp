/*
 * Asks a player for all its properties and turns the reply into now-playing info. A refusal, a
 * timeout, a reply of another type and an unsent call all end in an empty Value passed to done.
 */
#include "player_info.h"

#include <utility>

#include "call.h"
#include "info.h"
#include "message_value.h"
#include "tunewhisk/clock.h"

namespace tunewhisk::mpris {

GVariant* propertiesOf(sd_bus_message* reply) {
  // A negative result is an error, so only a positive one counts as a match.
  if (sd_bus_message_has_signature(reply, "a{sv}") <= 0) return nullptr;
  return readValue(reply);
}

void readPlayerInfo(sd_bus* bus, const std::string& busName, gint64 deadline, std::function<void(Value)> done) {
  MethodCall getAll{busName.c_str(), "/org/mpris/MediaPlayer2",       "org.freedesktop.DBus.Properties",
                    "GetAll",        "org.mpris.MediaPlayer2.Player", false};
  // Holds its own copy of done, because the answer can come after this function has returned.
  auto answered = [done](Outcome outcome, sd_bus_message* reply) {
    GVariant* properties = outcome == Outcome::answered ? propertiesOf(reply) : nullptr;
    if (properties == nullptr) {
      done(Value());
      return;
    }
    Value info = infoFromProperties(properties, secondsSince1970());
    g_variant_unref(properties);
    done(std::move(info));
  };
  if (!callUntil(bus, getAll, deadline, answered)) done(Value());
}

}  // namespace tunewhisk::mpris
