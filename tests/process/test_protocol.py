"""The host link of the installed glimmerpane, without a display: start-up, line intake, end.

A state line has no visible effect without a display, so the tests that must see a line being
applied start the program while the screen is locked, with no window-server spaces library next
to it: the first line that makes the overlay visible is then answered by the "error" event.
"""
import os
import shutil
import signal
import unittest

import harness
from pyfixtures.desktop import Desktop, no_desktop_env

ERROR = {"error": "Native lock-screen space is unavailable on this macOS version."}
VISIBLE = '{"visible":true}'


def line_of_size(size, terminator="\n"):
    """{"visible":true,"pad":"…"} of exactly `size` bytes before its terminator."""
    head = '{"visible":true,"pad":"'
    return head + "a" * (size - len(head) - 2) + '"}' + terminator


class StartUp(unittest.TestCase):
    def test_ready_without_a_bus_says_unlocked(self):
        proc = harness.Process([harness.binary()], no_desktop_env())
        try:
            self.assertEqual(proc.read_event(), {"ready": True, "locked": False})
        finally:
            proc.stop()

    def test_ready_reports_the_screensavers_lock_flag(self):
        for active in (True, False):
            with self.subTest(active=active), Desktop() as desktop:
                desktop.start_screensaver(active)
                proc = harness.Process([harness.binary()], desktop.env)
                try:
                    self.assertEqual(proc.read_event(), {"ready": True, "locked": active})
                finally:
                    proc.stop()


class LockedWithoutSpaces(unittest.TestCase):
    """The program started locked, from a folder without the spaces library."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        try:
            cls.desktop.start_screensaver(True)
            cls.program = os.path.join(cls.desktop.dir, "glimmerpane")
            shutil.copy(harness.binary(), cls.program)
        except BaseException:
            cls.desktop.stop()
            raise
        cls.env = cls.desktop.env

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def start(self, stdin=None):
        proc = harness.Process([self.program], self.env, **({"stdin": stdin} if stdin is not None else {}))
        self.addCleanup(proc.stop)
        return proc

    def run_with_input(self, data):
        """Writes `data`, closes the input and returns every event line and the exit status."""
        proc = self.start()
        self.assertEqual(proc.read_event(), {"ready": True, "locked": True})
        proc.write(data)
        proc.close_stdin()
        output = proc.rest_of_output(timeout=10)
        return output, proc.wait()

    def test_lines_written_before_start_up_come_after_ready(self):
        read_end, write_end = os.pipe()
        os.write(write_end, (VISIBLE + "\n").encode())
        os.close(write_end)
        proc = self.start(stdin=read_end)
        os.close(read_end)
        self.assertEqual(proc.read_event(), {"ready": True, "locked": True})
        self.assertEqual(proc.read_event(), ERROR)
        self.assertEqual(proc.wait(), 0)

    def test_which_lines_are_applied(self):
        cases = [
            ("a line of exactly 300000 bytes", line_of_size(300000), True),
            ("a line of 300001 bytes", line_of_size(300001), False),
            ("CR LF", line_of_size(300000, "\r\n"), True),
            ("a last line without LF", VISIBLE, True),
            ("empty, blank, invalid, array, number lines", "\n  \n{visible:true}\n[" + VISIBLE + "]\n7\n", False),
            ("a valid line after dropped ones", "\n{\n[]\n" + VISIBLE + "\n", True),
            ("trailing text after the object", VISIBLE + " x\n", False),
            ("invalid UTF-8 inside a string", '{"visible":true,"line":"\xff"}\n', True),
        ]
        for name, data, applied in cases:
            with self.subTest(name):
                raw = data.encode("latin-1") if "\xff" in data else data.encode()
                output, status = self.run_with_input(raw)
                expected = (harness.json.dumps(ERROR, separators=(",", ":")) + "\n").encode() if applied else b""
                self.assertEqual(output, expected)
                self.assertEqual(status, 0)

    def test_an_endless_line_is_not_held(self):
        proc = self.start()
        self.assertEqual(proc.read_event(), {"ready": True, "locked": True})
        before = harness.peak_rss_kib(proc.proc.pid)
        chunk = b"x" * (1 << 20)
        for _ in range(64):
            proc.write(chunk)
        proc.write(b"\n" + VISIBLE.encode() + b"\n")
        self.assertEqual(proc.read_event(timeout=30), ERROR)
        grown_kib = harness.peak_rss_kib(proc.proc.pid) - before
        # The 64 MB line streamed past: the reader holds at most one 300 KB line.
        self.assertLess(grown_kib, 16 * 1024)
        proc.close_stdin()
        self.assertEqual(proc.wait(), 0)


class Ending(unittest.TestCase):
    def test_end_of_input_and_sigterm_end_with_status_0_and_no_output(self):
        for how in ("end of input", "SIGTERM"):
            with self.subTest(how):
                proc = harness.Process([harness.binary()], no_desktop_env())
                try:
                    self.assertEqual(proc.read_event(), {"ready": True, "locked": False})
                    proc.send({"visible": True, "preview": True, "line": "la"})
                    if how == "SIGTERM":
                        proc.signal(signal.SIGTERM)
                    else:
                        proc.close_stdin()
                    self.assertEqual(proc.wait(), 0)
                    self.assertEqual(proc.rest_of_output(timeout=1), b"")
                finally:
                    proc.stop()

    def test_repeated_sigterm_never_kills(self):
        proc = harness.Process([harness.binary()], no_desktop_env())
        try:
            self.assertEqual(proc.read_event(), {"ready": True, "locked": False})
            for _ in range(3):
                proc.signal(signal.SIGTERM)
            self.assertEqual(proc.wait(), 0)
        finally:
            proc.stop()


if __name__ == "__main__":
    unittest.main()
