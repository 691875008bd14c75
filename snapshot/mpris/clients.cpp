#include "clients.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bus.h"
#include "info.h"
#include "prefetch.h"

namespace tunewhisk::mpris {

namespace {

struct Name {
  std::string busName;
  std::string owner;                     // empty when the name has gone
  GVariant* properties = nullptr;        // org.mpris.MediaPlayer2, if read
  std::shared_ptr<PrefetchedInfo> info;  // org.mpris.MediaPlayer2.Player, read ahead
};

// One listing in flight: two calls per name, answered when all are back. A
// third call per name reads the player's info ahead and is not waited for.
struct Listing {
  GDBusConnection* bus;
  std::function<void(Value)> done;
  std::vector<Name> names;
  unsigned pending = 0;

  void finish();
};

struct NameCall {
  Listing* listing;
  std::size_t index;
};

void Listing::finish() {
  List clients;
  std::map<std::string, std::shared_ptr<PrefetchedInfo>> infoByOwner;
  for (Name& name : names) {
    if (!name.owner.empty() && infoByOwner.emplace(name.owner, name.info).second) {
      clients.push_back(clientFromProperties(name.busName, name.owner, name.properties));
    }
    if (name.properties != nullptr) g_variant_unref(name.properties);
  }
  prefetchStore().keep(std::move(infoByOwner));
  done(Value(std::move(clients)));
  delete this;
}

void leave(Listing* listing) {
  if (--listing->pending == 0) listing->finish();
}

void onOwner(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<NameCall*>(data);
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (reply != nullptr) {
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    call->listing->names[call->index].owner = owner;
    g_variant_unref(reply);
  }
  leave(call->listing);
  delete call;
}

void onProperties(GObject* source, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<NameCall*>(data);
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (reply != nullptr) {
    g_variant_get(reply, "(@a{sv})", &call->listing->names[call->index].properties);
    g_variant_unref(reply);
  }
  leave(call->listing);
  delete call;
}

void askAboutNames(Listing* listing) {
  listing->pending = static_cast<unsigned>(2 * listing->names.size());
  for (std::size_t i = 0; i < listing->names.size(); ++i) {
    const char* busName = listing->names[i].busName.c_str();
    g_dbus_connection_call(listing->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "GetNameOwner", g_variant_new("(s)", busName),
                           G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, busCallTimeoutMs,
                           nullptr, onOwner, new NameCall{listing, i});
    g_dbus_connection_call(listing->bus, busName, "/org/mpris/MediaPlayer2",
                           "org.freedesktop.DBus.Properties", "GetAll",
                           g_variant_new("(s)", "org.mpris.MediaPlayer2"),
                           G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                           playerCallTimeoutMs, nullptr, onProperties, new NameCall{listing, i});
    listing->names[i].info = prefetchInfo(listing->bus, listing->names[i].busName);
  }
}

void onNames(GObject* source, GAsyncResult* result, gpointer data) {
  auto* listing = static_cast<Listing*>(data);
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (reply == nullptr) {
    listing->done(Value());
    delete listing;
    return;
  }
  GVariantIter* iter = nullptr;
  const gchar* name = nullptr;
  g_variant_get(reply, "(as)", &iter);
  while (g_variant_iter_loop(iter, "&s", &name)) {
    std::string_view busName = name;
    if (busName.starts_with(mprisPrefix) && busName.size() > mprisPrefix.size()) {
      listing->names.push_back({std::string(busName), "", nullptr, nullptr});
    }
  }
  g_variant_iter_free(iter);
  g_variant_unref(reply);
  std::sort(listing->names.begin(), listing->names.end(),
            [](const Name& a, const Name& b) { return a.busName < b.busName; });
  if (listing->names.empty()) {
    listing->finish();
  } else {
    askAboutNames(listing);
  }
}

}  // namespace

void listClients(GDBusConnection* bus, std::function<void(Value)> done) {
  prefetchStore().keep({});  // drops what was read ahead for an older list
  g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "ListNames", nullptr, G_VARIANT_TYPE("(as)"),
                         G_DBUS_CALL_FLAGS_NONE, busCallTimeoutMs, nullptr, onNames,
                         new Listing{bus, std::move(done), {}, 0});
}

}  // namespace tunewhisk::mpris
