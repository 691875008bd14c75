/*
 * Turns the followed player's D-Bus signals into handler calls. The constructor connects in the
 * background; following a player then lists the bus names, picks one by its name or by its desktop
 * entry, and subscribes to it. A player followed before the bus arrives is only stored, and the
 * connect callback takes it up. Callbacks hold a raw pointer to the object, so pending calls are
 * cancelled before it goes, and a reply is tested for null before that pointer is used.
 */
#include "playing/player_signals.h"

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "preview_bus.h"

namespace gp::host {

namespace {

constexpr std::string_view kMprisPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kMprisPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
// Bounds how many DesktopEntry calls one lookup can start.
constexpr std::size_t kMaxAskedPlayers = 32;

}  // namespace

PlayerSignals::PlayerSignals(Handlers handlers) : handlers_(std::move(handlers)) {
  // Without a known bus, bus_ stays null and follow does no more than record the player.
  if (!sessionBusKnown()) return;
  // Connected in the background: a bus that does not answer must not hold up the host.
  connecting_ = g_cancellable_new();
  g_bus_get(
      G_BUS_TYPE_SESSION, connecting_,
      [](GObject*, GAsyncResult* result, gpointer self) {
        GDBusConnection* bus = g_bus_get_finish(result, nullptr);
        if (!bus) return;  // cancelled (and `self` may be gone), or no bus
        auto* signals = static_cast<PlayerSignals*>(self);
        signals->bus_ = bus;
        // follow returns early for an unchanged player, so player_ is emptied first; otherwise a
        // player stored before the bus arrived would never be looked up.
        std::string player = std::exchange(signals->player_, "");
        signals->follow(player);
      },
      this);
}

PlayerSignals::~PlayerSignals() {
  // connecting_ is null when no bus was known; both calls accept that.
  g_cancellable_cancel(connecting_);
  g_clear_object(&connecting_);
  // Must come before bus_ is released, since the signal subscriptions are removed through it.
  unsubscribe();
  if (bus_) g_object_unref(bus_);
}

void PlayerSignals::unsubscribe() {
  // Cancelling makes the pending ListNames and Get calls finish with null, so a late answer about
  // the former player cannot subscribe to it.
  if (cancellable_) {
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    cancellable_ = nullptr;
  }
  if (propertiesSignal_) g_dbus_connection_signal_unsubscribe(bus_, propertiesSignal_);
  if (seekedSignal_) g_dbus_connection_signal_unsubscribe(bus_, seekedSignal_);
  if (watch_) g_bus_unwatch_name(watch_);
  // 0 is never a valid id and stands for "not subscribed", which makes a second call harmless.
  propertiesSignal_ = seekedSignal_ = watch_ = 0;
  owned_ = false;
}

void PlayerSignals::follow(const std::string& player) {
  // Following the same player again keeps its lookup or subscription as it is.
  if (player == player_) return;
  unsubscribe();
  player_ = player;
  if (player.empty() || !bus_) return;
  // The bus name is found among the names on the bus: the identifier is the part after the
  // MPRIS prefix, up to an instance suffix (".instance1234").
  cancellable_ = g_cancellable_new();
  g_dbus_connection_call(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames",
                         nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancellable_, onNames,
                         this);
}

void PlayerSignals::onNames(GObject* source, GAsyncResult* result, gpointer self) {
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  if (!reply) return;  // cancelled (and `self` may be gone), or no answer
  auto* signals = static_cast<PlayerSignals*>(self);
  GVariantIter* names = nullptr;
  g_variant_get(reply, "(as)", &names);
  const gchar* name = nullptr;
  std::string chosen;
  std::vector<std::string> mprisNames;
  // "&s" lends the string from the reply, so names needed after the reply is released are copied.
  while (g_variant_iter_next(names, "&s", &name)) {
    std::string_view busName = name;
    if (!busName.starts_with(kMprisPrefix)) continue;
    mprisNames.emplace_back(busName);
    std::string_view suffix = busName.substr(kMprisPrefix.size());
    // The rest after the identifier must begin with a dot: "vlc" matches "vlc" and
    // "vlc.instance1234", but not "vlcplus".
    bool same = suffix == signals->player_ ||
                (suffix.starts_with(signals->player_) && suffix.substr(signals->player_.size()).starts_with("."));
    // With several instances of one player, the first name listed wins.
    if (same && chosen.empty()) chosen = busName;
  }
  g_variant_iter_free(names);
  g_variant_unref(reply);
  if (!chosen.empty()) {
    signals->subscribe(chosen);
    return;
  }
  // Else the identifier is the player's desktop entry (org.gnome.Rhythmbox3 on the name
  // org.mpris.MediaPlayer2.rhythmbox): each MPRIS name is asked for its own.
  for (std::size_t i = 0; i < mprisNames.size() && i < kMaxAskedPlayers; ++i) {
    // Each call gets its own heap copy, because the answers arrive after this function has
    // returned; the callback frees it on every path, also when cancelled.
    struct Asked {
      PlayerSignals* signals;
      std::string busName;
    };
    // No auto start: asking a player that has just quit must not launch it again.
    g_dbus_connection_call(
        signals->bus_, mprisNames[i].c_str(), kMprisPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.mpris.MediaPlayer2", "DesktopEntry"), G_VARIANT_TYPE("(v)"),
        G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, signals->cancellable_,
        [](GObject* connection, GAsyncResult* answer, gpointer data) {
          std::unique_ptr<Asked> asked(static_cast<Asked*>(data));
          GVariant* entry = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), answer, nullptr);
          if (!entry) return;  // cancelled (the signals may be gone), or no such property
          GVariant* value = nullptr;
          g_variant_get(entry, "(v)", &value);
          // The property comes from another process and may hold any type, so the type is tested
          // before the string is read.
          bool same = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) &&
                      asked->signals->player_ == g_variant_get_string(value, nullptr);
          g_variant_unref(value);
          g_variant_unref(entry);
          // Several players may report the same entry. The first answer subscribes; a second
          // subscription would overwrite the ids and leave the first one impossible to remove.
          if (same && !asked->signals->propertiesSignal_) asked->signals->subscribe(asked->busName);
        },
        new Asked{signals, mprisNames[i]});
  }
}

// Expects that nothing is subscribed yet, as it overwrites the three ids. The lambdas capture
// nothing so that they can serve as C callbacks; the object reaches them as user data.
void PlayerSignals::subscribe(const std::string& busName) {
  auto onProperties = [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                         gpointer self) {
    auto* signals = static_cast<PlayerSignals*>(self);
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
    GVariant* changed = g_variant_get_child_value(parameters, 1);
    const gchar* status = nullptr;
    // `status` borrows from `changed`, so it is compared before the release. "Paused" and
    // "Stopped" both count as stopped; a change without PlaybackStatus, such as a new rate, does
    // not.
    bool stopped = g_variant_lookup(changed, "PlaybackStatus", "&s", &status) && g_strcmp0(status, "Playing") != 0;
    g_variant_unref(changed);
    if (stopped) signals->handlers_.paused();
    signals->handlers_.changed();
  };
  auto onSeeked = [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                     gpointer self) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(x)"))) return;
    gint64 positionUs = 0;
    g_variant_get(parameters, "(x)", &positionUs);
    auto* signals = static_cast<PlayerSignals*>(self);
    // MPRIS positions are in microseconds: 1234500 becomes 1234.5 ms.
    signals->handlers_.seeked(static_cast<double>(positionUs) / 1000.0);
    signals->handlers_.changed();
  };
  // kPlayerInterface is matched against the signal's first argument, the interface whose
  // properties changed, so changes on the player's other interfaces are not delivered.
  propertiesSignal_ = g_dbus_connection_signal_subscribe(bus_, busName.c_str(), "org.freedesktop.DBus.Properties",
                                                         "PropertiesChanged", kMprisPath, kPlayerInterface,
                                                         G_DBUS_SIGNAL_FLAGS_NONE, onProperties, this, nullptr);
  seekedSignal_ = g_dbus_connection_signal_subscribe(bus_, busName.c_str(), kPlayerInterface, "Seeked", kMprisPath,
                                                     nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSeeked, this, nullptr);
  // The watch reports the name's state once at the start as well, so a player that quit between
  // the listing and this call is still noticed. Until that first report owned_ stays false.
  watch_ = g_bus_watch_name_on_connection(
      bus_, busName.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
        static_cast<PlayerSignals*>(self)->owned_ = true;
      },
      [](GDBusConnection*, const gchar*, gpointer self) {
        auto* signals = static_cast<PlayerSignals*>(self);
        signals->owned_ = false;
        signals->handlers_.changed();
      },
      this, nullptr);
}

}  // namespace gp::host
