#!/usr/bin/env python3
"""Time of one hostile state line, drawn by render_overlay, against a plain line in the same run.

CPU time (user + system of the process) is reported beside wall time: on a machine shared with
other work the wall time mostly measures waiting for a core.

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
    """The best wall and CPU seconds of RUNS drawings of the state."""
    line = json.dumps(state).encode() + b"\n"
    best_wall, best_cpu = float("inf"), float("inf")
    for _ in range(RUNS):
        start = time.monotonic()
        proc = subprocess.Popen([tool, "/dev/null", "--scale", "1"], stdin=subprocess.PIPE,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        proc.stdin.write(line)
        proc.stdin.close()
        _, _, usage = os.wait4(proc.pid, 0)
        proc.returncode = 0
        best_wall = min(best_wall, time.monotonic() - start)
        best_cpu = min(best_cpu, usage.ru_utime + usage.ru_stime)
    return best_wall, best_cpu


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
    plain_wall, plain_cpu = best_time(tool, lines.pop("plain line"))
    print(f"{'line':40s} {'wall ms':>8s} {'cpu ms':>8s}  cpu vs plain")
    print(f"{'plain line':40s} {plain_wall * 1000:8.1f} {plain_cpu * 1000:8.1f}")
    for name, state in lines.items():
        wall, cpu = best_time(tool, state)
        print(f"{name:40s} {wall * 1000:8.1f} {cpu * 1000:8.1f}  {cpu / max(plain_cpu, 1e-3):6.1f}x"
              f"  (+{(cpu - plain_cpu) * 1000:.0f} ms)")

if __name__ == "__main__":
    main()
