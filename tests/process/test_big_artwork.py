"""A 4096 x 4096 artwork (the largest the overlay takes) shown as the blurred "art" background:
what the artwork adds to the program's peak memory stays bounded."""
import base64
import os
import struct
import unittest
import zlib

from overlay_desktop import OverlayDesktop
from pyfixtures.waiting import wait_until

SIDE = 4096
# One decoded artwork is 64 MB, the image loader's own copy while it decodes up to 64 MB more and
# the halved copy 16 MB; two decoded artworks held at once, or one blurred at its own size, pass it.
GROWTH_LIMIT_KB = 200 * 1024
# Under AddressSanitizer the peak measures the sanitizer's shadow and quarantine, not the program.
SANITIZED = os.environ.get("GP_SANITIZED") == "1"


def png(side, blue):
    """An opaque RGB PNG of bands of colour: large in pixels, a few kilobytes in bytes."""
    rows = bytearray()
    for y in range(side):
        band = (y * 8) // side
        rows += b"\0" + bytes((band * 30, 255 - band * 30, blue)) * side
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9)) +
            chunk(b"IEND", b""))


def peak_rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM in /proc status")


class BigArtworkTest(unittest.TestCase):
    def setUp(self):
        self.desktop = OverlayDesktop()
        self.addCleanup(self.desktop.stop)
        self.overlay, _ = self.desktop.start_overlay()
        self.addCleanup(self.overlay.stop)

    def test_peak_memory_of_a_4096_artwork_in_art_mode_is_bounded(self):
        artwork = lambda blue: base64.b64encode(png(SIDE, blue)).decode()
        state = {"visible": True, "preview": True, "showTrack": True, "style": "vinyl", "title": "Harbour Lights",
                 "artist": "The Evening Tides", "line": "Golden hour over the harbour", "artwork": artwork(120),
                 "appearance": {"background": "art", "backgroundDim": 30}}
        self.overlay.send(dict(state, artwork=""))
        window = wait_until(self.desktop.overlay_window, "the overlay window")
        self.desktop.wait_viewable(window, True, "the overlay to come on screen")
        before = peak_rss_kb(self.overlay.proc.pid)
        self.overlay.send(state)
        # Other artworks replace the first: two are never held at once.
        for blue in (40, 200):
            self.overlay.send(dict(state, artwork=artwork(blue)))
        # Lines are taken in order: once the window goes, every artwork before has been drawn.
        self.overlay.send({"visible": False})
        wait_until(lambda: not self.desktop.window_info(window)["viewable"], "the overlay to leave the screen",
                   timeout=60)
        self.assertIsNone(self.overlay.proc.poll())
        if not SANITIZED:
            peak = peak_rss_kb(self.overlay.proc.pid)
            self.assertLess(peak - before, GROWTH_LIMIT_KB, f"peak RSS {before} kB before the artworks, {peak} kB after")


if __name__ == "__main__":
    unittest.main()
