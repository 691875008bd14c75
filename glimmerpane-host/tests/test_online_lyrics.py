"""Online lyrics end to end: a real mpv plays a tagged track that has no lyrics on the machine,
and glimmerpane-host (--print) asks a fake lyrics server with LRCLIB's API, started by each test,
about it. The lyrics the server gives follow the same timeline as the local fixture's."""
import glob
import json
import os
import re
import signal
import subprocess
import time
import unittest

from fake_lrclib import HANG, FakeLrclib, record, unsized
from host_desktop import ARTIST, MPV_SCRIPT, TITLE, WAIT_S, HostDesktop, lrc_text, step_at, timeline
from pyfixtures.waiting import wait_until
from test_host import step_of

SONG, ALBUM, LENGTH_S = "Paper Lanterns", "Night Market", 300
# How long a host is watched to see that it does not do something.
QUIET_S = 3
# The same once what it might do would already have begun (the fake answers at once).
SETTLE_S = 1


class OnlineDesktop(HostDesktop):
    """The host's desktop with mpv playing two files: first a tagged track with no lyrics beside
    it (the one asked about), then the local fixture's track with its LRC. HOME, the configuration
    and the cache are the desktop's own."""

    def _start_mpv(self):
        music = os.path.join(self.dir, "music")
        os.makedirs(music)
        self.cache_dir = os.path.join(self.dir, "cache")
        self.env["XDG_CACHE_HOME"] = self.cache_dir
        self.online_media = os.path.join(music, "paper lanterns.ogg")
        self.media = os.path.join(music, "glass harbour.ogg")
        for path, title, album in ((self.online_media, SONG, ALBUM), (self.media, TITLE, "")):
            tags = [f"TITLE={title}", f"ARTIST={ARTIST}"] + ([f"ALBUM={album}"] if album else [])
            subprocess.run(["sox", "-n", "-r", "8000", "-c", "1", *sum((["--add-comment", t] for t in tags), []),
                            path, "synth", str(LENGTH_S), "sine", "440"], check=True, timeout=60)
        with open(os.path.join(music, "glass harbour.lrc"), "w") as f:
            f.write(lrc_text())
        self.start(["mpv", "--no-config", "--ao=null", "--vo=null", f"--script={MPV_SCRIPT}",
                    self.online_media, self.media], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.mpv = wait_until(self._mpv_name, "mpv's bus name", timeout=WAIT_S)
        wait_until(lambda: self._title() == SONG, "mpv playing the tagged file", timeout=WAIT_S)

    def configure(self, **settings):
        os.makedirs(os.path.dirname(self.config_path), exist_ok=True)
        with open(self.config_path, "w") as f:
            json.dump(settings, f)

    def cached(self, pattern):
        return sorted(glob.glob(os.path.join(self.cache_dir, "glimmerpane", "lyrics", pattern)))


def exact_then_search(exact, search):
    """A server whose /api/get answers `exact` and /api/search `search` (each (status, body))."""
    return lambda path, params: exact if path == "/api/get" else search


class OnlineLyrics(unittest.TestCase):
    def setUp(self):
        self.desktop = OnlineDesktop()
        self.addCleanup(lambda: self.desktop.stop())  # the desktop a test ends with

    def serve(self, respond):
        server = FakeLrclib(respond)
        self.addCleanup(server.stop)
        self.desktop.configure(onlineLyrics=True, lyricsServer=server.url)
        return server

    def start_host(self, *args):
        host = self.desktop.start_host("--print", *args)
        self.addCleanup(host.stop)
        return host

    def first_line_with_lyrics(self, host, timeout):
        """The arrival time and state of the first line that shows a lyric, or None."""
        deadline = time.monotonic() + timeout
        while (left := deadline - time.monotonic()) > 0:
            got = host.read_line(left)
            if got and got[1].get("line"):
                return got
        return None

    def assert_track_without_line(self, lines):
        self.assertTrue(lines, "the host wrote nothing")
        for _, state in lines:
            self.assertEqual((state["visible"], state["title"], state["line"]), (True, SONG, ""))
            self.assertNotIn("error", json.dumps(state).lower())

    def assert_follows(self, host, seconds):
        """The lines of `seconds` show, each when it arrives, what mpv plays then (give or take
        one step: mpv's position is read a little after the line)."""
        seen = self.desktop.follow(host, seconds)
        self.assertGreaterEqual(len(seen), 3, "the words did not move along")
        for position, state in seen:
            shown = step_of(state)
            self.assertIsNotNone(shown, f"not a line of the lyrics: {state['line']!r}")
            self.assertLessEqual(abs(shown - step_at(position)), 1,
                                 f"at {position:.0f} ms the host shows {timeline()[shown]}")

    def assert_shows_lyrics_on_time(self, host):
        got = self.first_line_with_lyrics(host, 3)
        self.assertIsNotNone(got, "the lyrics from the server were not shown")
        self.assertEqual(got[1]["title"], SONG)
        self.assert_follows(host, 3)

    def lines_until(self, host, done, what, timeout=WAIT_S):
        """Every line the host writes until `done()` holds (the test fails naming `what` if it
        does not), and SETTLE_S more."""
        lines = []
        deadline = time.monotonic() + timeout
        while not done():
            self.assertLess(time.monotonic(), deadline, f"waited in vain for {what}: {self.situation(host)}")
            if got := host.read_line(0.2):
                lines.append(got)
        return lines + host.lines_for(SETTLE_S)

    def first_lines(self, host):
        """The host's first line and every line within SETTLE_S after it."""
        first = host.read_line(WAIT_S)
        self.assertIsNotNone(first, f"the host wrote nothing: {self.situation(host)}")
        return [first] + host.lines_for(SETTLE_S)

    def situation(self, host):
        """What a failure message needs: the host's state and what mpv plays."""
        try:
            playing = repr(self.desktop._title())
        except Exception as e:  # noqa: BLE001 - mpv's failure is what the message should say
            playing = f"nothing that answers ({e})"
        return f"{host.report()}; mpv plays {playing}"

    def kept_lrc_pattern(self):
        """A regular expression for the path of a kept LRC file."""
        return re.escape(os.path.join(self.desktop.cache_dir, "glimmerpane", "lyrics")) + r"/[^:/]+\.lrc"

    def explain(self, *args):
        result = self.desktop.run_host("--explain", *args, timeout=30)
        self.assertIn(result.returncode, (0, 1), result.stdout + result.stderr)
        return result

    def stop_host(self, host):
        host.proc.send_signal(signal.SIGTERM)
        self.assertEqual(host.proc.wait(timeout=10), 0)
        return host.stderr_text()

    # --------------------------------------------------------------------------------------------

    def test_found_lyrics_are_shown_at_once_and_kept(self):
        server = self.serve(exact_then_search((200, record(LENGTH_S, synced=lrc_text())), (404, {})))
        host = self.start_host()
        first = host.read_line(5)
        self.assertIsNotNone(first)
        self.assert_shows_lyrics_on_time(host)

        self.assertEqual(server.paths(), ["/api/get"], "one request, answered: no search")
        request = server.requests[0]
        # Only what identifies the track is sent.
        self.assertEqual(request["params"], {"track_name": SONG, "artist_name": ARTIST, "album_name": ALBUM,
                                             "duration": str(LENGTH_S)})
        self.assertTrue(request["headers"]["User-Agent"].startswith("glimmerpane-host/"),
                        request["headers"]["User-Agent"])
        self.assertNotIn("Cookie", request["headers"])
        kept = self.desktop.cached("*.lrc")
        self.assertEqual(len(kept), 1)
        with open(kept[0], newline="") as f:
            self.assertEqual(f.read(), lrc_text())
        self.assertEqual(self.stop_host(host), "")

    def test_answers_without_lyrics_are_remembered(self):
        plain = record(LENGTH_S, plain="words without times")
        cases = {
            "not found": ((404, {"message": "Failed to find specified track"}), (200, []), ["/api/get", "/api/search"]),
            "plain lyrics only": ((200, plain), (200, [plain]), ["/api/get", "/api/search"]),
            "instrumental": ((200, record(LENGTH_S, instrumental=True)), (200, []), ["/api/get"]),
        }
        for name, (exact, search, paths) in cases.items():
            with self.subTest(name):
                self.desktop.stop()
                self.desktop = OnlineDesktop()
                server = self.serve(exact_then_search(exact, search))
                host = self.start_host()
                self.assert_track_without_line(
                    self.lines_until(host, lambda: self.desktop.cached("*.json"), "the answer to be kept"))
                self.assertEqual(server.paths(), paths)
                self.assertEqual(self.stop_host(host), "")
                notes = self.desktop.cached("*.json")
                self.assertEqual(len(notes), 1)
                with open(notes[0]) as f:
                    self.assertEqual(json.load(f)["answer"], name)
                self.assertEqual(self.desktop.cached("*.lrc"), [])

                # The next run takes the answer from the cache and does not ask.
                again = self.start_host()
                self.assert_track_without_line(self.first_lines(again))
                self.assertEqual(server.paths(), paths, "asked again")
                # --explain says what was kept, and until when.
                explained = self.explain()
                self.assertEqual(explained.returncode, 1)
                said = {"not found": f"not found on {server.url}", "plain lyrics only": "only plain lyrics",
                        "instrumental": f"instrumental, says {server.url}"}[name]
                self.assertRegex(explained.stdout,
                                 rf"not used {re.escape(notes[0])}: {said}.*; asked again after \d{{4}}-")
                self.assertEqual(server.paths(), paths, "--explain asked again")

    def test_off_unless_turned_on(self):
        server = FakeLrclib(exact_then_search((200, record(LENGTH_S, synced=lrc_text())), (404, {})))
        self.addCleanup(server.stop)
        self.desktop.configure(lyricsServer=server.url)
        host = self.start_host()
        self.assert_track_without_line(self.first_lines(host))
        self.stop_host(host)
        self.assertNotIn(server.url, self.explain().stdout)
        self.assertEqual(server.requests, [], "asked without being allowed to")
        # The flag turns it on for one run.
        host = self.start_host("--online-lyrics")
        self.assert_shows_lyrics_on_time(host)
        self.assertEqual(server.paths(), ["/api/get"])
        self.stop_host(host)
        # So it does for --explain, which asks as the host would and waits for the answer.
        for kept in self.desktop.cached("*"):
            os.remove(kept)
        explained = self.explain("--online-lyrics")
        self.assertEqual(explained.returncode, 0)
        self.assertRegex(explained.stdout, rf"used +{self.kept_lrc_pattern()}: asked {server.url} just now: "
                                           r"UTF-8, 150 timed lines")
        self.assertEqual(server.paths(), ["/api/get", "/api/get"])

    def test_server_error_is_retried_after_a_minute(self):
        answers = [(500, b"Internal Server Error"), (200, record(LENGTH_S, synced=lrc_text()))]
        server = self.serve(lambda path, params: answers.pop(0) if len(answers) > 1 else answers[0])
        host = self.start_host()
        wait_until(lambda: server.requests, "the first request", timeout=WAIT_S)
        # The track shows without a line meanwhile, and nothing is said about the failure.
        self.assert_track_without_line(host.lines_for(QUIET_S))
        wait_until(lambda: len(server.requests) >= 2, "the request to be repeated", timeout=75, step=0.5)
        gap = server.requests[1]["at"] - server.requests[0]["at"]
        self.assertGreaterEqual(gap, 59.5, "asked again within a minute")
        self.assert_shows_lyrics_on_time(host)
        self.assertEqual(server.paths(), ["/api/get", "/api/get"])
        self.assertEqual(self.stop_host(host), "")
        self.assertEqual(len(self.desktop.cached("*.lrc")), 1)

    def test_a_server_that_never_answers_holds_nothing_up(self):
        server = self.serve(lambda path, params: HANG)
        host = self.start_host()
        wait_until(lambda: server.requests, "the request", timeout=WAIT_S)
        # While it waits for the answer, the next track (local lyrics) follows the music on time.
        self.desktop.player("Next")
        wait_until(lambda: (got := host.read_line(0.5)) and got[1]["title"] == TITLE, "the next track", timeout=5)
        self.assert_follows(host, 3)
        self.assertEqual(self.stop_host(host), "")
        self.assertEqual(len(server.requests), 1)

        # Ending the host does not wait for the answer either.
        self.desktop.player("Previous")
        wait_until(lambda: self.desktop._title() == SONG, "mpv back on the first track", timeout=5)
        host = self.start_host()
        wait_until(lambda: len(server.requests) == 2, "the request of the second run", timeout=WAIT_S)
        started = time.monotonic()
        self.assertEqual(self.stop_host(host), "")
        self.assertLess(time.monotonic() - started, 3, "the host waited for the server")

    def test_unusable_answers_are_dropped(self):
        huge = json.dumps(record(LENGTH_S, synced="[00:01.00]" + "x" * (2 << 20))).encode()
        cases = {
            "2 MB with its length": (200, huge),
            "2 MB without a length": unsized(huge),
            "malformed JSON": (200, b'{"syncedLyrics": "[00:01.00]never ends'),
            "a list where a record belongs": (200, [record(LENGTH_S, synced=lrc_text())]),
        }
        for name, answer in cases.items():
            with self.subTest(name):
                self.desktop.stop()
                self.desktop = OnlineDesktop()
                server = self.serve(lambda path, params, answer=answer: answer)
                host = self.start_host()
                self.assert_track_without_line(self.lines_until(host, lambda: server.requests, "the request"))
                # A failure: no search, nothing kept, and asked again only after the back-off.
                self.assertEqual(server.paths(), ["/api/get"])
                self.assertEqual(self.stop_host(host), "")
                self.assertEqual(self.desktop.cached("*"), [])
                if name == "malformed JSON":
                    # --explain asks too, and says why nothing came.
                    explained = self.explain()
                    self.assertEqual(explained.returncode, 1)
                    self.assertIn(f"not used {server.url}: offline: {server.url} gave no answer "
                                  "(the answer is not valid JSON); tried again after", explained.stdout)

    def test_search_takes_the_release_within_two_seconds(self):
        far = "[00:01.00]the long version\n"
        results = [record(LENGTH_S + 30, synced=far), record(LENGTH_S + 1.5, synced=lrc_text())]
        server = self.serve(exact_then_search((404, {}), (200, results)))
        host = self.start_host()
        self.assert_shows_lyrics_on_time(host)
        self.assertEqual(server.paths(), ["/api/get", "/api/search"])
        self.assertEqual(server.requests[1]["params"], {"track_name": SONG, "artist_name": ARTIST})

    def test_kept_lyrics_need_no_server(self):
        server = self.serve(exact_then_search((200, record(LENGTH_S, synced=lrc_text())), (404, {})))
        host = self.start_host()
        self.assertIsNotNone(self.first_line_with_lyrics(host, WAIT_S))
        self.stop_host(host)
        server.stop()

        host = self.start_host()
        first = host.read_line(5)
        self.assertIsNotNone(first)
        if not first[1]["line"]:  # the very first line may come before the first lyric's time
            first = self.first_line_with_lyrics(host, 3)
        self.assertIsNotNone(first, "the kept lyrics were not shown")
        self.assertEqual(first[1]["title"], SONG)
        self.assertEqual(self.stop_host(host), "")
        self.assertEqual(len(server.requests), 1)
        explained = self.explain()
        self.assertEqual(explained.returncode, 0)
        self.assertRegex(explained.stdout, rf"used +{self.kept_lrc_pattern()}: cached: UTF-8, 150 timed lines")


if __name__ == "__main__":
    unittest.main()
