"""Single lines that used to block the main thread for seconds to hours: after each, SIGTERM
still ends glimmerpane promptly. The files are made here, not kept in the tree."""
import base64
import json
import signal
import struct
import subprocess
import time
import unittest
import zlib

import harness
from pyfixtures.desktop import no_desktop_env

# Generous: the program acts on SIGTERM within a second; before, these lines took minutes.
PROMPT_EXIT_SECONDS = 3.0


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, idat, color_type=6):
    header = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", idat) +
            png_chunk(b"IEND", b""))


def tall_png():
    """16 x 1,000,000 RGBA, all zero: about 64 MB of pixels in about 64 KB."""
    row = b"\0" + b"\0" * 16 * 4
    compressor = zlib.compressobj(9)
    data = b"".join(compressor.compress(row * 10000) for _ in range(100)) + compressor.flush()
    return png(16, 1_000_000, data)


def zero_png(width, height):
    """An RGBA image of zeros: the most pixels per compressed byte."""
    row = b"\0" * (1 + width * 4)
    compressor = zlib.compressobj(9)
    data = b"".join(compressor.compress(row) for _ in range(height)) + compressor.flush()
    return png(width, height, data)


def huge_declared_png():
    """30000 x 30000 over 64 KB of deflated zeros: a long inflate before the size is refused."""
    compressor = zlib.compressobj(9)
    zeros = b"\0" * 1_000_000
    data = b""
    while len(data) < 64_000:
        data += compressor.compress(zeros)
    return png(30000, 30000, data)


def tiny_png_declaring_4000():
    return png(4000, 4000, zlib.compress(b"\0" * 64), color_type=0)


def many_scan_jpeg():
    """A progressive JPEG whose last scan is repeated until the file is about 220 KB."""
    source = subprocess.run(["convert", "-size", "1024x1024", "gradient:red-blue", "-quality", "30",
                             "-interlace", "JPEG", "jpeg:-"], check=True, capture_output=True, timeout=60).stdout
    end = source.rindex(b"\xff\xd9")
    last_scan = source.rindex(b"\xff\xda", 0, end)
    scan = source[last_scan:end]
    copies = max(1, (220_000 - len(source)) // len(scan))
    return source[:end] + scan * copies + b"\xff\xd9"


def art_line(image, blur=120):
    return {"visible": True, "preview": True, "showTrack": True, "line": "la",
            "artwork": base64.b64encode(image).decode(),
            "appearance": {"background": "art", "backgroundBlur": blur}}


class HostileLines(unittest.TestCase):
    def assert_sigterm_ends_promptly(self, state):
        line = json.dumps(state).encode() + b"\n"
        self.assertLessEqual(len(line), 300_001)
        proc = harness.Process([harness.binary()], no_desktop_env())
        try:
            self.assertEqual(proc.read_event(timeout=10), {"ready": True, "locked": False})
            proc.write(line)
            time.sleep(0.3)  # the main thread is at work on the line
            sent = time.monotonic()
            proc.signal(signal.SIGTERM)
            self.assertEqual(proc.wait(timeout=30), 0)
            self.assertLess(time.monotonic() - sent, PROMPT_EXIT_SECONDS)
        finally:
            proc.stop()

    def test_progressive_jpeg_with_thousands_of_scans(self):
        self.assert_sigterm_ends_promptly(art_line(many_scan_jpeg()))

    def test_png_declaring_30000_squared(self):
        self.assert_sigterm_ends_promptly(art_line(huge_declared_png()))

    def test_68_byte_png_declaring_4000_squared(self):
        image = tiny_png_declaring_4000()
        self.assertLess(len(image), 100)
        self.assert_sigterm_ends_promptly(art_line(image))

    def test_tall_png_with_a_huge_blur(self):
        self.assert_sigterm_ends_promptly(art_line(tall_png(), blur=1e5))

    # The blur is done at the drawn size, so a huge radius on the largest image costs what the
    # panel's size allows.
    def test_largest_allowed_png_with_a_huge_blur(self):
        self.assert_sigterm_ends_promptly(art_line(zero_png(4096, 4096), blur=1e5))

    def test_lyric_of_99980_line_breaks(self):
        self.assert_sigterm_ends_promptly({"visible": True, "preview": True, "showTrack": True,
                                           "title": "t\n" * 1000, "line": "la\n" + "\n" * 99_980})


if __name__ == "__main__":
    unittest.main()
