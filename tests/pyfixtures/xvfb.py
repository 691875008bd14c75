"""A private X server for the process tests."""
import os
import select
import subprocess
import time

from .processes import stop_process

SCREEN_WIDTH, SCREEN_HEIGHT = 1440, 900
START_LIMIT_S = 10


class Xvfb:
    """Xvfb on a display number it chooses itself (-displayfd), so that parallel runs never
    collide; `display` is ":N". `screen` is the screen's (width, height) in pixels. It can be
    killed like a crashed server and started again on the same display, as a desktop's X server
    comes back after a crash."""

    def __init__(self, screen=(SCREEN_WIDTH, SCREEN_HEIGHT)):
        self.screen = screen
        self.display = ":" + self._start([])

    def kill(self):
        """Ends the server at once, as a crash would: its clients lose their connection."""
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(timeout=5)

    def restart(self):
        """A new server on the same display, once it accepts clients; the old one is killed first."""
        self.kill()
        number = self.display.lstrip(":")
        # A killed server leaves its lock file and socket behind.
        for leftover in (f"/tmp/.X{number}-lock", f"/tmp/.X11-unix/X{number}"):
            try:
                os.unlink(leftover)
            except FileNotFoundError:
                pass
        self._start([self.display])

    def stop(self):
        stop_process(self.proc)

    def _start(self, display_argument):
        """Starts Xvfb and waits until it says which display it serves; answers the number."""
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", *display_argument, "-displayfd", str(write_end), "-screen", "0",
             f"{self.screen[0]}x{self.screen[1]}x24", "-nolisten", "tcp",
             # A real session always has clients; without this the server resets (dropping its
             # resources, Xft.dpi among them) whenever its last client leaves.
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        try:
            number = _read_line(read_end, START_LIMIT_S)
        finally:
            os.close(read_end)
        if not number:
            self.stop()
            raise RuntimeError("Xvfb gave no display")
        return number


def _read_line(fd, timeout):
    """What the server writes on `fd` up to its first LF, stripped; empty at EOF or the deadline."""
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        chunk = os.read(fd, 16)
        if not chunk:
            break
        data += chunk
    return data.decode().strip()
