"""Nothing holds the installed glimmerpane: standard descriptors closed at start, a host that
stops reading its events, SIGTERM with heavy lines queued, and a session bus daemon that
restarts. Headless: no display is needed."""
import json
import os
import signal
import subprocess
import tempfile
import time
import unittest

import dbus
import dbus.lowlevel

import harness
from pyfixtures.desktop import BUS_CONFIG, Desktop, no_desktop_env
from pyfixtures.processes import stop_daemon
from pyfixtures.waiting import wait_until
import test_hostile_lines as hostile

# What "prompt" allows for SIGTERM and end of input, with room for a loaded machine; before the
# fix the same cases took 7 to 20 s or never ended.
PROMPT_EXIT_SECONDS = 2.0
LOCK, UNLOCK = {"locked": True}, {"locked": False}
# More events than a pipe holds (64 KiB of 16-byte lines is about 4100), fewer than the pipe and
# the program's queue hold together.
EVENTS_WITHIN_BOUND = 6000
EVENTS_PAST_BOUND = 20000


def fd_target(pid, fd):
    return os.readlink(f"/proc/{pid}/fd/{fd}")


class StandardDescriptors(unittest.TestCase):
    def start_with_closed(self, fd):
        """The program with `fd` closed in it, stdin and stdout pipes otherwise."""
        popen = subprocess.Popen([harness.binary()], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, env=no_desktop_env(), preexec_fn=lambda: os.close(fd))

        def stop():
            popen.kill()
            popen.wait(timeout=10)
            for stream in (popen.stdin, popen.stdout, popen.stderr):
                stream.close()
        self.addCleanup(stop)
        return popen

    def test_closed_stdout_is_opened_on_dev_null_not_taken_by_another_file(self):
        popen = self.start_with_closed(1)
        # GLib's main loop makes an eventfd at start: it must not land on fd 1.
        wait_until(lambda: any("eventfd" in fd_target(popen.pid, fd) for fd in os.listdir(f"/proc/{popen.pid}/fd")),
                   "the main loop to be made")
        self.assertEqual(fd_target(popen.pid, 1), "/dev/null")
        popen.stdin.close()
        self.assertEqual(popen.wait(timeout=10), 0)

    def test_closed_stdin_reads_as_end_of_input(self):
        popen = self.start_with_closed(0)
        self.assertEqual(json.loads(popen.stdout.readline()), {"ready": True, "locked": False})
        self.assertEqual(popen.wait(timeout=10), 0)


class SessionBus:
    """A session bus daemon at a fixed address, which a test may stop and start again there."""

    def __init__(self, folder):
        self.socket = os.path.join(folder, "session_bus")
        self.config = os.path.join(folder, "fixed_session.conf")
        with open(self.config, "w") as f:
            f.write(BUS_CONFIG.format(kind="session").replace("unix:tmpdir=/tmp", f"unix:path={self.socket}"))
        self.address = f"unix:path={self.socket}"
        self.pid = None
        self.start()

    def start(self):
        out = subprocess.run(["dbus-daemon", f"--config-file={self.config}", "--fork", "--print-pid=1"],
                             capture_output=True, text=True, timeout=10, check=True).stdout
        self.pid = int(out.split()[0])

    def stop(self):
        if self.pid:
            stop_daemon(self.pid)
            self.pid = None
        if os.path.exists(self.socket):
            os.unlink(self.socket)

    def active_changed(self, active, count=1):
        """Sends the screensaver's ActiveChanged from a connection of our own, `count` times
        alternating from `active`."""
        bus = dbus.bus.BusConnection(self.address)
        try:
            for i in range(count):
                message = dbus.lowlevel.SignalMessage("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver",
                                                      "ActiveChanged")
                message.append(dbus.Boolean(active if i % 2 == 0 else not active))
                bus.send_message(message)
            bus.flush()
        finally:
            bus.close()

    def subscribed(self):
        bus = dbus.bus.BusConnection(self.address)
        try:
            daemon = bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
            rules = daemon.GetAllMatchRules(dbus_interface="org.freedesktop.DBus.Debug.Stats", timeout=5)
            return any("member='ActiveChanged'" in str(rule) for client in rules.values() for rule in client)
        finally:
            bus.close()


class WithSessionBus(unittest.TestCase):
    def setUp(self):
        folder = tempfile.mkdtemp(prefix="gp-never-stuck-")
        self.addCleanup(lambda: subprocess.run(["rm", "-rf", folder], check=False))
        self.bus = SessionBus(folder)
        self.addCleanup(self.bus.stop)
        self.proc = harness.Process([harness.binary()], no_desktop_env(DBUS_SESSION_BUS_ADDRESS=self.bus.address))
        self.addCleanup(self.proc.stop)
        self.assertEqual(self.proc.read_event(timeout=10), {"ready": True, "locked": False})
        wait_until(self.bus.subscribed, "the program to subscribe to ActiveChanged")

    def read_events(self, count, timeout=30):
        events = []
        deadline = time.monotonic() + timeout
        while len(events) < count and time.monotonic() < deadline:
            event = self.proc.read_event(timeout=max(0.1, deadline - time.monotonic()))
            if event is None:
                break
            events.append(event)
        return events


class UnreadOutput(WithSessionBus):
    def toggles_sent(self, count):
        """`count` lock changes while the host reads nothing, then time for the program to take
        them all in."""
        self.bus.active_changed(True, count)
        # The program writes nothing we could wait on: give it time, then check it is alive.
        time.sleep(3)
        self.assertIsNone(self.proc.proc.poll())

    def test_every_event_comes_in_order_once_the_host_reads(self):
        self.toggles_sent(EVENTS_WITHIN_BOUND)
        events = self.read_events(EVENTS_WITHIN_BOUND)
        self.assertEqual(len(events), EVENTS_WITHIN_BOUND)
        self.assertEqual(events, [LOCK if i % 2 == 0 else UNLOCK for i in range(EVENTS_WITHIN_BOUND)])

    def test_past_the_bound_the_newest_state_still_comes_last(self):
        self.toggles_sent(EVENTS_PAST_BOUND + 1)  # ends locked
        events = self.read_events(EVENTS_PAST_BOUND + 1, timeout=10)
        self.assertLess(len(events), EVENTS_PAST_BOUND + 1)
        self.assertEqual(events[-1], LOCK)
        # Merged, not scrambled: what came still alternates.
        self.assertTrue(all(a != b for a, b in zip(events, events[1:])))

    def test_sigterm_is_prompt_while_the_host_reads_nothing(self):
        self.toggles_sent(EVENTS_PAST_BOUND)
        sent = time.monotonic()
        self.proc.signal(signal.SIGTERM)
        self.assertEqual(self.proc.wait(timeout=30), 0)
        self.assertLess(time.monotonic() - sent, PROMPT_EXIT_SECONDS)


class BusRestart(WithSessionBus):
    def test_locks_are_followed_again_after_the_session_bus_restarts(self):
        self.bus.active_changed(True)
        self.assertEqual(self.proc.read_event(), LOCK)
        self.bus.stop()
        self.bus.start()
        wait_until(self.bus.subscribed, "the program to subscribe again on the new bus", timeout=20)
        # The new bus has no screensaver: read afresh, that is "unlocked", said once.
        self.assertEqual(self.proc.read_event(), UNLOCK)
        self.bus.active_changed(True)
        self.assertEqual(self.proc.read_event(), LOCK)
        # Quietly: nothing on stderr all along.
        self.proc.close_stdin()
        self.assertEqual(self.proc.wait(timeout=10), 0)
        self.assertEqual(self.proc.proc.stderr.read(), b"")


class HeavyLinesQueued(unittest.TestCase):
    def test_sigterm_and_end_of_input_do_not_wait_for_queued_lines(self):
        # Four different pictures of the largest size allowed, each decoded, scaled and blurred.
        heavy = [(json.dumps(hostile.art_line(hostile.zero_png(8192, 2048 - i))) + "\n").encode() for i in range(4)]
        for end in ("sigterm", "eof"):
            with self.subTest(end=end):
                proc = harness.Process([harness.binary()], no_desktop_env())
                try:
                    self.assertEqual(proc.read_event(timeout=10), {"ready": True, "locked": False})
                    for line in heavy:
                        proc.write(line)
                    time.sleep(0.3)
                    sent = time.monotonic()
                    if end == "sigterm":
                        proc.signal(signal.SIGTERM)
                    else:
                        proc.close_stdin()
                    self.assertEqual(proc.wait(timeout=30), 0)
                    self.assertLess(time.monotonic() - sent, PROMPT_EXIT_SECONDS)
                finally:
                    proc.stop()


if __name__ == "__main__":
    unittest.main()
