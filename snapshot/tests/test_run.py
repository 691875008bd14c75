"""The snapshot run against the scriptable fake service, one host process per case.

The library is loaded the way TW_HOST says ("preload" unless set; see snaprun.Host).
"""
import os
import unittest

from snaprun import SANITIZER_RUNTIME, Host, Layout

HOST = os.environ.get("TW_HOST", "preload")
# Long enough apart from the 1.9 s deadline to tell which path ended the run.
TIMEOUT_FLOOR_S = 1.5

KEYS = ["bundleIdentifier", "name", "title", "artist", "album", "url",
        "durationMs", "positionMs", "rate", "updatedAt"]


def client(bundle, title=None, process=None, **script):
    """A client object whose info has `title`, scripted by `script`; `process`: its process id."""
    if title is not None:
        script.setdefault("info", {"kMRMediaRemoteNowPlayingInfoTitle": title})
    made = {"bundleIdentifier": bundle, "displayName": bundle.upper(), "script": script}
    if process is not None:
        made["processIdentifier"] = process
    return made


class SnapshotRun(unittest.TestCase):
    service = "libtunewhisk-fake.so"

    def setUp(self):
        self.layout = Layout(self.service)
        self.addCleanup(self.layout.remove)
        self.host = Host(HOST)

    def run_with(self, script):
        self.layout.script(script)
        return self.host.run(self.layout.library)

    def assert_failed_at_once(self, outcome):
        self.assertEqual((outcome.stdout, outcome.status), (b"", 1))
        self.assertLess(outcome.elapsed, TIMEOUT_FLOOR_S, "ended by the timeout")

    def assert_ended_at_the_deadline(self, outcome):
        self.assertGreaterEqual(outcome.elapsed, TIMEOUT_FLOOR_S, "ended before the deadline")

    def bundles(self, outcome):
        self.assertEqual(outcome.status, 0)
        return [record["bundleIdentifier"] for record in outcome.records()]


class ClientList(SnapshotRun):
    def test_no_clients_is_an_empty_array(self):
        outcome = self.run_with({"clients": []})
        self.assertEqual((outcome.stdout, outcome.status), (b"[]", 0))

    def test_none_or_not_a_list_fails_at_once(self):
        for script in ({}, {"clients": None}, {"clients": "a"}, {"clients": {"a": 1}},
                       {"clients": 3}):
            with self.subTest(script=script):
                self.assert_failed_at_once(self.run_with(script))

    def test_only_the_first_32_clients_are_asked(self):
        clients = [client(f"c{i}", f"T{i}") for i in range(40)]
        outcome = self.run_with({"clients": clients})
        self.assertEqual(self.bundles(outcome), [f"c{i}" for i in range(32)])

    def test_clients_of_one_process_playing_one_track_give_one_record(self):
        # The first client answers last; it is still the one kept.
        twins = [client("twin", "T", process=77, infoDelayMs=200), client("twin.instance", "T", process=77),
                 client("twin.third", "T", process=77)]
        others = [client("other-track", "U", process=77), client("other-process", "T", process=78),
                  client("unknown-process", "T")]
        outcome = self.run_with({"clients": others + twins})
        self.assertEqual(self.bundles(outcome), ["other-track", "other-process", "unknown-process", "twin"])
        # The limit counts clients: the 33rd is not asked, though two of the first 32 are one player.
        crowd = [client(f"c{i}", f"T{i}", process=1000 + i) for i in range(2, 33)]
        outcome = self.run_with({"clients": twins[:2] + crowd})
        self.assertEqual(self.bundles(outcome), [f"c{i}" for i in range(2, 32)] + ["twin"])


class Answers(SnapshotRun):
    def test_records_come_in_answer_order(self):
        outcome = self.run_with({"clients": [client("a", "A", infoDelayMs=400),
                                             client("b", "B", infoDelayMs=20)]})
        self.assertEqual(self.bundles(outcome), ["b", "a"])

    def test_a_client_that_never_answers_is_left_out_at_the_deadline(self):
        for never in ({"playerNever": True}, {"infoNever": True}):
            with self.subTest(never=never):
                outcome = self.run_with({"clients": [client("a", "A"), client("b", "B", **never),
                                                     client("c", "C", infoDelayMs=1200)]})
                self.assertEqual(self.bundles(outcome), ["a", "c"])
                self.assert_ended_at_the_deadline(outcome)

    def test_no_client_list_by_the_deadline_fails(self):
        outcome = self.run_with({"clientsNever": True, "clients": [client("a", "A")]})
        self.assertEqual((outcome.stdout, outcome.status), (b"", 1))
        self.assert_ended_at_the_deadline(outcome)

    def test_an_answer_just_inside_the_budget_is_written(self):
        outcome = self.run_with({"clients": [client("a", "A", infoDelayMs=1600)]})
        self.assertEqual(self.bundles(outcome), ["a"])

    def test_unusable_answers_are_left_out(self):
        outcome = self.run_with({"clients": [
            client("nopath", "X", noPath=True),
            client("noinfo", info=None),
            client("listinfo", info=["x"]),
            client("notitle", info={"kMRMediaRemoteNowPlayingInfoArtist": "x"}),
            client("", "no bundle"),
            client("noplayer", "Y", player=None),
            client("ok", "Z"),
        ]})
        self.assertEqual(self.bundles(outcome), ["noplayer", "ok"])

    def test_record_fields_end_to_end(self):
        info = {
            "kMRMediaRemoteNowPlayingInfoTitle": "Song\u00e9\U0001d11e\"q\"",
            "kMRMediaRemoteNowPlayingInfoArtist": "Artist",
            "kMRMediaRemoteNowPlayingInfoAlbum": 5,
            "kMRMediaRemoteNowPlayingInfoContentItemIdentifier": "file:///s.ogg",
            "kMRMediaRemoteNowPlayingInfoDuration": "215.5",
            "kMRMediaRemoteNowPlayingInfoElapsedTime": 10,
            "kMRMediaRemoteNowPlayingInfoPlaybackRate": 2,
            "kMRMediaRemoteNowPlayingInfoTimestamp": {"$date": -3},
        }
        outcome = self.run_with({"clients": [client("org.ex", info=info)]})
        self.assertEqual(outcome.status, 0)
        self.assertFalse(outcome.stdout.endswith(b"\n"))
        self.assertNotIn(b" ", outcome.stdout, "not compact")
        [record] = outcome.records()
        self.assertEqual(list(record), KEYS)
        self.assertEqual(record["title"], info["kMRMediaRemoteNowPlayingInfoTitle"])
        self.assertEqual((record["name"], record["artist"], record["album"], record["url"]),
                         ("ORG.EX", "Artist", "", "file:///s.ogg"))
        self.assertEqual((record["durationMs"], record["rate"]), (215500, 2))
        self.assertGreaterEqual(record["positionMs"], 16000)
        self.assertLess(record["positionMs"], 16000 + 2 * 2000)


class MissingPlayerPathFactory(SnapshotRun):
    service = "libtunewhisk-fake-nopath.so"

    def test_every_client_is_skipped(self):
        outcome = self.run_with({"clients": [client("a", "A"), client("b", "B")]})
        self.assertEqual((outcome.stdout, outcome.status), (b"[]", 0))


class MissingEntryPoint(SnapshotRun):
    service = "libtunewhisk-fake-noinfo.so"

    def test_fails_at_once(self):
        self.assert_failed_at_once(self.run_with({"clients": [client("a", "A")]}))


class MissingServiceLibrary(SnapshotRun):
    service = None

    def test_fails_at_once(self):
        self.assert_failed_at_once(self.host.run(self.layout.library))


class Children(SnapshotRun):
    def test_spawned_processes_do_not_load_the_library(self):
        seen = os.path.join(self.layout.dir, "child-preload")
        outcome = self.run_with({
            "spawn": ["/bin/sh", "-c", f'printf "[%s]" "$LD_PRELOAD" > {seen}'],
            "clients": [client("a", "A")]})
        self.assertEqual(self.bundles(outcome), ["a"])
        with open(seen) as f:
            child_preload = f.read()
        self.assertNotIn("libtunewhisk", child_preload)
        if self.host.kind == "preload" and self.host.sanitizer_runtime:
            self.assertIn(self.host.sanitizer_runtime, child_preload, "other entries kept")


class OtherHosts(SnapshotRun):
    """The same library loaded by Python's ctypes and by a dlopen host."""

    def test_hosts_print_the_records(self):
        hosts = [h for h in ("ctypes", os.environ.get("TW_HOST_PROGRAM")) if h]
        if SANITIZER_RUNTIME:
            hosts.remove("ctypes")  # Python is not built with the sanitizer runtime
        for kind in hosts:
            with self.subTest(host=kind):
                self.host = Host(kind)
                outcome = self.run_with({"clients": [client("a", "A")]})
                self.assertEqual(self.bundles(outcome), ["a"])

