"""Start-up on buses that misbehave, and lock state from every source a desktop may offer:
GNOME's screensaver, the freedesktop one (which GNOME answers with NotSupported) and the logind
session's LockedHint. Headless: no display is needed for any of this."""
import os
import signal
import subprocess
import sys
import time
import unittest

import harness
from pyfixtures.desktop import Desktop

LOGIN = "org.freedesktop.login1"
LOGIN_PATH = "/org/freedesktop/login1"
SESSION_ID = "c7"
SESSION_PATH = f"{LOGIN_PATH}/session/{SESSION_ID}"
GNOME = "org.gnome.ScreenSaver"
GNOME_PATH = "/org/gnome/ScreenSaver"
FREEDESKTOP = "org.freedesktop.ScreenSaver"
FREEDESKTOP_PATH = "/org/freedesktop/ScreenSaver"
MOCK = "org.freedesktop.DBus.Mock"
SIGPIPE_BIT = 1 << (signal.SIGPIPE - 1)


class BusTest(unittest.TestCase):
    """A private desktop without a display; the program runs with both of its buses, each test
    adds the services it needs."""

    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.stop)
        self.desktop.env["XDG_SESSION_ID"] = SESSION_ID
        self.env = self.desktop.env

    def fresh_desktop(self):
        """Ends this test's desktop and everything on it, and starts a new one."""
        self.desktop.stop()
        self.setUp()

    def start(self):
        """The program, its ready event, and the seconds it took to say it."""
        started = time.monotonic()
        proc = harness.Process([harness.binary()], self.env)
        self.addCleanup(proc.stop)
        ready = proc.read_event(timeout=10)
        return proc, ready, time.monotonic() - started

    def gnome_screensaver(self, active):
        self.desktop.start_template("gnome_screensaver")
        if active:
            self.set_gnome_active(True)

    def set_gnome_active(self, active):
        self.call("--session", GNOME, GNOME_PATH, f"{GNOME}.SetActive", "true" if active else "false")

    def freedesktop_proxy(self):
        """What GNOME puts on org.freedesktop.ScreenSaver: GetActive fails with NotSupported."""
        self.desktop.start_mock(FREEDESKTOP, FREEDESKTOP_PATH, FREEDESKTOP)
        self.call("--session", FREEDESKTOP, FREEDESKTOP_PATH, f"{MOCK}.AddMethod", "", "GetActive",
                  "", "b", "raise dbus.exceptions.DBusException('no', name='org.freedesktop.DBus.Error.NotSupported')")

    def logind(self, locked):
        self.desktop.start_logind()
        self.call("--system", LOGIN, LOGIN_PATH, f"{MOCK}.AddSession", SESSION_ID, "seat0",
                  "1000", "user", "true")
        if locked:
            self.set_locked_hint(True)

    def set_locked_hint(self, locked):
        self.call("--system", LOGIN, SESSION_PATH, "org.freedesktop.login1.Session.SetLockedHint",
                  "true" if locked else "false")

    def call(self, bus_flag, dest, path, method, *args):
        """A method call from a gdbus of its own, which types the arguments from introspection."""
        r = subprocess.run(["gdbus", "call", bus_flag, "--dest", dest, "--object-path", path, "--method", method,
                            *args], env=self.env, capture_output=True, text=True, timeout=10)
        self.assertEqual(r.returncode, 0, f"gdbus call {method} failed: {r.stderr}")

    def expect_events(self, proc, expected, quiet=0.7):
        for event in expected:
            self.assertEqual(proc.read_event(5), event)
        self.assertIsNone(proc.read_line(quiet), "one event too many")


class FrozenBusTest(BusTest):
    def test_ready_comes_soon_whatever_bus_is_frozen(self):
        for which in ("session", "system"):
            with self.subTest(frozen=which):
                bus_pid = getattr(self.desktop, f"{which}_pid")
                os.kill(bus_pid, signal.SIGSTOP)
                try:
                    proc, ready, seconds = self.start()
                    # Generous: the budget is well under a second; without one, "ready" never came.
                    self.assertEqual(ready, {"ready": True, "locked": False})
                    self.assertLess(seconds, 5)
                    print(f"\nready with a frozen {which} bus after {seconds * 1000:.0f} ms", file=sys.stderr)
                    proc.close_stdin()
                    self.assertEqual(proc.wait(10), 0)
                finally:
                    os.kill(bus_pid, signal.SIGCONT)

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
                self.fresh_desktop()  # fresh buses for each case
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
        self.logind(False)
        proc, ready, _ = self.start()
        self.assertEqual(ready, {"ready": True, "locked": False})
        self.set_locked_hint(True)
        self.expect_events(proc, [{"locked": True}])
        self.set_locked_hint(False)
        self.expect_events(proc, [{"locked": False}])

    def test_a_signal_repeating_the_start_up_state_is_still_reported(self):
        for locked in (False, True):
            with self.subTest(locked_at_start=locked):
                self.fresh_desktop()
                self.gnome_screensaver(locked)
                proc, ready, _ = self.start()
                self.assertEqual(ready, {"ready": True, "locked": locked})
                r = subprocess.run(["gdbus", "emit", "--session", "--object-path", GNOME_PATH, "--signal",
                                    f"{GNOME}.ActiveChanged", "true" if locked else "false"],
                                   env=self.env, capture_output=True, text=True, timeout=10)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.expect_events(proc, [{"locked": locked}])

    def test_one_desktop_lock_gives_one_event_however_many_sources_announce_it(self):
        self.gnome_screensaver(False)
        self.logind(False)
        proc, _, _ = self.start()
        for _ in range(2):
            self.set_gnome_active(True)
            self.set_locked_hint(True)
            self.expect_events(proc, [{"locked": True}])
            self.set_locked_hint(False)
            self.set_gnome_active(False)
            self.expect_events(proc, [{"locked": False}])

    def test_a_lock_right_after_ready_is_never_missed(self):
        from gi.repository import Gio, GLib
        flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
        sender = Gio.DBusConnection.new_for_address_sync(self.env["DBUS_SESSION_BUS_ADDRESS"], flags, None, None)
        self.addCleanup(sender.close_sync, None)
        for attempt in range(15):
            with self.subTest(attempt=attempt):
                proc, ready, _ = self.start()
                self.assertIsNotNone(ready)
                sender.emit_signal(None, GNOME_PATH, GNOME, "ActiveChanged", GLib.Variant("(b)", (True,)))
                sender.flush_sync(None)
                self.assertEqual(proc.read_event(5), {"locked": True})
                proc.stop()
                sender.emit_signal(None, GNOME_PATH, GNOME, "ActiveChanged",
                                   GLib.Variant("(b)", (False,)))
                sender.flush_sync(None)


if __name__ == "__main__":
    unittest.main()
