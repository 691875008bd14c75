"""render_overlay: arguments, and the close button only in the preview look."""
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
