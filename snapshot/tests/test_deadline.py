"""The snapshot's one deadline against players on a private bus: every player
that answers in time is written with its identity, one that does not is left
out while the others are written, only the first 32 players are called, and
a busy machine with 200 players still gives 32 records in every run.
"""
import os
import signal
import subprocess
import sys
import unittest

from players import MPRIS_PREFIX, WAIT_S, DesktopCase, PlayerDesktop, start_crowd
from pyfixtures.waiting import wait_until
from snaprun import Host, built_library

# Well before the 1.9 s deadline, well after a run that was not held up.
DEADLINE_FLOOR_S = 1.5
# The stub players' identity; a player whose identity was not read would be
# named after its bus name instead.
STUB_IDENTITY = "stub-player"
CPU_HOG = "import time\nend = time.monotonic() + 60\nwhile time.monotonic() < end: pass"


def snapshot(desktop):
    return Host("preload").run(built_library(), desktop.env)


def titles(outcome):
    return sorted(record["title"] for record in outcome.records())


class SlowAndSilentPlayers(DesktopCase):
    """Players that answer everything, identity included, after a delay:
    inside the budget, and never in time."""

    @classmethod
    def start_players(cls, desktop):
        desktop.start_stub("Quick Song", [MPRIS_PREFIX + "quick"], playing=True)
        start_crowd(desktop, "slow", 1, "--delay-ms=1000")
        start_crowd(desktop, "silent", 1, "--delay-ms=5000")

    def test_an_answer_after_a_second_is_written_with_its_identity(self):
        outcome = snapshot(self.desktop)
        self.assertEqual(outcome.status, 0)
        records = {record["title"]: record for record in outcome.records()}
        self.assertIn("p000", records, "the slow player")
        self.assertEqual(records["p000"]["bundleIdentifier"], STUB_IDENTITY)
        self.assertEqual(records["Quick Song"]["bundleIdentifier"], STUB_IDENTITY)

    def test_a_player_that_never_answers_is_left_out_at_the_deadline(self):
        outcome = snapshot(self.desktop)
        self.assertEqual(outcome.status, 0)
        self.assertEqual(titles(outcome), ["Quick Song", "p000"])
        self.assertGreaterEqual(outcome.elapsed, DEADLINE_FLOOR_S, "did not wait for the slow one")


class FortyPlayers(DesktopCase):
    @classmethod
    def start_players(cls, desktop):
        cls.log = os.path.join(desktop.dir, "calls")
        cls.names = start_crowd(desktop, "crowd", 40, f"--log={cls.log}")

    def test_only_the_first_32_players_are_called(self):
        open(self.log, "w").close()
        outcome = snapshot(self.desktop)
        self.assertEqual(outcome.status, 0)
        first = [name[len(MPRIS_PREFIX + "crowd."):] for name in self.names[:32]]
        self.assertEqual(titles(outcome), first)
        with open(self.log) as f:
            calls = sorted(line.split() for line in f)
        expected = sorted([name, interface] for name in self.names[:32]
                          for interface in ("org.mpris.MediaPlayer2",
                                            "org.mpris.MediaPlayer2.Player"))
        self.assertEqual(calls, expected, "each of the first 32 asked twice, no one else")


class BusyMachine(DesktopCase):
    RUNS = 3

    @classmethod
    def start_players(cls, desktop):
        start_crowd(desktop, "crowd", 200)

    def busy_cores(self):
        """Keeps both cores busy until the test ends (60 s at most)."""
        for _ in range(2):
            hog = subprocess.Popen([sys.executable, "-c", CPU_HOG])
            self.addCleanup(hog.wait, timeout=10)
            self.addCleanup(hog.kill)

    def test_200_players_give_32_records_in_every_run(self):
        self.busy_cores()
        for run in range(self.RUNS):
            with self.subTest(run=run):
                outcome = snapshot(self.desktop)
                self.assertEqual(outcome.status, 0)
                self.assertEqual(len(outcome.records()), 32)


class HungBus(unittest.TestCase):
    def test_a_stopped_bus_daemon_fails_at_the_deadline(self):
        desktop = PlayerDesktop()
        self.addCleanup(desktop.stop)
        os.kill(desktop.session_pid, signal.SIGSTOP)
        self.addCleanup(os.kill, desktop.session_pid, signal.SIGCONT)
        outcome = snapshot(desktop)
        self.assertEqual((outcome.stdout, outcome.status), (b"", 1))
        self.assertGreaterEqual(outcome.elapsed, DEADLINE_FLOOR_S)

