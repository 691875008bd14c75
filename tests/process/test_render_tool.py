"""render_overlay: arguments, the close button only in the preview look, --explain and --version."""
import base64
import json
import os
import struct
import subprocess
import tempfile
import unittest
import zlib

import harness
from pyfixtures.desktop import no_desktop_env

STATE = json.dumps({"visible": True, "line": "Hello", "appearance": {"background": "solid",
                                                                      "backgroundColor": "#203040"}})


def run_tool(*args):
    return subprocess.run([harness.binary("render_overlay"), *args], input=STATE.encode(), capture_output=True,
                          timeout=60, env=no_desktop_env())


def explain(line):
    """render_overlay --explain on `line` (bytes): (status, its lines on stdout)."""
    r = subprocess.run([harness.binary("render_overlay"), "--explain"], input=line, capture_output=True, timeout=60,
                       env=no_desktop_env())
    return r.returncode, r.stdout.decode().splitlines()


def png_bytes(width, height):
    rows = b"".join(b"\x00" + b"\x80\x40\x20" * width for _ in range(height))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def with_artwork(data):
    text = data if isinstance(data, str) else base64.b64encode(data).decode()
    return json.dumps({"visible": True, "line": "Hello", "artwork": text}).encode() + b"\n"


def nested(depth):
    """A state line nested `depth` levels deep (the object itself is one)."""
    return b'{"appearance":{"stops":' + b"[" * (depth - 2) + b"0" + b"]" * (depth - 2) + b"}}\n"


def read_png(path):
    """Width, height and rows of (r, g, b, a) of an 8-bit RGBA or RGB PNG without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color_type = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    assert depth == 8 and color_type in (2, 6)
    channels = 4 if color_type == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, up_left = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else up_left)) & 0xFF
        rows.append(line)
        previous = line
    return width, height, rows, channels


class RenderTool(unittest.TestCase):
    def test_bad_arguments_get_the_usage_message(self):
        for args in (["--scale", "2x"], ["--scale", "nan"], ["--scale", "inf"], ["--scale", ""],
                     ["--scale", "0"], ["--scale", "9"], ["--scale"], ["--bogus"]):
            with self.subTest(args=args), tempfile.TemporaryDirectory(prefix="gp-test-") as tmp:
                out = os.path.join(tmp, "out.png")
                result = run_tool(out, *args)
                self.assertEqual(result.returncode, 2)
                self.assertIn(b"usage: render_overlay", result.stderr)
                self.assertFalse(os.path.exists(out))

    def test_locked_look_has_no_close_button(self):
        with tempfile.TemporaryDirectory(prefix="gp-test-") as tmp:
            looks = {}
            for name, extra in (("preview", []), ("locked", ["--locked"])):
                out = os.path.join(tmp, name + ".png")
                result = run_tool(out, "--scale", "1", *extra)
                self.assertEqual(result.returncode, 0, result.stderr)
                looks[name] = read_png(out)
            width, height, preview, channels = looks["preview"]
            self.assertEqual(looks["locked"][:2], (width, height))
            locked = looks["locked"][2]

            # The close button's cross sits in the panel's top-right corner (18 points, 14 from the
            # right edge, 10 from the top); the rest of the panel is drawn alike.
            def differing(x_range, y_range):
                return sum(1 for y in y_range for x in x_range
                           if preview[y][x * channels:(x + 1) * channels] != locked[y][x * channels:(x + 1) * channels])

            self.assertGreater(differing(range(width - 32, width - 14), range(10, 28)), 10)
            self.assertEqual(differing(range(0, width - 40), range(0, height)), 0)


if __name__ == "__main__":
    unittest.main()


class Explain(unittest.TestCase):
    """--explain runs a line through glimmerpane's own intake and decoders and says what came of it."""

    def test_dropped_lines_say_why(self):
        cases = [
            ("too long", b'{"line":"' + b"a" * 300000 + b'"}\n', "longer than 300000 bytes"),
            ("too long, no line end", b'{"line":"' + b"a" * 400000, "longer than 300000 bytes"),
            ("not json", b'{"line":"a"\n', "not valid JSON"),
            ("two objects", b"{}{}\n", "not valid JSON"),
            ("an array", b"[1, 2]\r\n", "valid JSON, but not an object"),
            ("65 levels", nested(65), "nested deeper than 64 levels"),
        ]
        for name, line, reason in cases:
            with self.subTest(name):
                status, out = explain(line)
                self.assertEqual(status, 1, out)
                self.assertTrue(out[1].startswith("line: dropped: "), out)
                self.assertIn(reason, out[1])
                self.assertEqual(len(out), 2, out)

    def test_applied_lines_tell_what_the_artwork_gives(self):
        png = png_bytes(12, 7)
        tiff = b"II*\x00" + b"\x00" * 64
        huge = bytearray(png_bytes(4, 4))
        huge[16:24] = struct.pack(">II", 5000, 4000)
        huge[29:33] = struct.pack(">I", zlib.crc32(bytes(huge[12:29])) & 0xFFFFFFFF)
        cases = [
            ("no artwork", json.dumps({"visible": True, "line": "Hi"}).encode() + b"\n", "artwork: none"),
            ("64 levels", nested(64), "artwork: none"),
            ("png", with_artwork(png), "artwork: PNG, decoded 12 x 7 pixels"),
            ("not base64", with_artwork("iVBORw0KGgo=!"), "artwork: refused: not strict base64"),
            ("tiff", with_artwork(tiff), "artwork: refused: not a PNG, JPEG, GIF or BMP file (TIFF)"),
            ("too large", with_artwork(bytes(huge)),
             "artwork: refused: PNG of 5000 x 4000 pixels, more than 4096 x 4096 pixels or 8192 on a side"),
            ("cut", with_artwork(png[:-20]), "artwork: refused: PNG that does not decode"),
        ]
        for name, line, artwork in cases:
            with self.subTest(name):
                status, out = explain(line)
                self.assertEqual(status, 0, out)
                self.assertEqual(out[1], "line: applied")
                self.assertTrue(out[2].startswith(artwork), out)

    def test_says_whether_the_overlay_shows(self):
        for state, shown in [({"visible": True, "line": "Hi"}, "overlay: shown on the lock screen"),
                             ({"visible": True, "preview": True}, "overlay: shown in preview on the desktop"),
                             ({"line": "Hi"}, "overlay: not shown (is \"visible\" true?) on the lock screen")]:
            with self.subTest(state):
                status, out = explain(json.dumps(state).encode() + b"\n")
                self.assertEqual(status, 0, out)
                self.assertIn(shown, out)

    def test_version(self):
        r = subprocess.run([harness.binary("render_overlay"), "--version"], capture_output=True, timeout=10)
        self.assertEqual(r.returncode, 0)
        self.assertRegex(r.stdout.decode(), r"^render_overlay \d+\.\d+\.\d+\n$")
