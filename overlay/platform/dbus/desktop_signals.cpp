#include "platform/dbus/desktop_signals.h"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dbus/bus_connection.h"
#include "platform/dbus/lock_announcements.h"

namespace gp {

namespace {

constexpr const char* kBusName = "org.freedesktop.DBus";
constexpr const char* kBusPath = "/org/freedesktop/DBus";
constexpr const char* kLoginName = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kLoginManager = "org.freedesktop.login1.Manager";
constexpr const char* kLoginSession = "org.freedesktop.login1.Session";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kScreensaverInterfaces[] = {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"};

// One signal as it came off a bus, copied so it can travel to the main thread.
struct Signal {
  bool fromSystemBus = false;
  std::string sender;
  std::string path;
  std::string interface;
  std::string member;
  GVariant* body = nullptr;
  ~Signal() {
    if (body) g_variant_unref(body);
  }
};

std::string text(const char* value) { return value ? value : ""; }

// The boolean of a "(b)" body, or none for any other.
std::optional<bool> booleanArgument(GVariant* body) {
  if (!body || !g_variant_is_of_type(body, G_VARIANT_TYPE("(b)"))) return std::nullopt;
  gboolean value = FALSE;
  g_variant_get(body, "(b)", &value);
  return value != FALSE;
}

// LockedHint from a PropertiesChanged body of a login session, or none when it did not change.
std::optional<bool> lockedHintChange(GVariant* body) {
  if (!body || !g_variant_is_of_type(body, G_VARIANT_TYPE("(sa{sv}as)"))) return std::nullopt;
  const gchar* interface = nullptr;
  GVariant* changed = nullptr;
  g_variant_get(body, "(&s@a{sv}@as)", &interface, &changed, nullptr);
  std::optional<bool> hint;
  if (g_strcmp0(interface, kLoginSession) == 0) {
    GVariant* value = g_variant_lookup_value(changed, "LockedHint", G_VARIANT_TYPE_BOOLEAN);
    if (value) {
      hint = g_variant_get_boolean(value) != FALSE;
      g_variant_unref(value);
    }
  }
  g_variant_unref(changed);
  return hint;
}

// A "(v)" reply holding a boolean, or none.
std::optional<bool> booleanProperty(GVariant* reply) {
  if (!reply) return std::nullopt;
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  std::optional<bool> result;
  if (g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN)) result = g_variant_get_boolean(value) != FALSE;
  g_variant_unref(value);
  g_variant_unref(reply);
  return result;
}

std::optional<bool> booleanReply(GVariant* reply) {
  auto value = booleanArgument(reply);
  if (reply) g_variant_unref(reply);
  return value;
}

std::string stringReply(GVariant* reply, const char* type) {
  if (!reply) return {};
  const gchar* value = nullptr;
  g_variant_get(reply, type, &value);
  std::string result = text(value);
  g_variant_unref(reply);
  return result;
}

void run(const std::function<void()>& handler) {
  if (handler) handler();
}

}  // namespace

// Lives on the main thread; shared with the closures that bring signals there, which may still
// be on their way when the DesktopSignals object is gone.
struct Listener {
  DesktopHandlers handlers;
  bool closed = false;
  LockAnnouncements announcements;    // which announcements are notifications of their own
  std::optional<bool> desktopLocked;  // the last lock state delivered, none before the first
  std::string loginOwner;             // the unique name that owns org.freedesktop.login1 now
  std::string sessionPath;            // our logind session, empty when unknown

  // One lock or unlock of the desktop, whichever source says it first; other sources that say
  // the same just after it describe the same change.
  void announce(const std::string& source, bool locked) {
    if (closed || !announcements.isNew(source, locked, LockAnnouncements::Clock::now())) return;
    desktopLocked = locked;
    run(locked ? handlers.screenLocked : handlers.screenUnlocked);
  }

  void take(const Signal& s) {
    if (closed) return;
    if (!s.fromSystemBus) {
      if (s.member != "ActiveChanged") return;
      if (s.interface != kScreensaverInterfaces[0] && s.interface != kScreensaverInterfaces[1]) return;
      if (auto active = booleanArgument(s.body)) announce(s.sender + " " + s.interface, *active);
      return;
    }
    if (s.member == "NameOwnerChanged" && s.sender == kBusName) {
      if (!g_variant_is_of_type(s.body, G_VARIANT_TYPE("(sss)"))) return;
      const gchar *name = nullptr, *owner = nullptr;
      g_variant_get(s.body, "(&s&s&s)", &name, nullptr, &owner);
      if (g_strcmp0(name, kLoginName) == 0) loginOwner = text(owner);
      return;
    }
    // The bus filters these by the name's owner too; this check also drops a signal that a
    // previous owner sent before the name changed hands.
    if (loginOwner.empty() || s.sender != loginOwner) return;
    if (s.member == "PrepareForSleep" && s.interface == kLoginManager) {
      if (auto sleeping = booleanArgument(s.body)) run(*sleeping ? handlers.screensSlept : handlers.screensWoke);
    } else if (s.member == "PropertiesChanged" && s.interface == kProperties && !sessionPath.empty() &&
               s.path == sessionPath) {
      if (auto hint = lockedHintChange(s.body)) announce("LockedHint", *hint);
    }
  }
};

namespace {

struct FilterData {
  std::shared_ptr<Listener> listener;
  bool systemBus;
};

// Runs on GDBus's own thread for every incoming message: signals are copied and sent to the
// main thread in the order they came.
GDBusMessage* forwardSignals(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
  if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_SIGNAL) return message;
  auto* filter = static_cast<FilterData*>(data);
  auto* s = new Signal{filter->systemBus,
                       text(g_dbus_message_get_sender(message)),
                       text(g_dbus_message_get_path(message)),
                       text(g_dbus_message_get_interface(message)),
                       text(g_dbus_message_get_member(message)),
                       g_dbus_message_get_body(message)};
  if (s->body) g_variant_ref(s->body);
  struct Delivery {
    std::shared_ptr<Listener> listener;
    std::unique_ptr<Signal> signal;
  };
  auto* delivery = new Delivery{filter->listener, std::unique_ptr<Signal>(s)};
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer d) {
        auto* item = static_cast<Delivery*>(d);
        item->listener->take(*item->signal);
        return G_SOURCE_REMOVE;
      },
      delivery, [](gpointer d) { delete static_cast<Delivery*>(d); });
  return message;
}

// What start-up found on one bus.
struct BusStart {
  GDBusConnection* bus = nullptr;
  guint filter = 0;
  std::vector<std::optional<bool>> lockAnswers;
  std::string loginOwner;
  std::string sessionPath;
};

// Asks the bus to route the signals of `rule` to us and waits until it has taken the request,
// so that they are in effect when this returns true.
bool addMatch(BoundedBusWork& work, GDBusConnection* bus, const std::string& rule) {
  GVariant* reply =
      work.call(bus, kBusName, kBusPath, kBusName, "AddMatch", g_variant_new("(s)", rule.c_str()), nullptr);
  if (!reply) return false;
  g_variant_unref(reply);
  return true;
}

// Connects, installs the filter and confirms the match rules; any of it not done in time drops
// the bus.
bool connectAndListen(BoundedBusWork& work, BusStart& start, GBusType type, const std::vector<std::string>& rules,
                      const std::shared_ptr<Listener>& listener) {
  start.bus = work.connect(type);
  if (!start.bus) return false;
  // The filter's data lives as long as the connection: GDBus's thread holds the connection while
  // it runs filters, so the data cannot go while a filter still reads it.
  auto* data = new FilterData{listener, type == G_BUS_TYPE_SYSTEM};
  g_object_set_data_full(G_OBJECT(start.bus), "gp-signal-filter", data,
                         [](gpointer d) { delete static_cast<FilterData*>(d); });
  start.filter = g_dbus_connection_add_filter(start.bus, forwardSignals, data, nullptr);
  for (const auto& rule : rules) {
    if (!addMatch(work, start.bus, rule)) {
      g_dbus_connection_remove_filter(start.bus, start.filter);
      closeBus(start.bus);
      start = {};
      return false;
    }
  }
  return true;
}

// Both screensavers are asked at once. GNOME's own answers; the freedesktop name there belongs
// to a proxy whose GetActive fails with NotSupported, which counts as no answer.
std::vector<std::optional<bool>> askScreensavers(BoundedBusWork& work, GDBusConnection* bus) {
  auto gnome = work.start(bus, "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "GetActive",
                          nullptr, G_VARIANT_TYPE("(b)"));
  auto freedesktop = work.start(bus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                "org.freedesktop.ScreenSaver", "GetActive", nullptr, G_VARIANT_TYPE("(b)"));
  return {booleanReply(work.await(gnome)), booleanReply(work.await(freedesktop))};
}

std::optional<bool> askLockedHint(BoundedBusWork& work, GDBusConnection* bus, const std::string& loginOwner,
                                  const std::string& sessionPath) {
  if (loginOwner.empty() || sessionPath.empty()) return std::nullopt;
  return booleanProperty(work.call(bus, loginOwner.c_str(), sessionPath.c_str(), kProperties, "Get",
                                   g_variant_new("(ss)", kLoginSession, "LockedHint"), G_VARIANT_TYPE("(v)")));
}

BusStart startSession(std::chrono::steady_clock::time_point deadline, std::shared_ptr<Listener> listener) {
  BoundedBusWork work(deadline);
  BusStart start;
  std::vector<std::string> rules;
  for (const char* interface : kScreensaverInterfaces) {
    rules.push_back(std::string("type='signal',interface='") + interface + "',member='ActiveChanged'");
  }
  if (!connectAndListen(work, start, G_BUS_TYPE_SESSION, rules, listener)) return start;
  start.lockAnswers = askScreensavers(work, start.bus);
  return start;
}

BusStart startSystem(std::chrono::steady_clock::time_point deadline, std::shared_ptr<Listener> listener) {
  BoundedBusWork work(deadline);
  BusStart start;
  // The sender filters name org.freedesktop.login1: the bus applies them to whoever owns it.
  std::string fromLogin = std::string("type='signal',sender='") + kLoginName + "',";
  std::vector<std::string> rules = {
      std::string("type='signal',sender='") + kBusName + "',interface='" + kBusName +
          "',member='NameOwnerChanged',arg0='" + kLoginName + "'",
      fromLogin + "interface='" + kLoginManager + "',member='PrepareForSleep'",
      fromLogin + "interface='" + kProperties + "',member='PropertiesChanged',arg0='" + kLoginSession + "'",
  };
  if (!connectAndListen(work, start, G_BUS_TYPE_SYSTEM, rules, listener)) return start;
  start.loginOwner = stringReply(work.call(start.bus, kBusName, kBusPath, kBusName, "GetNameOwner",
                                           g_variant_new("(s)", kLoginName), G_VARIANT_TYPE("(s)")),
                                 "(&s)");
  if (start.loginOwner.empty()) return start;
  // Our session: the one the login manager started us in, or the one it finds for our process.
  const char* id = std::getenv("XDG_SESSION_ID");
  start.sessionPath =
      stringReply(work.call(start.bus, start.loginOwner.c_str(), kLoginPath, kLoginManager, "GetSession",
                            g_variant_new("(s)", id && *id ? id : "auto"), G_VARIANT_TYPE("(o)")),
                  "(&o)");
  if (start.sessionPath.empty()) return start;
  start.lockAnswers.push_back(askLockedHint(work, start.bus, start.loginOwner, start.sessionPath));
  return start;
}

// A definite "locked" from any source wins; no definite answer counts as unlocked.
bool lockedFrom(const std::vector<std::optional<bool>>& answers) {
  bool locked = false;
  for (const auto& answer : answers) locked = locked || answer.value_or(false);
  return locked;
}

// Follows the buses after start-up. A connection that closes (its daemon restarted or went away)
// is made again, first after 0.25 s and then twice as long each time, at most every 8 s, as the
// display is; once it is back, the lock state is read afresh from every source and a change is
// delivered as one lock or unlock. Quietly: nothing is written anywhere. Lives on the main thread;
// the connecting runs on a thread of its own, so that a bus that never answers holds nothing.
class BusReconnection {
 public:
  BusReconnection(std::shared_ptr<Listener> listener, BusStart& session, BusStart& system, const bool& lockedAtStart)
      : listener_(std::move(listener)),
        watched_{{{&session, G_BUS_TYPE_SESSION}, {&system, G_BUS_TYPE_SYSTEM}}},
        lockedAtStart_(lockedAtStart) {}

  void start() { check_ = g_timeout_add(static_cast<guint>(kCheckEvery.count()), onCheck, this); }

  void stop() {
    *alive_ = false;
    if (check_) g_source_remove(std::exchange(check_, 0));
    for (auto& watched : watched_) {
      if (watched.retry) g_source_remove(std::exchange(watched.retry, 0));
    }
  }

 private:
  static constexpr std::chrono::milliseconds kCheckEvery{500};
  static constexpr std::chrono::milliseconds kFirstDelay{250};
  static constexpr std::chrono::milliseconds kLongestDelay{8000};

  struct Watched {
    BusStart* start;
    GBusType type;
    std::chrono::milliseconds delay = kFirstDelay;
    guint retry = 0;
  };

  static gboolean onCheck(gpointer self) {
    static_cast<BusReconnection*>(self)->checkAll();
    return G_SOURCE_CONTINUE;
  }

  void checkAll() {
    for (auto& watched : watched_) {
      BusStart& start = *watched.start;
      if (!start.bus || !g_dbus_connection_is_closed(start.bus)) continue;
      g_dbus_connection_remove_filter(start.bus, start.filter);
      closeBus(start.bus);
      start = {};
      watched.delay = kFirstDelay;
      scheduleRetry(watched);
    }
  }

  void scheduleRetry(Watched& watched) {
    struct Retry {
      BusReconnection* self;
      Watched* watched;
    };
    watched.retry = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(watched.delay.count()),
        [](gpointer data) {
          auto* retry = static_cast<Retry*>(data);
          retry->watched->retry = 0;
          retry->self->attempt(*retry->watched);
          return G_SOURCE_REMOVE;
        },
        new Retry{this, &watched}, [](gpointer data) { delete static_cast<Retry*>(data); });
  }

  void attempt(Watched& watched) {
    const BusStart& other = *watched_[&watched == &watched_[0] ? 1 : 0].start;
    GDBusConnection* otherBus = other.bus ? G_DBUS_CONNECTION(g_object_ref(other.bus)) : nullptr;
    const GBusType type = watched.type;
    const std::string loginOwner = listener_->loginOwner;
    const std::string sessionPath = listener_->sessionPath;
    std::thread([this, &watched, type, otherBus, loginOwner, sessionPath, alive = alive_, listener = listener_] {
      const auto now = std::chrono::steady_clock::now();
      auto fresh = std::make_shared<BusStart>(type == G_BUS_TYPE_SESSION ? startSession(now + kCheckEvery, listener)
                                                                         : startSystem(now + kCheckEvery, listener));
      auto otherAnswers = std::make_shared<std::vector<std::optional<bool>>>();
      if (otherBus) {
        BoundedBusWork work(std::chrono::steady_clock::now() + kCheckEvery);
        if (type == G_BUS_TYPE_SESSION) {
          otherAnswers->push_back(askLockedHint(work, otherBus, loginOwner, sessionPath));
        } else {
          *otherAnswers = askScreensavers(work, otherBus);
        }
        g_object_unref(otherBus);
      }
      struct Arrival {
        std::function<void()> run;
      };
      g_main_context_invoke_full(
          nullptr, G_PRIORITY_DEFAULT,
          [](gpointer data) {
            static_cast<Arrival*>(data)->run();
            return G_SOURCE_REMOVE;
          },
          new Arrival{[this, &watched, alive, fresh, otherAnswers] {
            if (*alive) return arrived(watched, *fresh, *otherAnswers);
            if (fresh->bus) {
              g_dbus_connection_remove_filter(fresh->bus, fresh->filter);
              closeBus(fresh->bus);
            }
          }},
          [](gpointer data) { delete static_cast<Arrival*>(data); });
    }).detach();
  }

  void arrived(Watched& watched, const BusStart& fresh, const std::vector<std::optional<bool>>& otherAnswers) {
    if (!fresh.bus) {
      watched.delay = std::min(2 * watched.delay, kLongestDelay);
      return scheduleRetry(watched);
    }
    *watched.start = fresh;
    watched.delay = kFirstDelay;
    if (watched.type == G_BUS_TYPE_SYSTEM) {
      listener_->loginOwner = fresh.loginOwner;
      listener_->sessionPath = fresh.sessionPath;
    }
    std::vector<std::optional<bool>> answers = fresh.lockAnswers;
    answers.insert(answers.end(), otherAnswers.begin(), otherAnswers.end());
    // Read afresh, not a signal: delivered only when it differs from what the program knows.
    const bool locked = lockedFrom(answers);
    if (locked != listener_->desktopLocked.value_or(lockedAtStart_)) listener_->announce("bus restart", locked);
  }

  std::shared_ptr<Listener> listener_;
  std::array<Watched, 2> watched_;
  const bool& lockedAtStart_;
  guint check_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace

struct DesktopSignals::Impl {
  std::shared_ptr<Listener> listener = std::make_shared<Listener>();
  BusStart session;
  BusStart system;
  bool lockedAtStart = false;
  BusReconnection reconnection{listener, session, system, lockedAtStart};
};

DesktopSignals::DesktopSignals(std::chrono::milliseconds budget) : impl_(std::make_unique<Impl>()) {
  Impl& impl = *impl_;
  keepDefaultSigpipe();
  // Both buses at once, each on a thread of its own, so that one that hangs costs the other
  // nothing; both end by the deadline.
  auto deadline = std::chrono::steady_clock::now() + budget;
  std::thread sessionStart([&] { impl.session = startSession(deadline, impl.listener); });
  std::thread systemStart([&] { impl.system = startSystem(deadline, impl.listener); });
  sessionStart.join();
  systemStart.join();

  Listener& listener = *impl.listener;
  listener.loginOwner = impl.system.loginOwner;
  listener.sessionPath = impl.system.sessionPath;
  std::optional<bool> locked;
  for (const auto* start : {&impl.session, &impl.system}) {
    for (const auto& answer : start->lockAnswers) {
      if (answer) locked = locked.value_or(false) || *answer;
    }
  }
  // The start-up answer is not a signal: the first lock or unlock a source announces is reported
  // even when it says what start-up found, as the host expects an event for every notification.
  impl.lockedAtStart = locked.value_or(false);
  impl.reconnection.start();
}

DesktopSignals::~DesktopSignals() {
  Impl& impl = *impl_;
  impl.reconnection.stop();
  impl.listener->closed = true;
  for (auto* start : {&impl.session, &impl.system}) {
    if (!start->bus) continue;
    g_dbus_connection_remove_filter(start->bus, start->filter);
    closeBus(start->bus);
  }
}

bool DesktopSignals::lockedAtStart() const { return impl_->lockedAtStart; }

void DesktopSignals::deliverTo(DesktopHandlers handlers) { impl_->listener->handlers = std::move(handlers); }

void DesktopSignals::announce(const std::string& source, bool locked) { impl_->listener->announce(source, locked); }

}  // namespace gp
