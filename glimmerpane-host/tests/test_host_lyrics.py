"""glimmerpane-host end to end with lyrics as people have them: a real mpv with mpv-mpris plays
files whose lyrics are in their tags, in a GBK-encoded LRC, or in an LRC that a fetcher writes a
few seconds into the track; the host's --print lines show them, and --explain says where it looked."""
import json
import os
import subprocess
import time
import unittest

from mutagen.flac import FLAC

from host_desktop import WAIT_S, HostDesktop, binary
from pyfixtures.waiting import wait_until


def timed_lines(text, count=300):
    """An LRC with a line every second from 0 s, each `text` and its number."""
    return "".join(f"[{k // 60:02d}:{k % 60:02d}.00]{text} {k}\n" for k in range(count))


class LyricsAsPeopleHaveThem(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = HostDesktop()
        cls.library = os.path.join(cls.desktop.dir, "library")
        os.makedirs(cls.library)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def make_track(self, name, title, artist="Fixture Artist"):
        path = os.path.join(self.library, name)
        width = ["-b", "16"] if name.endswith(".flac") else []
        subprocess.run(["sox", "-n", "-r", "8000", "-c", "1", *width, "--add-comment", f"TITLE={title}",
                        "--add-comment", f"ARTIST={artist}", path, "synth", "300", "sine", "330"],
                       check=True, timeout=60)
        return path

    def play(self, path, title):
        self.desktop.player("OpenUri", "file://" + path)
        wait_until(lambda: self.desktop._title() == title, f"mpv playing {title}", timeout=WAIT_S)

    def start_host(self):
        host = self.desktop.start_host("--print")
        self.addCleanup(host.stop)
        return host

    def wait_for_line(self, host, prefix, timeout):
        """The first state line whose text starts with `prefix`, with when it came."""
        deadline = time.monotonic() + timeout
        while (left := deadline - time.monotonic()) > 0:
            got = host.read_line(left)
            if got and got[1]["line"].startswith(prefix):
                return got
        self.fail(f"no line starting with {prefix!r} within {timeout} s")

    def test_lyrics_embedded_in_a_flac(self):
        path = self.make_track("embedded.flac", "Embedded Song")
        tags = FLAC(path)
        tags["LYRICS"] = timed_lines("Inside the file")
        tags.save()
        self.play(path, "Embedded Song")
        host = self.start_host()
        self.wait_for_line(host, "Inside the file", 10)

        explained = self.desktop.run_host("--explain", timeout=30)
        self.assertEqual(explained.returncode, 0, explained.stdout + explained.stderr)
        self.assertIn(f"used     tags of {path}: LYRICS", explained.stdout)
        self.assertIn(f"not used {self.library}/embedded.lrc: not there", explained.stdout)

    def test_a_gbk_lrc(self):
        path = self.make_track("gbk.ogg", "Moon Song")
        with open(os.path.join(self.library, "gbk.lrc"), "wb") as f:
            f.write(timed_lines("月亮代表我的心，你问我爱你有多深").encode("gbk"))
        self.play(path, "Moon Song")
        host = self.start_host()
        self.wait_for_line(host, "月亮代表我的心，你问我爱你有多深", 10)

    def test_an_lrc_written_while_the_track_plays(self):
        path = self.make_track("late.ogg", "Late Arrival")
        self.play(path, "Late Arrival")
        host = self.start_host()
        got = host.read_line(10)
        self.assertIsNotNone(got)
        self.assertEqual((got[1]["title"], got[1]["line"]), ("Late Arrival", ""))
        time.sleep(max(0.0, 3 - self.desktop.position_ms() / 1000))
        written = time.monotonic()
        with open(os.path.join(self.library, "Fixture Artist - Late Arrival.lrc"), "w") as f:
            f.write(timed_lines("Fetched late"))
        arrived, _ = self.wait_for_line(host, "Fetched late", 5)
        self.assertLessEqual(arrived - written, 2.0, "the new file was not used within 2 s")

    def test_no_lyrics_are_explained_in_the_debug_output(self):
        path = self.make_track("bare.ogg", "Nothing To Sing")
        with open(os.path.join(self.library, "bare.lrc"), "wb") as f:
            f.write(b"\xff\xfe[\x00\x00\xd8")  # UTF-16 with half a surrogate pair
        self.play(path, "Nothing To Sing")
        env = dict(self.desktop.env, G_MESSAGES_DEBUG="glimmerpane-host")
        proc = subprocess.Popen([binary("glimmerpane-host"), "--print"],
                                env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        try:
            time.sleep(4)
        finally:
            proc.terminate()
            _, err = proc.communicate(timeout=10)
        err = err.decode()
        self.assertEqual(err.count('no lyrics for "Nothing To Sing"'), 1, err)
        self.assertIn(f"{self.library}/bare.lrc: encoding:", err)


if __name__ == "__main__":
    unittest.main()


class Nudging(unittest.TestCase):
    """--offset reaches the running host (driving glimmerpane on Xvfb) and is remembered per source."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = HostDesktop(display=True)
        cls.state = os.path.join(cls.desktop.dir, "state")
        cls.desktop.env["XDG_STATE_HOME"] = cls.state

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def test_offset_is_applied_and_remembered(self):
        self.assertEqual(self.desktop.run_host("--offset", "+200").returncode, 1, "no host runs yet")
        host = self.desktop.start_host()
        self.addCleanup(host.stop)
        lrc = os.path.join(os.path.dirname(self.desktop.media), "glass harbour.lrc")
        # The host answers on the bus before its first snapshot may have come ("nothing is playing",
        # which changes nothing): ask until it follows the track.
        said = wait_until(lambda: (r := self.desktop.run_host("--offset", "+200")).returncode == 0
                          and r.stdout.strip() not in ("", "nothing is playing") and r.stdout,
                          "the host to answer --offset", timeout=WAIT_S)
        self.assertEqual(said.strip(), f"offset +200 ms for {lrc}")
        said = self.desktop.run_host("--offset", "-150").stdout
        self.assertEqual(said.strip(), f"offset +50 ms for {lrc}")
        with open(os.path.join(self.state, "glimmerpane", "offsets.json")) as f:
            self.assertEqual(json.load(f), {lrc: 50})
        self.assertEqual(self.desktop.run_host("--offset", "soon").returncode, 2)
