"""The shared desktop fixture leaves nothing behind: every test above stands on it ending its buses,
mocks and X server, and on it handing the process's bus variables back, also when it fails to start."""
import os
import subprocess
import unittest
from unittest import mock

import dbus

from pyfixtures.desktop import BUS_VARIABLES, Desktop


def bus_variables():
    return {name: os.environ.get(name) for name in BUS_VARIABLES.values()}


def live_children():
    """This process's children that have not ended (zombies count as ended)."""
    pids = []
    for task in os.listdir("/proc/self/task"):
        with open(f"/proc/self/task/{task}/children") as f:
            pids += [int(pid) for pid in f.read().split()]
    return sorted(pid for pid in pids if _state(pid) not in (None, "Z"))


def processes_mentioning(text):
    """Live processes whose command line holds `text` (the daemons that forked away from us)."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    if text.encode() in f.read() and _state(int(entry)) not in (None, "Z"):
                        found.append(int(entry))
            except OSError:
                pass
    return found


def _state(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rpartition(")")[2].split()[0]
    except OSError:
        return None


class DesktopCleanup(unittest.TestCase):
    def test_stop_ends_all_it_started_and_restores_the_bus_variables(self):
        before_env, before_children = bus_variables(), live_children()
        for display in (False, True):
            with self.subTest(display=display):
                desktop = Desktop(display=display)
                try:
                    desktop.start_logind()
                    desktop.start_screensaver(True)
                    desktop.start(["sleep", "60"])
                    self.assertEqual(len(processes_mentioning(desktop.dir)), 2, "a session and a system bus")
                    started = 3 + (1 if display else 0)  # two mocks, a program, the X server
                    self.assertEqual(len(live_children()), len(before_children) + started)
                    self.assertEqual(os.environ["DBUS_SESSION_BUS_ADDRESS"], desktop.env["DBUS_SESSION_BUS_ADDRESS"])
                    self.assertEqual(desktop.env.get("DISPLAY") is not None, display)
                finally:
                    desktop.stop()
                self.assertEqual(processes_mentioning(desktop.dir), [])
                self.assertEqual(live_children(), before_children)
                self.assertFalse(os.path.exists(desktop.dir))
                self.assertEqual(bus_variables(), before_env)

    def test_a_start_that_fails_halfway_leaves_nothing_and_frees_the_place(self):
        before_env, before_children = bus_variables(), live_children()
        buses_up = {}

        def no_display():
            # By now both buses run and are exported.
            buses_up.update(bus_variables())
            raise RuntimeError("Xvfb gave no display")

        with mock.patch("pyfixtures.desktop.Xvfb", side_effect=no_display):
            with self.assertRaisesRegex(RuntimeError, "no display"):
                Desktop(display=True)
        self.assertNotEqual(buses_up, before_env)
        for name, address in buses_up.items():
            with self.subTest(bus=name), self.assertRaises(dbus.DBusException):
                dbus.bus.BusConnection(address).close()
        self.assertEqual(live_children(), before_children)
        self.assertEqual(bus_variables(), before_env)
        with Desktop() as desktop:
            self.assertTrue(os.path.isdir(desktop.dir))

    def test_a_killed_x_server_comes_back_on_the_same_display(self):
        serves = lambda env: subprocess.run(["xdpyinfo"], env=env, capture_output=True, timeout=10).returncode == 0
        with Desktop(display=True) as desktop:
            display = desktop.display
            self.assertTrue(serves(desktop.env))
            desktop.xvfb.kill()
            self.assertFalse(serves(desktop.env), "the killed server still answers")
            desktop.xvfb.restart()
            self.assertEqual(desktop.xvfb.display, display)
            self.assertTrue(serves(desktop.env), "no server on the display after the restart")
            restarted = desktop.xvfb.proc
        self.assertIsNotNone(restarted.poll(), "the restarted server outlived the desktop")

    def test_only_one_desktop_at_a_time(self):
        with Desktop():
            with self.assertRaisesRegex(RuntimeError, "another Desktop"):
                Desktop()


if __name__ == "__main__":
    unittest.main()
