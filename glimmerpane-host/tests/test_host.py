"""glimmerpane-host end to end: a real mpv with mpv-mpris plays a file with an LRC beside it on a
private session bus. In --print mode the state lines follow the lyrics as mpv plays; in normal
mode, on Xvfb with a mock screensaver, a lock shows the panel and a drag in the preview ends up
in the configuration file."""
import json
import os
import shutil
import signal
import tempfile
import time
import unittest

from host_desktop import ARTIST, INSTALL_DIR, TITLE, Host, HostDesktop, artwork_of, step_at, timeline
from pyfixtures.layout import private_library
from pyfixtures.waiting import wait_until
from pyfixtures.xvfb import SCREEN_HEIGHT, SCREEN_WIDTH


def step_of(state):
    """The index into the timeline of what a state line shows."""
    active = sum(word["active"] for word in state.get("highlightWords", []))
    for i, (_, text, count) in enumerate(timeline()):
        if text == state["line"] and count == active:
            return i
    return -1 if state["line"] == "" else None


class PrintMode(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = HostDesktop()

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def start_host(self):
        host = self.desktop.start_host("--print")
        self.addCleanup(host.stop)
        return host

    def assert_follows(self, seen):
        for position, state in seen:
            shown = step_of(state)
            self.assertIsNotNone(shown, f"not a line of the lyrics: {state['line']!r}")
            self.assertLessEqual(abs(shown - step_at(position)), 1,
                                 f"at {position:.0f} ms the host shows {timeline()[shown]}, "
                                 f"mpv is at {timeline()[step_at(position)]}")

    def test_state_lines_follow_the_lyrics_as_mpv_plays(self):
        host = self.start_host()
        seen = self.desktop.follow(host, 6)
        self.assertGreaterEqual(len(seen), 10, "the words did not move along")
        self.assert_follows(seen[1:])  # the first line is the state at start, between two changes
        lines = {state["line"] for _, state in seen}
        self.assertGreaterEqual(len(lines), 2, "stayed on one line")
        for (_, before), (_, after) in zip(seen, seen[1:]):
            self.assertNotEqual(before, after, "a line was written again without a change")
        for _, state in seen:
            self.assertEqual((state["visible"], state["preview"]), (True, False))
            self.assertEqual((state["title"], state["artist"]), (TITLE, ARTIST))
            self.assertEqual(state["artwork"], artwork_of(self.desktop))
            if state["line"]:
                self.assertEqual("".join(w["text"] for w in state["highlightWords"]), state["line"])

    def test_seek_backwards_and_pause(self):
        host = self.start_host()
        self.desktop.seek_to(60)
        forwards = timeline()[step_at(60500)][1]
        wait_until(lambda: (got := host.read_line(0.5)) and got[1]["line"] == forwards,
                   "the host to follow the seek forwards", timeout=4)
        self.desktop.seek_to(10)
        wait_until(lambda: (got := host.read_line(0.5)) and step_of(got[1]) < step_at(30000),
                   "the host to follow the seek backwards", timeout=4)
        self.assert_follows(self.desktop.follow(host, 2))

        self.desktop.player("Pause")
        self.addCleanup(self.desktop.player, "Play")
        host.lines_for(2.0)  # the snapshot that sees the pause may still correct the position
        self.assertEqual(host.lines_for(2.5), [], "lines written while nothing changed")
        self.desktop.player("Play")
        self.assertIsNotNone(host.read_line(3), "did not go on after the pause")

    def test_failed_snapshots_keep_the_last_state(self):
        host = self.start_host()
        self.assertIsNotNone(host.read_line(5))
        # A frozen bus: snapshots hang until the host kills them, and fail.
        start, position = time.monotonic(), self.desktop.position_ms()
        os.kill(self.desktop.session_pid, signal.SIGSTOP)
        self.addCleanup(os.kill, self.desktop.session_pid, signal.SIGCONT)
        seen = [(position + (arrived - start) * 1000, state) for arrived, state in host.lines_for(7)]
        os.kill(self.desktop.session_pid, signal.SIGCONT)
        self.assertGreaterEqual(len(seen), 10, "the words stopped moving")
        self.assert_follows(seen)
        self.assert_follows(self.desktop.follow(host, 3))
        host.proc.send_signal(signal.SIGTERM)
        self.assertEqual(host.proc.wait(timeout=10), 0)
        self.assertEqual(host.stderr_text().count("the now-playing snapshot failed"), 1, "said once")

    def test_malformed_configuration_is_reported_and_left_alone(self):
        os.makedirs(os.path.dirname(self.desktop.config_path), exist_ok=True)
        with open(self.desktop.config_path, "w") as f:
            f.write('{"style": "wide",')
        self.addCleanup(os.remove, self.desktop.config_path)
        host = self.start_host()
        got = host.read_line(5)
        self.assertIsNotNone(got)
        self.assertEqual(got[1]["style"], "standard", "the defaults are used")
        host.proc.send_signal(signal.SIGTERM)
        self.assertEqual(host.proc.wait(timeout=10), 0)
        errors = host.stderr_text()
        self.assertIn(self.desktop.config_path, errors)
        self.assertIn("not valid JSON", errors)
        with open(self.desktop.config_path) as f:
            self.assertEqual(f.read(), '{"style": "wide",')

    def test_sigint_and_sigterm_end_it(self):
        for signum in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=signum):
                host = self.start_host()
                self.assertIsNotNone(host.read_line(5))
                host.proc.send_signal(signum)
                self.assertEqual(host.proc.wait(timeout=5), 0)

    def test_preview_without_a_running_host_says_so(self):
        done = self.desktop.run_host("--preview")
        self.assertEqual(done.returncode, 1)
        self.assertIn("no running glimmerpane-host", done.stderr)


class OverlayMode(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = HostDesktop(display=True)

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def start_host(self, host=None):
        """The host, once its glimmerpane listens for locks, following mpv that it saw playing
        and that is now paused: with nothing changing, every line it writes answers the test."""
        started = time.monotonic()
        host = host or self.desktop.start_host()
        self.addCleanup(host.stop)
        self.addCleanup(lambda: os.path.exists(self.desktop.config_path) and os.remove(self.desktop.config_path))
        wait_until(host.overlay_pid, "glimmerpane to start", timeout=10)
        self.wait_for_lock_listener()
        time.sleep(max(0.0, started + 1.2 - time.monotonic()))
        self.desktop.player("Pause")
        self.addCleanup(self.desktop.player, "Play")
        time.sleep(1.5)  # the next snapshot sees the pause
        return host

    def wait_for_lock_listener(self):
        wait_until(lambda: any("member='ActiveChanged'" in rule for rule in self.desktop.match_rules()),
                   "glimmerpane to listen for locks", timeout=10)

    def lock_shows_panel(self):
        """glimmerpane hides the overlay on a lock; the host must answer with the state."""
        self.desktop.lock(True)
        window = self.desktop.shown_window("the panel shown on a lock")
        return self.desktop.window_info(window)

    def unlock(self):
        self.desktop.lock(False)
        self.desktop.wait_hidden("the panel to leave on the unlock")

    def test_lock_shows_the_panel_and_a_drag_in_the_preview_is_saved(self):
        self.start_host()
        info = self.lock_shows_panel()
        # Where the configuration's defaults put it: centre at (0.5, 0.15) of the screen, y up.
        self.assertEqual(info["x"] + info["width"] / 2, SCREEN_WIDTH / 2)
        self.assertAlmostEqual(SCREEN_HEIGHT - info["y"] - info["height"] / 2, 0.15 * SCREEN_HEIGHT, delta=1)
        self.unlock()

        preview = self.desktop.run_host("--preview")
        self.assertEqual(preview.returncode, 0, preview.stderr)
        window = self.desktop.shown_window("the preview shown")
        info = self.desktop.window_info(window)
        x, y = info["x"] + 12, info["y"] + info["height"] - 12
        self.desktop.xdotool("mousemove", str(x), str(y), "mousedown", "1")
        for step in range(1, 9):
            self.desktop.xdotool("mousemove", str(x - 30 * step), str(y - 20 * step))
            time.sleep(0.02)
        self.desktop.xdotool("mouseup", "1")

        def saved():
            try:
                with open(self.desktop.config_path) as f:
                    return json.load(f)
            except (OSError, ValueError):
                return None
        config = wait_until(saved, "the dragged position saved", timeout=5)
        dragged = self.desktop.window_info(window)
        self.assertEqual((dragged["x"], dragged["y"]), (info["x"] - 240, info["y"] - 160))
        self.assertAlmostEqual(config["positionX"], (dragged["x"] + dragged["width"] / 2) / SCREEN_WIDTH, places=6)
        self.assertAlmostEqual(config["positionY"],
                               (SCREEN_HEIGHT - dragged["y"] - dragged["height"] / 2) / SCREEN_HEIGHT, places=6)

        # It sticks: the next lock shows the panel where it was dragged.
        locked = self.lock_shows_panel()
        self.assertEqual((locked["x"], locked["y"]), (dragged["x"], dragged["y"]))
        self.unlock()

    def test_glimmerpane_is_restarted_and_sigterm_ends_both(self):
        host = self.start_host()
        first = host.overlay_pid()
        os.kill(first, signal.SIGKILL)
        second = wait_until(lambda: (pid := host.overlay_pid()) != first and pid,
                            "glimmerpane started again", timeout=10)
        self.wait_for_lock_listener()
        self.lock_shows_panel()
        self.unlock()

        host.proc.send_signal(signal.SIGTERM)
        self.assertEqual(host.proc.wait(timeout=10), 0)
        self.assertFalse(os.path.exists(f"/proc/{second}"), "glimmerpane outlived the host")
        stderr = host.stderr_text()
        self.assertIn("glimmerpane ended by signal 9", stderr)
        self.assertNotIn("DEBUG", stderr, "debug messages without G_MESSAGES_DEBUG")

    def test_debug_messages_tell_error_events_and_restarts(self):
        # An installation without the spaces library: every lock gives glimmerpane's error event.
        copy = tempfile.mkdtemp(prefix="gp-host-debug-")
        self.addCleanup(shutil.rmtree, copy, True)
        shutil.copytree(INSTALL_DIR, copy, dirs_exist_ok=True, symlinks=True)
        os.remove(private_library(copy, "libwindowspaces.so"))
        env = dict(self.desktop.env, G_MESSAGES_DEBUG="glimmerpane-host")
        host = self.start_host(Host([os.path.join(copy, "bin", "glimmerpane-host")], env))
        first = host.overlay_pid()

        for _ in range(2):  # the host writes the message once on its own; each event is a debug line
            self.desktop.lock(True)
            time.sleep(1.0)
            self.desktop.lock(False)
            time.sleep(0.5)
        self.assertIsNone(self.desktop.showing_window(), "a panel shown without its spaces library")
        os.kill(first, signal.SIGKILL)
        wait_until(lambda: (pid := host.overlay_pid()) != first and pid, "glimmerpane started again", timeout=10)
        host.proc.send_signal(signal.SIGTERM)
        self.assertEqual(host.proc.wait(timeout=10), 0)

        debug = [line for line in host.stderr_text().splitlines() if "glimmerpane-host-DEBUG" in line]
        errors = [line for line in debug if "glimmerpane error event: Native lock-screen space is unavailable" in line]
        self.assertEqual(len(errors), 2, debug)
        starts = [line for line in debug if "glimmerpane started (" in line]
        self.assertEqual([line.endswith(f"start {n})") for n, line in enumerate(starts, 1)], [True, True], debug)
        self.assertIn(f"pid {first},", starts[0])
        self.assertTrue(any("glimmerpane restart in 1000 ms" in line for line in debug), debug)


if __name__ == "__main__":
    unittest.main()
