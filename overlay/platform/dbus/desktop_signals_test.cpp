#include "platform/dbus/desktop_signals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "platform/dbus/fake_private_bus.h"

namespace gp {
namespace {

using namespace std::chrono_literals;
using testing::PrivateBus;
using testing::pumpUntil;

struct Counts {
  int locked = 0;
  int unlocked = 0;
  int slept = 0;
  int woke = 0;
  bool operator==(const Counts&) const = default;
  int total() const { return locked + unlocked + slept + woke; }
};

std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << "{locked " << c.locked << ", unlocked " << c.unlocked << ", slept " << c.slept << ", woke " << c.woke
             << "}";
}

// Sets an environment variable for the test's lifetime (none = unset) and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A connection of the test's own that emits signals, optionally owning a well-known name.
class Peer {
 public:
  explicit Peer(const PrivateBus& bus) : connection_(bus.connect()) {}
  ~Peer() {
    if (!connection_) return;
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool requestName(const char* name) { return call("RequestName", g_variant_new("(su)", name, 4u)) == 1; }
  bool releaseName(const char* name) { return call("ReleaseName", g_variant_new("(s)", name)) == 1; }
  std::string uniqueName() const { return g_dbus_connection_get_unique_name(connection_); }

  void emit(const char* path, const char* interface, const char* member, GVariant* parameters) {
    g_dbus_connection_emit_signal(connection_, nullptr, path, interface, member, parameters, nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

 private:
  guint32 call(const char* method, GVariant* parameters) {
    GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, parameters, G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!reply) return 0;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    return result;
  }

  GDBusConnection* connection_;
};

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

class DesktopSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session.running() && system.running()) << "dbus-daemon could not be started"; }

  DesktopHandlers handlers() {
    return {[this] { ++counts.locked; }, [this] { ++counts.unlocked; }, [this] { ++counts.slept; },
            [this] { ++counts.woke; }};
  }

  // Waits until the daemon holds a match rule containing `text`.
  static void waitForRule(const PrivateBus& bus, const std::string& text) {
    ASSERT_TRUE(pumpUntil([&] { return bus.hasMatchRuleContaining(text); }, 5s)) << "no match rule " << text;
  }

  // Waits until `n` deliveries in all arrived, then serves the loop a little longer so that a
  // second delivery of the same signal would show.
  void waitForDeliveries(int n) {
    EXPECT_TRUE(pumpUntil([&] { return counts.total() >= n; }, 5s)) << counts;
    pumpUntil([] { return false; }, 150ms);
  }

  PrivateBus session;
  PrivateBus system;
  Counts counts;
};

TEST_F(DesktopSignalsTest, ScreensaverActiveChangedFromAnySenderAndPath) {
  ScopedEnv sessionAddress("DBUS_SESSION_BUS_ADDRESS", session.address());
  ScopedEnv systemAddress("DBUS_SYSTEM_BUS_ADDRESS", system.address());
  DesktopSignals signals(handlers());
  ASSERT_NO_FATAL_FAILURE(waitForRule(session, "member='ActiveChanged'"));
  Peer sender(session);

  struct Case {
    const char* interface;
    const char* path;
    GVariant* (*payload)();
    Counts expected;
  };
  const Case cases[] = {
      {"org.freedesktop.ScreenSaver",
       "/org/freedesktop/ScreenSaver",
       [] { return g_variant_new("(b)", TRUE); },
       {.locked = 1}},
      {"org.freedesktop.ScreenSaver", "/ScreenSaver", [] { return g_variant_new("(b)", FALSE); }, {.unlocked = 1}},
      {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", [] { return g_variant_new("(b)", TRUE); }, {.locked = 1}},
      {"org.gnome.ScreenSaver", "/", [] { return g_variant_new("(b)", FALSE); }, {.unlocked = 1}},
      // Not a lock signal: another interface, or a payload that is not one boolean.
      {"org.example.ScreenSaver", "/org/freedesktop/ScreenSaver", [] { return g_variant_new("(b)", TRUE); }, {}},
      {"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", [] { return g_variant_new("(s)", "true"); }, {}},
      {"org.freedesktop.ScreenSaver",
       "/org/freedesktop/ScreenSaver",
       [] { return g_variant_new("(bb)", TRUE, TRUE); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.interface) + " " + c.path);
    counts = {};
    sender.emit(c.path, c.interface, "ActiveChanged", c.payload());
    if (c.expected == Counts{}) {
      // Something that must be delivered, sent after it, shows that the first one was dropped.
      sender.emit("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged",
                  g_variant_new("(b)", FALSE));
      waitForDeliveries(1);
      EXPECT_EQ(counts, (Counts{.unlocked = 1}));
    } else {
      waitForDeliveries(1);
      EXPECT_EQ(counts, c.expected);
    }
  }
}

TEST_F(DesktopSignalsTest, SleepAndWakeOnlyFromTheOwnerOfLogin) {
  ScopedEnv sessionAddress("DBUS_SESSION_BUS_ADDRESS", session.address());
  ScopedEnv systemAddress("DBUS_SYSTEM_BUS_ADDRESS", system.address());
  Peer logind(system);
  Peer stranger(system);
  ASSERT_TRUE(logind.requestName(kLogin));
  DesktopSignals signals(handlers());
  ASSERT_NO_FATAL_FAILURE(waitForRule(system, "member='PrepareForSleep'"));

  logind.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(b)", TRUE));
  waitForDeliveries(1);
  EXPECT_EQ(counts, (Counts{.slept = 1}));

  counts = {};
  stranger.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(b)", TRUE));
  logind.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(s)", "no"));
  logind.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(b)", FALSE));
  waitForDeliveries(1);
  EXPECT_EQ(counts, (Counts{.woke = 1}));
}

TEST_F(DesktopSignalsTest, FollowsTheLoginOwnerWhenItChanges) {
  ScopedEnv sessionAddress("DBUS_SESSION_BUS_ADDRESS", session.address());
  ScopedEnv systemAddress("DBUS_SYSTEM_BUS_ADDRESS", system.address());
  DesktopSignals signals(handlers());  // no owner yet
  Peer first(system);
  Peer second(system);

  ASSERT_TRUE(first.requestName(kLogin));
  ASSERT_NO_FATAL_FAILURE(waitForRule(system, "sender='" + first.uniqueName() + "'"));
  first.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(b)", TRUE));
  waitForDeliveries(1);
  EXPECT_EQ(counts, (Counts{.slept = 1}));

  counts = {};
  ASSERT_TRUE(first.releaseName(kLogin));
  ASSERT_TRUE(second.requestName(kLogin));
  ASSERT_NO_FATAL_FAILURE(waitForRule(system, "sender='" + second.uniqueName() + "'"));
  first.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(b)", TRUE));  // no longer the owner
  second.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(b)", FALSE));
  waitForDeliveries(1);
  EXPECT_EQ(counts, (Counts{.woke = 1}));
}

TEST_F(DesktopSignalsTest, AnUnreachableBusIsPassedOver) {
  {
    SCOPED_TRACE("no session bus");
    ScopedEnv sessionAddress("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnv systemAddress("DBUS_SYSTEM_BUS_ADDRESS", system.address());
    Peer logind(system);
    ASSERT_TRUE(logind.requestName(kLogin));
    DesktopSignals signals(handlers());
    ASSERT_NO_FATAL_FAILURE(waitForRule(system, "sender='" + logind.uniqueName() + "'"));
    logind.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(b)", TRUE));
    waitForDeliveries(1);
    EXPECT_EQ(counts, (Counts{.slept = 1}));
  }
  {
    SCOPED_TRACE("no system bus");
    counts = {};
    ScopedEnv sessionAddress("DBUS_SESSION_BUS_ADDRESS", session.address());
    ScopedEnv systemAddress("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket");
    DesktopSignals signals(handlers());
    ASSERT_NO_FATAL_FAILURE(waitForRule(session, "member='ActiveChanged'"));
    Peer sender(session);
    sender.emit("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged",
                g_variant_new("(b)", TRUE));
    waitForDeliveries(1);
    EXPECT_EQ(counts, (Counts{.locked = 1}));
  }
}

}  // namespace
}  // namespace gp
