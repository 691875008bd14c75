#!/usr/bin/python3
"""CPU of glimmerpane per karaoke line on its live X11 window (Xvfb, scale 1): the vinyl style on
the blurred "art" background with a gradient highlight and a 600 x 600 JPEG artwork in every line,
as a lyrics host sends it; between lines only the active words change.

usage: bench/live_window_cpu.py INSTALL_DIR [LINES] [LINES_PER_SECOND]

Prints the program's user + system CPU time (from /proc) over the lines, per line, and the X
server's beside it."""
import base64
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "process"))
import harness  # noqa: E402
from overlay_desktop import OverlayDesktop  # noqa: E402
from pyfixtures.waiting import wait_until  # noqa: E402

WORDS = ["Golden ", "hour ", "over ", "the ", "harbour, ", "lights ", "on ", "the ", "water"]


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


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


def measure(install_dir, lines, rate):
    harness.INSTALL_DIR = install_dir
    artwork = jpeg_artwork()
    desktop = OverlayDesktop()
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
        start = time.monotonic()
        for i in range(lines):
            time.sleep(max(0.0, start + i / rate - time.monotonic()))
            overlay.send(karaoke_line(artwork, 1 + i % len(WORDS)))
        time.sleep(0.5)  # the last lines are drawn
        used = {name: cpu_seconds(pid) - before[name] for name, pid in pids.items()}
        assert overlay.proc.poll() is None, "glimmerpane ended"
        return used
    finally:
        if overlay:
            overlay.stop()
        desktop.stop()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    lines = int(sys.argv[2]) if len(sys.argv) > 2 else 300
    rate = float(sys.argv[3]) if len(sys.argv) > 3 else 30
    used = measure(sys.argv[1], lines, rate)
    for name, seconds in used.items():
        print(f"{name}: {seconds:.2f} s CPU over {lines} lines at {rate:g}/s = {1000 * seconds / lines:.2f} ms per line")


if __name__ == "__main__":
    main()
