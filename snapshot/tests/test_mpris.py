"""The snapshot with the MPRIS service against real players on a private bus."""
import os
import signal
import unittest

from players import MPRIS_PREFIX, WAIT_S, DesktopCase, start_crowd
from pyfixtures.waiting import wait_until
from snaprun import Host, built_library
# Slack between what playerctl reads and what the snapshot read in between.
POSITION_SLACK_S = 0.3


def snapshot(desktop, env=None):
    return Host("preload").run(built_library(), desktop.env if env is None else env)


def by_title(outcome):
    return {record["title"]: record for record in outcome.records()}


def playerctl_position(desktop, name):
    return float(desktop.playerctl("-p", name[len(MPRIS_PREFIX):], "position"))


class OnePlayer(DesktopCase):
    @classmethod
    def start_players(cls, desktop):
        _, cls.name = desktop.start_mpv("Song One", "Artist A", "Album X")

    def player(self):
        return self.name[len(MPRIS_PREFIX):]

    def test_playing_player_gives_its_record(self):
        before = playerctl_position(self.desktop, self.name)
        outcome = snapshot(self.desktop)
        after = playerctl_position(self.desktop, self.name)
        self.assertEqual(outcome.status, 0)
        [record] = outcome.records()
        self.assertEqual((record["bundleIdentifier"], record["name"]), ("mpv", "mpv"))
        self.assertEqual((record["title"], record["artist"], record["album"]),
                         ("Song One", "Artist A", "Album X"))
        self.assertTrue(record["url"].startswith("file://") and record["url"].endswith(".ogg"))
        self.assertEqual(record["durationMs"], 300000)
        self.assertEqual(record["rate"], 1)
        self.assertGreaterEqual(record["positionMs"] / 1000, before - POSITION_SLACK_S)
        self.assertLessEqual(record["positionMs"] / 1000, after + POSITION_SLACK_S)

    def test_paused_player_has_rate_0(self):
        self.desktop.playerctl("-p", self.player(), "pause")
        self.addCleanup(self.desktop.playerctl, "-p", self.player(), "play")
        wait_until(lambda: self.desktop.playerctl("-p", self.player(), "status") == "Paused",
                   "the pause", timeout=WAIT_S)
        outcome = snapshot(self.desktop)
        self.assertEqual(outcome.status, 0)
        [record] = outcome.records()
        self.assertEqual(record["rate"], 0)
        self.assertAlmostEqual(record["positionMs"] / 1000,
                               playerctl_position(self.desktop, self.name), delta=0.05)


class SeveralPlayers(DesktopCase):
    @classmethod
    def start_players(cls, desktop):
        desktop.start_mpv("Song One", "Artist A", "Album X")
        desktop.start_mpv("Song Two", "Artist B", "Album Y")
        desktop.start_stub("Twin Song", [MPRIS_PREFIX + "twin", MPRIS_PREFIX + "twin.instance2"])

    def test_every_player_once_as_playerctl_sees_it(self):
        outcome = snapshot(self.desktop)
        self.assertEqual(outcome.status, 0)
        records = by_title(outcome)
        self.assertEqual(len(outcome.records()), 3, "the two-name player counts once")
        fields = "{{xesam:title}}\t{{xesam:artist}}\t{{xesam:album}}\t{{xesam:url}}" \
                 "\t{{mpris:length}}\t{{status}}"
        seen = self.desktop.playerctl("-a", "metadata", "--format", fields).splitlines()
        by_playerctl = {line.split("\t")[0]: line.split("\t") for line in seen}
        self.assertEqual(set(records), {"Song One", "Song Two", "Twin Song"})
        for title in ("Song One", "Song Two"):
            record = records[title]
            with self.subTest(title=title):
                _, artist, album, url, length, status = by_playerctl[title]
                self.assertEqual((record["artist"], record["album"]), (artist, album))
                self.assertEqual(record["durationMs"], int(length) / 1000)
                self.assertEqual(record["rate"] > 0, status == "Playing")
                if url:
                    self.assertEqual(record["url"], url)
        # playerctl does not take the stub player; its fields are known.
        twin = records["Twin Song"]
        self.assertEqual((twin["bundleIdentifier"], twin["name"], twin["url"]),
                         ("stub-player", "Stub Player", "/stub/track/1"))
        self.assertEqual((twin["artist"], twin["durationMs"]), ("First, Second", 90000))
        self.assertEqual((twin["positionMs"], twin["rate"]), (12000, 0))

    def test_a_frozen_player_does_not_hold_up_the_others(self):
        pid, _ = self.desktop.start_mpv("Frozen Song", "Artist C", "Album Z")
        self.addCleanup(self.desktop.stop_player, pid)
        os.kill(pid, signal.SIGSTOP)
        outcome = snapshot(self.desktop)
        self.assertEqual(outcome.status, 0, "ended by the timeout")
        self.assertEqual(set(by_title(outcome)), {"Song One", "Song Two", "Twin Song"})


class OneProcessManyConnections(DesktopCase):
    """A player that owns two bus names from two connections of its process
    (as VLC does), and two players of one process that play two tracks."""

    @classmethod
    def start_players(cls, desktop):
        desktop.start_stub("Twin Song", [MPRIS_PREFIX + "twin", MPRIS_PREFIX + "twin.instance4242"],
                           playing=True, connection_per_name=True)
        start_crowd(desktop, "crowd", 2)

    def test_one_record_per_player(self):
        outcome = snapshot(self.desktop)
        self.assertEqual(outcome.status, 0)
        self.assertEqual(sorted(r["title"] for r in outcome.records()), ["Twin Song", "p000", "p001"],
                         "one record for the two connections of one track, two for two tracks")
        twin = by_title(outcome)["Twin Song"]
        self.assertEqual((twin["bundleIdentifier"], twin["name"], twin["url"]),
                         ("stub-player", "Stub Player", "/stub/track/1"))
        self.assertEqual((twin["artist"], twin["album"], twin["durationMs"], twin["rate"]),
                         ("First, Second", "", 90000, 1))
        self.assertGreaterEqual(twin["positionMs"], 12000)


class LateInfo(DesktopCase):
    """Players that tell their identity at once but their now-playing info
    late: soon, after a second, and past the deadline."""

    SLOW_MS, LATE_MS, PAST_DEADLINE_MS = 400, 1000, 4000

    @classmethod
    def start_players(cls, desktop):
        desktop.start_stub("Quick Song", [MPRIS_PREFIX + "quick"], playing=True)
        desktop.start_stub("Slow Song", [MPRIS_PREFIX + "slow"], playing=True,
                           player_delay_ms=cls.SLOW_MS)
        desktop.start_stub("Late Song", [MPRIS_PREFIX + "late"], playing=True,
                           player_delay_ms=cls.LATE_MS)
        desktop.start_stub("Lost Song", [MPRIS_PREFIX + "lost"], playing=True,
                           player_delay_ms=cls.PAST_DEADLINE_MS)

    def test_info_in_by_the_deadline_is_written_and_stamped_when_it_came(self):
        outcome = snapshot(self.desktop)
        self.assertEqual(outcome.status, 0)
        records = by_title(outcome)
        self.assertEqual(set(records), {"Quick Song", "Slow Song", "Late Song"},
                         "info past the deadline gives no record")
        # The stubs report 12 s at rate 1. Stamped when the answer came, the
        # position moves on only by the moments until the record was made;
        # stamped when it was asked for, it would be ahead by the delay.
        for title in records:
            with self.subTest(title=title):
                self.assertEqual(records[title]["rate"], 1)
                self.assertGreaterEqual(records[title]["positionMs"], 12000)
                self.assertLess(records[title]["positionMs"], 12000 + self.SLOW_MS / 2)


class NoBus(unittest.TestCase):
    def test_no_session_bus_fails_without_starting_one(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DBUS_SESSION_BUS_ADDRESS", "DISPLAY")}
        cases = {"unset": env,
                 "autolaunch": dict(env, DBUS_SESSION_BUS_ADDRESS="autolaunch:"),
                 "dead socket": dict(env, DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/bus")}
        for case, case_env in cases.items():
            with self.subTest(case=case):
                outcome = Host("preload").run(built_library(), case_env)
                self.assertEqual((outcome.stdout, outcome.status), (b"", 1))
                self.assertLess(outcome.elapsed, 1.5, "ended by the timeout")

