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
    collide; `display` is ":N". `screen` is the screen's (width, height) in pixels."""

    def __init__(self, screen=(SCREEN_WIDTH, SCREEN_HEIGHT)):
        width, height = screen
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        try:
            number = _read_line(read_end, START_LIMIT_S)
        finally:
            os.close(read_end)
        if not number:
            self.stop()
            raise RuntimeError("Xvfb gave no display")
        self.display = ":" + number

    def stop(self):
        stop_process(self.proc)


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
