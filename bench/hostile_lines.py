#!/usr/bin/env python3
"""Time of one hostile state line, drawn by render_overlay, against a plain line in the same run.

    python3 bench/hostile_lines.py install/bin/render_overlay

Each line is drawn a few times; the best time and its ratio to the plain line are printed.
"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "process"))
import test_hostile_lines as hostile  # noqa: E402

RUNS = 3


def best_time(tool, state):
    line = json.dumps(state).encode() + b"\n"
    best = float("inf")
    for _ in range(RUNS):
        start = time.monotonic()
        subprocess.run([tool, "/dev/null", "--scale", "1"], input=line, capture_output=True, timeout=3600)
        best = min(best, time.monotonic() - start)
    return best


def main():
    tool = sys.argv[1]
    lines = {
        "plain line": {"visible": True, "line": "la"},
        "progressive JPEG, repeated scans": hostile.art_line(hostile.many_scan_jpeg()),
        "PNG declaring 30000x30000": hostile.art_line(hostile.huge_declared_png()),
        "68-byte PNG declaring 4000x4000": hostile.art_line(hostile.tiny_png_declaring_4000()),
        "16x1000000 PNG, blur 1e5": hostile.art_line(hostile.tall_png(), blur=1e5),
        "4096x4096 PNG of zeros, blur 120": hostile.art_line(hostile.zero_png(4096, 4096)),
        "8192x2048 PNG of zeros, blur 120": hostile.art_line(hostile.zero_png(8192, 2048)),
        "4096x4096 PNG, backgroundBlur 1e-200": hostile.art_line(hostile.zero_png(4096, 4096), blur=1e-200),
        "lyric of 99980 line breaks": {"visible": True, "showTrack": True, "title": "t\n" * 1000,
                                       "line": "la\n" + "\n" * 99_980},
    }
    plain = best_time(tool, lines.pop("plain line"))
    print(f"{'plain line':40s} {plain * 1000:8.1f} ms")
    for name, state in lines.items():
        t = best_time(tool, state)
        print(f"{name:40s} {t * 1000:8.1f} ms  {t / plain:6.2f}x plain  (+{(t - plain) * 1000:.1f} ms)")


if __name__ == "__main__":
    main()
