/*
 * Runs DesktopSignals against real dbus-daemon processes and counts what it delivers. Tests first
 * point the two bus address variables at their daemons, since listen() connects while it
 * constructs the object. A Peer then emits signals as a desktop service would, and
 * waitForDeliveries serves the main context so that the handlers raise the fixture's counts. Where
 * a signal must be ignored, a valid one follows it, and the exact counts show whether the first
 * got through.
 */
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

// Compared as a whole: a field left out of an expected value is zero, so {.locked = 1} also
// demands that no unlock, sleep or wake arrived.
struct Counts {
  int locked = 0;
  int unlocked = 0;
  int slept = 0;
  int woke = 0;
  bool operator==(const Counts&) const = default;
  int total() const { return locked + unlocked + slept + woke; }
};

// GoogleTest finds this by argument lookup and prints the counts readably when an EXPECT_EQ fails.
std::ostream& operator<<(std::ostream& out, const Counts& c) {
  return out << "{locked " << c.locked << ", unlocked " << c.unlocked << ", slept " << c.slept << ", woke " << c.woke
             << "}";
}

// Sets an environment variable for the test's lifetime (none = unset) and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string before the change below, because setenv and unsetenv may invalidate the
    // pointer that getenv returned.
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
  // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
  const char* name_;
  // Empty means the variable was unset, which is restored differently from a variable set to an
  // empty string.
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
  // A copy would close and unref the same connection a second time.
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Flag 4 asks not to be queued, so a name that someone else holds gives false at once. Reply 1
  // means that this connection is now the primary owner.
  bool requestName(const char* name) { return call("RequestName", g_variant_new("(su)", name, 4u)) == 1; }
  bool releaseName(const char* name) { return call("ReleaseName", g_variant_new("(s)", name)) == 1; }
  std::string uniqueName() const { return g_dbus_connection_get_unique_name(connection_); }

  // Takes over the floating reference of `parameters`, so every emission needs a new variant. The
  // null destination makes it a broadcast, and the flush waits until the queued message is written
  // out.
  void emit(const char* path, const char* interface, const char* member, GVariant* parameters) {
    g_dbus_connection_emit_signal(connection_, nullptr, path, interface, member, parameters, nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }

 private:
  guint32 call(const char* method, GVariant* parameters) {
    GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, parameters, G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    // An error or a timeout after two seconds becomes 0, which is not the 1 that both callers take
    // as success.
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

// Each test gets two fresh daemons and zeroed counts. The handlers capture the fixture, so the
// DesktopSignals must go first; the tests ensure this by holding it in a local variable.
class DesktopSignalsTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs without its buses.
  void SetUp() override { ASSERT_TRUE(session.running() && system.running()) << "dbus-daemon could not be started"; }

  // Starts listening on the buses the environment names. The signals must be in effect when this
  // returns: the tests send theirs at once, without waiting for the bus to show our match rules.
  std::unique_ptr<DesktopSignals> listen() {
    auto signals = std::make_unique<DesktopSignals>();
    // Filled by position in the order of DesktopHandlers' fields. All four have the same type, so
    // a swapped pair would still compile and count wrongly.
    signals->deliverTo({[this] { ++counts.locked; }, [this] { ++counts.unlocked; }, [this] { ++counts.slept; },
                        [this] { ++counts.woke; }});
    return signals;
  }

  // Waits until `n` deliveries in all arrived, then serves the loop a little longer so that a
  // second delivery of the same signal would show.
  void waitForDeliveries(int n) {
    EXPECT_TRUE(pumpUntil([&] { return counts.total() >= n; }, 5s)) << counts;
    // The condition is never true, so this serves the loop for the full 150 ms and its false
    // result means nothing.
    pumpUntil([] { return false; }, 150ms);
  }

  PrivateBus session;
  PrivateBus system;
  Counts counts;
};

constexpr const char* kFreedesktop = "org.freedesktop.ScreenSaver";
constexpr const char* kFreedesktopPath = "/org/freedesktop/ScreenSaver";

TEST_F(DesktopSignalsTest, ScreensaverActiveChangedFromAnySenderAndPath) {
  ScopedEnv sessionAddress("DBUS_SESSION_BUS_ADDRESS", session.address());
  ScopedEnv systemAddress("DBUS_SYSTEM_BUS_ADDRESS", system.address());
  auto signals = listen();
  Peer sender(session);

  struct Case {
    const char* interface;
    const char* path;
    // A function and not a ready variant, because emitting consumes the variant.
    GVariant* (*payload)();
    Counts expected;
  };
  // The order matters, as one listener sees all rows. The first four alternate lock and unlock, so
  // each is a change; a GNOME lock straight after the freedesktop lock would be merged with it and
  // deliver nothing.
  const Case cases[] = {
      {kFreedesktop, kFreedesktopPath, [] { return g_variant_new("(b)", TRUE); }, {.locked = 1}},
      {kFreedesktop, "/ScreenSaver", [] { return g_variant_new("(b)", FALSE); }, {.unlocked = 1}},
      {"org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", [] { return g_variant_new("(b)", TRUE); }, {.locked = 1}},
      {"org.gnome.ScreenSaver", "/", [] { return g_variant_new("(b)", FALSE); }, {.unlocked = 1}},
      // Not a lock signal: another interface, or a payload that is not one boolean.
      {"org.example.ScreenSaver", kFreedesktopPath, [] { return g_variant_new("(b)", TRUE); }, {}},
      {kFreedesktop, kFreedesktopPath, [] { return g_variant_new("(s)", "true"); }, {}},
      {kFreedesktop, kFreedesktopPath, [] { return g_variant_new("(bb)", TRUE, TRUE); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.interface) + " " + c.path);
    counts = {};
    sender.emit(c.path, c.interface, "ActiveChanged", c.payload());
    // Silence cannot be waited for, so a valid lock follows from the same sender, whose messages
    // the bus keeps in order. If the "(s)" payload were taken for a lock as well, locked would be
    // 2.
    if (c.expected == Counts{}) {
      // Dropped: only the lock sent after it arrives (a lock after the unlock above, or a repeat
      // of this source's own lock).
      sender.emit(kFreedesktopPath, kFreedesktop, "ActiveChanged", g_variant_new("(b)", TRUE));
      waitForDeliveries(1);
      EXPECT_EQ(counts, (Counts{.locked = 1}));
    } else {
      waitForDeliveries(1);
      EXPECT_EQ(counts, c.expected);
    }
  }
}

TEST_F(DesktopSignalsTest, OneLockOfTheDesktopIsDeliveredOnceWhateverAnnouncesIt) {
  ScopedEnv sessionAddress("DBUS_SESSION_BUS_ADDRESS", session.address());
  ScopedEnv systemAddress("DBUS_SYSTEM_BUS_ADDRESS", system.address());
  auto signals = listen();
  Peer gnome(session);
  Peer proxy(session);
  // The second round shows that an unlock ends the merging, so that the next lock is delivered
  // again.
  for (int round = 0; round < 2; ++round) {
    counts = {};
    gnome.emit("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", g_variant_new("(b)", TRUE));
    proxy.emit(kFreedesktopPath, kFreedesktop, "ActiveChanged", g_variant_new("(b)", TRUE));
    // This source never announces an unlock. Its lock in the second round must still merge with
    // the others and not count as a repeat of its first.
    signals->announce("xscreensaver", true);
    waitForDeliveries(1);
    EXPECT_EQ(counts, (Counts{.locked = 1}));
    counts = {};
    proxy.emit(kFreedesktopPath, kFreedesktop, "ActiveChanged", g_variant_new("(b)", FALSE));
    gnome.emit("/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", g_variant_new("(b)", FALSE));
    waitForDeliveries(1);
    EXPECT_EQ(counts, (Counts{.unlocked = 1}));
  }
}

// The first unlock comes with no lock before it and is still expected, as is each repeat: false,
// false, true, true gives two of each.
TEST_F(DesktopSignalsTest, ARepeatFromTheSameSourceIsANewNotification) {
  ScopedEnv sessionAddress("DBUS_SESSION_BUS_ADDRESS", session.address());
  ScopedEnv systemAddress("DBUS_SYSTEM_BUS_ADDRESS", system.address());
  auto signals = listen();
  Peer screensaver(session);
  screensaver.emit(kFreedesktopPath, kFreedesktop, "ActiveChanged", g_variant_new("(b)", FALSE));
  screensaver.emit(kFreedesktopPath, kFreedesktop, "ActiveChanged", g_variant_new("(b)", FALSE));
  screensaver.emit(kFreedesktopPath, kFreedesktop, "ActiveChanged", g_variant_new("(b)", TRUE));
  screensaver.emit(kFreedesktopPath, kFreedesktop, "ActiveChanged", g_variant_new("(b)", TRUE));
  waitForDeliveries(4);
  EXPECT_EQ(counts, (Counts{.locked = 2, .unlocked = 2}));
}

TEST_F(DesktopSignalsTest, SleepAndWakeOnlyFromTheOwnerOfLogin) {
  ScopedEnv sessionAddress("DBUS_SESSION_BUS_ADDRESS", session.address());
  ScopedEnv systemAddress("DBUS_SYSTEM_BUS_ADDRESS", system.address());
  Peer logind(system);
  Peer stranger(system);
  // Owned before listen(), so this test covers an owner that is already there at start-up; the
  // next one covers a later owner.
  ASSERT_TRUE(logind.requestName(kLogin));
  auto signals = listen();

  logind.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(b)", TRUE));
  waitForDeliveries(1);
  EXPECT_EQ(counts, (Counts{.slept = 1}));

  counts = {};
  // Neither this nor the wrong payload after it may count. Had the stranger been heard, slept
  // would be 1 beside woke.
  stranger.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(b)", TRUE));
  logind.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(s)", "no"));
  logind.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(b)", FALSE));
  waitForDeliveries(1);
  EXPECT_EQ(counts, (Counts{.woke = 1}));
}

TEST_F(DesktopSignalsTest, FollowsTheLoginOwnerWhenItChanges) {
  ScopedEnv sessionAddress("DBUS_SESSION_BUS_ADDRESS", session.address());
  ScopedEnv systemAddress("DBUS_SYSTEM_BUS_ADDRESS", system.address());
  auto signals = listen();  // no owner yet
  Peer first(system);
  Peer second(system);

  // The call returns only after the bus has answered, so the bus handles the change of owner
  // before the signal that follows.
  ASSERT_TRUE(first.requestName(kLogin));
  first.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(b)", TRUE));
  waitForDeliveries(1);
  EXPECT_EQ(counts, (Counts{.slept = 1}));

  counts = {};
  // The release must come first: requestName does not queue, so it would fail while the first peer
  // still held the name.
  ASSERT_TRUE(first.releaseName(kLogin));
  ASSERT_TRUE(second.requestName(kLogin));
  first.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(b)", TRUE));  // no longer the owner
  second.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(b)", FALSE));
  waitForDeliveries(1);
  EXPECT_EQ(counts, (Counts{.woke = 1}));
}

TEST_F(DesktopSignalsTest, ABusThatIsUnreachableOrNeverAnswersIsPassedOverWithinTheBudget) {
  PrivateBus frozen;
  ASSERT_TRUE(frozen.running());
  // A stopped daemon keeps its listening socket, so a client can connect and then gets no answer.
  // The nonexistent path below fails at once instead.
  frozen.freeze();
  const std::string unreachable = "unix:path=/nonexistent/system_bus_socket";
  struct Case {
    const char* name;
    std::optional<std::string> session;
    std::string system;
    // Tells which bus is still good in this row, and so which one must go on delivering.
    bool sessionWorks;
  };
  const Case cases[] = {
      {"no session bus", std::nullopt, system.address(), false},
      {"frozen session bus", frozen.address(), system.address(), false},
      {"no system bus", session.address(), unreachable, true},
      {"frozen system bus", session.address(), frozen.address(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    counts = {};
    ScopedEnv sessionAddress("DBUS_SESSION_BUS_ADDRESS", c.session);
    ScopedEnv systemAddress("DBUS_SYSTEM_BUS_ADDRESS", c.system);
    // Always on the fixture's system bus, even in the rows where DesktopSignals is pointed
    // elsewhere.
    Peer logind(system);
    ASSERT_TRUE(logind.requestName(kLogin));
    auto started = std::chrono::steady_clock::now();
    auto signals = listen();
    // Generous: the budget is a fraction of a second; a bus without a limit waits forever.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_FALSE(signals->lockedAtStart());
    if (c.sessionWorks) {
      Peer sender(session);
      sender.emit(kFreedesktopPath, kFreedesktop, "ActiveChanged", g_variant_new("(b)", TRUE));
      waitForDeliveries(1);
      EXPECT_EQ(counts, (Counts{.locked = 1}));
    } else {
      logind.emit(kLoginPath, kManager, "PrepareForSleep", g_variant_new("(b)", TRUE));
      waitForDeliveries(1);
      EXPECT_EQ(counts, (Counts{.slept = 1}));
    }
    // The next row's peer asks for the same name. Releasing it by a call that waits for the reply
    // does not depend on when the bus notices the closed connection.
    ASSERT_TRUE(logind.releaseName(kLogin));
  }
}

}  // namespace
}  // namespace gp
