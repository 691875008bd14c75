"""Start-up on buses that misbehave, and lock state from every source a desktop may offer:
GNOME's screensaver, the freedesktop one (which GNOME answers with NotSupported) and the logind
session's LockedHint. Headless: no display is needed for any of this."""
import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

LOGIN = "org.freedesktop.login1"
SESSION_ID = "c7"
SESSION_PATH = f"/org/freedesktop/login1/session/{SESSION_ID}"
GNOME = "org.gnome.ScreenSaver"
MOCK = "org.freedesktop.DBus.Mock"
SIGPIPE_BIT = 1 << (signal.SIGPIPE - 1)


class BusTest(unittest.TestCase):
    """Two private buses; the program runs with both, each test adds the services it needs."""

    def setUp(self):
        self.session = harness.Bus()
        self.addCleanup(self.session.stop)
        self.system = harness.Bus()
        self.addCleanup(self.system.stop)
        self.env = harness.clean_env(DBUS_SESSION_BUS_ADDRESS=self.session.address,
                                     DBUS_SYSTEM_BUS_ADDRESS=self.system.address, XDG_SESSION_ID=SESSION_ID)

    def start(self):
        """The program, its ready event, and the seconds it took to say it."""
        started = time.monotonic()
        proc = harness.Process([harness.binary()], self.env)
        self.addCleanup(proc.stop)
        ready = proc.read_event(timeout=10)
        return proc, ready, time.monotonic() - started

    def mock(self, args, name, system=False):
        service = harness.Mock(self.system.address if system else self.session.address, args, system=system,
                               name=name)
        self.addCleanup(service.stop)
        return service

    def gnome_screensaver(self, active):
        saver = self.mock(["--template", "gnome_screensaver"], GNOME)
        if active:
            self.call(saver, "--session", GNOME, "/org/gnome/ScreenSaver", f"{GNOME}.SetActive", "true")
        return saver

    def freedesktop_proxy(self):
        """What GNOME puts on org.freedesktop.ScreenSaver: GetActive fails with NotSupported."""
        name = "org.freedesktop.ScreenSaver"
        proxy = self.mock([name, "/org/freedesktop/ScreenSaver", name], name)
        self.call(proxy, "--session", name, "/org/freedesktop/ScreenSaver", f"{MOCK}.AddMethod", "", "GetActive",
                  "", "b", "raise dbus.exceptions.DBusException('no', name='org.freedesktop.DBus.Error.NotSupported')")
        return proxy

    def logind(self, locked):
        login = self.mock(["--template", "logind"], LOGIN, system=True)
        self.call(login, "--system", LOGIN, "/org/freedesktop/login1", f"{MOCK}.AddSession", SESSION_ID, "seat0",
                  "1000", "user", "true")
        if locked:
            self.set_locked_hint(login, True)
        return login

    def set_locked_hint(self, login, locked):
        self.call(login, "--system", LOGIN, SESSION_PATH, "org.freedesktop.login1.Session.SetLockedHint",
                  "true" if locked else "false")

    @staticmethod
    def call(service, bus_flag, dest, path, method, *args):
        harness.gdbus_call(service.env, bus_flag, dest, path, method, *args)

    def expect_events(self, proc, expected, quiet=0.7):
        for event in expected:
            self.assertEqual(proc.read_event(5), event)
        self.assertIsNone(proc.read_line(quiet), "one event too many")


class FrozenBusTest(BusTest):
    def test_ready_comes_soon_whatever_bus_is_frozen(self):
        for which in ("session", "system"):
            with self.subTest(frozen=which):
                bus = getattr(self, which)
                os.kill(bus.pid, signal.SIGSTOP)
                try:
                    proc, ready, seconds = self.start()
                    # Generous: the budget is well under a second; without one, "ready" never came.
                    self.assertEqual(ready, {"ready": True, "locked": False})
                    self.assertLess(seconds, 5)
                    print(f"\nready with a frozen {which} bus after {seconds * 1000:.0f} ms", file=sys.stderr)
                    proc.close_stdin()
                    self.assertEqual(proc.wait(10), 0)
                finally:
                    os.kill(bus.pid, signal.SIGCONT)

    def test_sigpipe_keeps_its_default_disposition(self):
        proc, ready, _ = self.start()
        self.assertIsNotNone(ready)
        with open(f"/proc/{proc.proc.pid}/status") as status:
            ignored = next(int(line.split()[1], 16) for line in status if line.startswith("SigIgn:"))
        self.assertFalse(ignored & SIGPIPE_BIT, "SIGPIPE is ignored")


class StartUpLockTest(BusTest):
    def test_any_source_that_says_locked_wins(self):
        cases = [
            ("GNOME's screensaver, with the NotSupported proxy", dict(gnome=True, proxy=True), True),
            ("logind's LockedHint alone", dict(hint=True), True),
            ("every source says unlocked", dict(gnome=False, proxy=True, hint=False), False),
        ]
        for name, sources, locked in cases:
            with self.subTest(name):
                self.setUp()  # fresh buses for each case
                if "gnome" in sources:
                    self.gnome_screensaver(sources["gnome"])
                if sources.get("proxy"):
                    self.freedesktop_proxy()
                if "hint" in sources:
                    self.logind(sources["hint"])
                _, ready, _ = self.start()
                self.assertEqual(ready, {"ready": True, "locked": locked})


class LockSourcesTest(BusTest):
    def test_locked_hint_changes_are_lock_and_unlock(self):
        login = self.logind(False)
        proc, ready, _ = self.start()
        self.assertEqual(ready, {"ready": True, "locked": False})
        self.set_locked_hint(login, True)
        self.expect_events(proc, [{"locked": True}])
        self.set_locked_hint(login, False)
        self.expect_events(proc, [{"locked": False}])

    def test_one_desktop_lock_gives_one_event_however_many_sources_announce_it(self):
        saver = self.gnome_screensaver(False)
        login = self.logind(False)
        proc, _, _ = self.start()
        for _ in range(2):
            self.call(saver, "--session", GNOME, "/org/gnome/ScreenSaver", f"{GNOME}.SetActive", "true")
            self.set_locked_hint(login, True)
            self.expect_events(proc, [{"locked": True}])
            self.set_locked_hint(login, False)
            self.call(saver, "--session", GNOME, "/org/gnome/ScreenSaver", f"{GNOME}.SetActive", "false")
            self.expect_events(proc, [{"locked": False}])

    def test_a_lock_right_after_ready_is_never_missed(self):
        from gi.repository import Gio, GLib
        flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
        sender = Gio.DBusConnection.new_for_address_sync(self.session.address, flags, None, None)
        self.addCleanup(sender.close_sync, None)
        for attempt in range(15):
            with self.subTest(attempt=attempt):
                proc, ready, _ = self.start()
                self.assertIsNotNone(ready)
                sender.emit_signal(None, "/org/gnome/ScreenSaver", GNOME, "ActiveChanged", GLib.Variant("(b)", (True,)))
                sender.flush_sync(None)
                self.assertEqual(proc.read_event(5), {"locked": True})
                proc.stop()
                sender.emit_signal(None, "/org/gnome/ScreenSaver", GNOME, "ActiveChanged",
                                   GLib.Variant("(b)", (False,)))
                sender.flush_sync(None)


if __name__ == "__main__":
    unittest.main()
