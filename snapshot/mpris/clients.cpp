#include "clients.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "call.h"
#include "info.h"
#include "player_info.h"
#include "player_selection.h"
#include "prefetch.h"

namespace tunewhisk::mpris {

namespace {

const char* const busDaemon = "org.freedesktop.DBus";
const char* const busDaemonPath = "/org/freedesktop/DBus";
const char* const playerPath = "/org/mpris/MediaPlayer2";

// What a chosen player said about itself, and the process it runs in.
struct Identity {
  Outcome outcome = Outcome::silent;
  GVariant* properties = nullptr;  // org.mpris.MediaPlayer2, when answered
  std::uint32_t processId = 0;     // 0 while the bus daemon has not told
};

// One listing in flight: the names' owners first, then each new player's
// identity and (read ahead, not waited for) its now-playing info. Answered
// once nothing is out any more.
struct Listing {
  sd_bus* bus;
  ListingDeadlines due;
  std::function<void(Value)> done;
  std::optional<PlayerSelection> selection;
  std::map<std::string, Identity> identities;
  std::map<std::string, std::shared_ptr<PrefetchedInfo>> infoByOwner;
  unsigned pending = 0;

  void askOwners();
  void onOwner(std::size_t index, Outcome outcome, sd_bus_message* reply);
  void askAbout(const std::string& owner);
  void onIdentity(const std::string& owner, Outcome outcome, sd_bus_message* reply);
  void onProcessId(const std::string& owner, Outcome outcome, sd_bus_message* reply);
  void finishWhenDone();
  void finish();
};

void Listing::askOwners() {
  // A question that cannot be sent counts as a name without an owner, which
  // makes room for the next name.
  for (auto ask = selection->namesToAsk(); !ask.empty(); ask = selection->namesToAsk()) {
    for (std::size_t index : ask) {
      MethodCall getNameOwner{busDaemon, busDaemonPath, busDaemon, "GetNameOwner", selection->name(index).c_str()};
      ++pending;
      bool sent = callUntil(bus, getNameOwner, due.clients,
                            [this, index](Outcome outcome, sd_bus_message* reply) { onOwner(index, outcome, reply); });
      if (!sent) {
        --pending;
        selection->ownerFound(index, "");
      }
    }
  }
}

void Listing::onOwner(std::size_t index, Outcome outcome, sd_bus_message* reply) {
  --pending;
  const char* owner = nullptr;
  if (outcome != Outcome::answered || sd_bus_message_read(reply, "s", &owner) <= 0) {
    owner = nullptr;
  }
  std::string found = owner != nullptr ? owner : "";
  if (selection->ownerFound(index, found)) askAbout(found);
  askOwners();  // a name without an owner, or a second name, leaves room
  finishWhenDone();
}

// Calls go to the player's unique name, which cannot change hands. The
// bus daemon names the player's process in the same round trip: records of
// one process's connections that play the same track are one player.
void Listing::askAbout(const std::string& owner) {
  MethodCall getAll{owner.c_str(), playerPath, "org.freedesktop.DBus.Properties", "GetAll", "org.mpris.MediaPlayer2",
                    false};
  ++pending;
  bool sent = callUntil(bus, getAll, due.clients,
                        [this, owner](Outcome outcome, sd_bus_message* reply) { onIdentity(owner, outcome, reply); });
  if (!sent) --pending;
  MethodCall getProcessId{busDaemon, busDaemonPath, busDaemon, "GetConnectionUnixProcessID", owner.c_str()};
  ++pending;
  sent = callUntil(bus, getProcessId, due.clients,
                   [this, owner](Outcome outcome, sd_bus_message* reply) { onProcessId(owner, outcome, reply); });
  if (!sent) --pending;
  infoByOwner[owner] = prefetchInfo(bus, owner, due.info);
}

void Listing::onIdentity(const std::string& owner, Outcome outcome, sd_bus_message* reply) {
  --pending;
  Identity& identity = identities[owner];
  identity.outcome = outcome;
  if (outcome == Outcome::answered) identity.properties = propertiesOf(reply);
  finishWhenDone();
}

void Listing::onProcessId(const std::string& owner, Outcome outcome, sd_bus_message* reply) {
  --pending;
  std::uint32_t processId = 0;
  if (outcome == Outcome::answered && sd_bus_message_read(reply, "u", &processId) > 0) {
    identities[owner].processId = processId;
  }
  finishWhenDone();
}

void Listing::finishWhenDone() {
  if (pending == 0 && selection->settled()) finish();
}

void Listing::finish() {
  List clients;
  std::map<std::string, std::shared_ptr<PrefetchedInfo>> listedInfo;
  for (const PlayerSelection::Player& player : selection->players()) {
    Identity& identity = identities[player.owner];
    // Silent players are left out; one that refused to tell its identity is
    // listed under its bus name.
    if (identity.outcome != Outcome::silent) {
      clients.push_back(clientFromProperties(selection->name(player.firstName), player.owner, identity.properties,
                                             identity.processId));
      listedInfo[player.owner] = infoByOwner[player.owner];
    }
    if (identity.properties != nullptr) g_variant_unref(identity.properties);
  }
  prefetchStore().keep(std::move(listedInfo));
  done(Value(std::move(clients)));
  delete this;
}

// The MPRIS names among those of the bus, sorted; none when the answer is
// not a list of names.
std::optional<std::vector<std::string>> playerNames(Outcome outcome, sd_bus_message* reply) {
  if (outcome != Outcome::answered) return std::nullopt;
  if (sd_bus_message_enter_container(reply, SD_BUS_TYPE_ARRAY, "s") <= 0) return std::nullopt;
  std::vector<std::string> names;
  const char* name = nullptr;
  int read = 0;
  while ((read = sd_bus_message_read_basic(reply, SD_BUS_TYPE_STRING, &name)) > 0) {
    std::string_view busName = name;
    if (busName.starts_with(mprisPrefix) && busName.size() > mprisPrefix.size()) {
      names.emplace_back(busName);
    }
  }
  if (read < 0) return std::nullopt;
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

void listClients(sd_bus* bus, ListingDeadlines due, std::function<void(Value)> done) {
  prefetchStore().keep({});  // drops what was read ahead for an older list
  auto* listing = new Listing{bus, due, std::move(done), std::nullopt, {}, {}, 0};
  MethodCall listNames{busDaemon, busDaemonPath, busDaemon, "ListNames"};
  bool sent = callUntil(bus, listNames, due.clients, [listing](Outcome outcome, sd_bus_message* reply) {
    auto names = playerNames(outcome, reply);
    if (!names) {
      listing->done(Value());
      delete listing;
      return;
    }
    listing->selection.emplace(std::move(*names), clientLimit);
    listing->askOwners();
    listing->finishWhenDone();
  });
  if (!sent) {
    listing->done(Value());
    delete listing;
  }
}

}  // namespace tunewhisk::mpris
