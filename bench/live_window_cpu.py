#!/usr/bin/python3
"""CPU of glimmerpane per karaoke line on its live X11 window (Xvfb): the vinyl style on the
blurred "art" background with a gradient highlight and a 600 x 600 JPEG artwork in every line, as
a lyrics host sends it; between lines only the active words change.

usage: bench/live_window_cpu.py INSTALL_DIR... [--lines N] [--rate LINES_PER_SECOND] [--scale S]
                                [--rounds R] [--floor BUILD_DIR/bench/intake_floor]

Prints the program's user + system CPU time (from /proc) per line, and the X server's beside it.
With several installations (say, before and after a change) or rounds, each round runs every
installation once, one after the other, so that all see the same load on a busy machine; then
the least and the median over the rounds are printed. --scale sets the display's scale
(GDK_SCALE; default 1). --floor also runs, in each round, a program that only takes the same
lines in (glimmerpane's reader, parser and hand-over to the main loop, nothing drawn): the part of
glimmerpane's CPU per line that no drawing change can take away."""
import argparse
import base64
import json
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "process"))
import harness  # noqa: E402
from overlay_desktop import OverlayDesktop  # noqa: E402
from pyfixtures.processes import cpu_seconds  # noqa: E402
from pyfixtures.waiting import wait_until  # noqa: E402

WORDS = ["Golden ", "hour ", "over ", "the ", "harbour, ", "lights ", "on ", "the ", "water"]


def jpeg_artwork(side=600):
    """A photo-like JPEG (a plasma fractal, fixed seed) as base64."""
    data = subprocess.run(["convert", "-seed", "7", "-size", f"{side}x{side}", "plasma:fractal", "-quality", "85",
                           "jpg:-"], capture_output=True, check=True, timeout=30).stdout
    return base64.b64encode(data).decode()


def karaoke_line(artwork, active):
    return {"visible": True, "preview": True, "showTrack": True, "style": "vinyl", "title": "Harbour Lights",
            "artist": "The Evening Tides", "line": "".join(WORDS), "artwork": artwork,
            "appearance": {"background": "art", "backgroundDim": 30,
                           "highlightStops": [{"at": 0, "color": "#ffe29a"}, {"at": 1, "color": "#ff7eb3"}]},
            "highlightWords": [{"text": word, "active": i < active} for i, word in enumerate(WORDS)]}


def send_karaoke(send, lines, rate, artwork):
    """Sends `lines` karaoke lines at `rate` a second, one more word lit each line."""
    start = time.monotonic()
    for i in range(lines):
        time.sleep(max(0.0, start + i / rate - time.monotonic()))
        send(karaoke_line(artwork, 1 + i % len(WORDS)))


def measure(install_dir, lines, rate, artwork, scale=1):
    harness.INSTALL_DIR = install_dir
    desktop = OverlayDesktop()
    desktop.env["GDK_SCALE"] = f"{scale:g}"
    overlay = None
    try:
        overlay, _ = desktop.start_overlay()
        overlay.send(karaoke_line(artwork, 0))
        window = wait_until(desktop.overlay_window, "the overlay window")
        desktop.wait_viewable(window, True, "the overlay to come on screen")
        time.sleep(1)  # the first pass and its artwork are done
        # The X server is this process's child (the desktop started it).
        xvfb_pid = int(subprocess.run(["pgrep", "-P", str(os.getpid()), "-x", "Xvfb"], capture_output=True,
                                      text=True, timeout=5).stdout.split()[0])
        pids = {"glimmerpane": overlay.proc.pid, "Xvfb": xvfb_pid}
        before = {name: cpu_seconds(pid) for name, pid in pids.items()}
        send_karaoke(overlay.send, lines, rate, artwork)
        time.sleep(0.5)  # the last lines are drawn
        used = {name: cpu_seconds(pid) - before[name] for name, pid in pids.items()}
        assert overlay.proc.poll() is None, "glimmerpane ended"
        return used
    finally:
        if overlay:
            overlay.stop()
        desktop.stop()


def measure_floor(program, lines, rate, artwork):
    """CPU seconds of the intake-only program taking the same lines at the same rate."""
    proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def send(line):
        proc.stdin.write((json.dumps(line) + "\n").encode())
        proc.stdin.flush()

    try:
        time.sleep(0.3)
        before = cpu_seconds(proc.pid)
        send_karaoke(send, lines, rate, artwork)
        time.sleep(0.5)
        used = cpu_seconds(proc.pid) - before
        proc.stdin.close()
        said = proc.stdout.read().decode().strip()
        assert proc.wait(timeout=10) == 0 and said == f"{lines} lines accepted", said
        return used
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def main():
    parser = argparse.ArgumentParser(usage=__doc__.split("usage: ", 1)[1].split("\n\n")[0])
    parser.add_argument("install_dirs", nargs="+")
    parser.add_argument("--lines", type=int, default=300)
    parser.add_argument("--rate", type=float, default=30)
    parser.add_argument("--scale", type=float, default=1)
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("--floor")
    args = parser.parse_args()
    artwork = jpeg_artwork()
    per_line = {(d, name): [] for d in args.install_dirs for name in ("glimmerpane", "Xvfb")}
    if args.floor:
        per_line[(args.floor, "intake only")] = []
    for _ in range(args.rounds):
        for install_dir in args.install_dirs:
            used = measure(install_dir, args.lines, args.rate, artwork, args.scale)
            for name, seconds in used.items():
                per_line[(install_dir, name)].append(1000 * seconds / args.lines)
        if args.floor:
            seconds = measure_floor(args.floor, args.lines, args.rate, artwork)
            per_line[(args.floor, "intake only")].append(1000 * seconds / args.lines)
    print(f"{args.lines} lines at {args.rate:g}/s, scale {args.scale:g}, {args.rounds} round(s); ms CPU per line")
    for (install_dir, name), values in per_line.items():
        print(f"{install_dir} {name}: min {min(values):.3f}  median {statistics.median(values):.3f}  "
              f"all {' '.join(f'{v:.3f}' for v in values)}")


if __name__ == "__main__":
    main()
