#!/usr/bin/env python3
"""A small host that drives glimmerpane the way the lyrics application does.

It starts the installed glimmerpane next to this script, feeds it the state lines of a sample song
in preview mode (so the overlay shows on the desktop: standard, vinyl and wide styles, a few themes,
the active words moving along the line), prints every event it gets back, and writes a PNG of each
look with render_overlay. Run it with DISPLAY set to watch the overlay.

    demo_host.py [--out DIR] [--seconds-per-line S]
"""
import argparse
import base64
import json
import os
import select
import shutil
import struct
import subprocess
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def artwork_png(size=256):
    """A square sunset picture, made here so the demo needs no files."""
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            t = y / size
            sun = ((x - size * 0.62) ** 2 + (y - size * 0.58) ** 2) < (size * 0.18) ** 2
            r, g, b = (255, 214, 120) if sun else (int(250 - 150 * t), int(110 - 60 * t), int(80 + 90 * t))
            row += bytes((r, g, b))
        rows.append(bytes(row))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


LYRICS = ["Golden hour over the harbour", "Every light is leaning to the sea", "Hold the line until the morning"]

LOOKS = [
    ("standard-gradient", {"style": "standard", "appearance": {"highlightColor": "#ffd36e"}}),
    ("vinyl-art", {"style": "vinyl", "appearance": {"background": "art", "backgroundDim": 35,
                                                    "highlightStops": [{"at": 0, "color": "#ffe29a"},
                                                                       {"at": 1, "color": "#ff7eb3"}]}}),
    ("wide-colours", {"style": "wide", "appearance": {"background": "colours", "highlightColor": "#ffffff"}}),
    ("standard-solid", {"style": "standard", "appearance": {"background": "solid", "backgroundColor": "#e8e4d8",
                                                            "backgroundDim": 0, "highlightColor": "#c2410c"}}),
]


def state_lines(artwork):
    """The demo's state lines: each look, with the active words moving along each lyric line."""
    for name, look in LOOKS:
        for line in LYRICS:
            words = [w + " " for w in line.split(" ")]
            words[-1] = words[-1].rstrip()
            for active in range(1, len(words) + 1, 2):
                state = {"visible": True, "preview": True, "showTrack": True, "title": "Harbour Lights",
                         "artist": "The Evening Tides", "line": line, "artwork": artwork,
                         "highlightWords": [{"text": w, "active": i < active} for i, w in enumerate(words)]}
                state.update(look)
                yield name, state


def read_events(proc, wait):
    """Prints the events that arrive within `wait` seconds, and answers them."""
    events = []
    deadline = time.monotonic() + wait
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return events
        ready, _, _ = select.select([proc.stdout], [], [], left)
        if not ready:
            return events
        line = proc.stdout.readline()
        if not line:
            return events
        print("event:", line.decode().rstrip(), flush=True)
        events.append(json.loads(line))


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, timeout=10).stdout


def play_the_user(proc, last_state):
    """On a display with xdotool: drag the previewed panel, then press its close button, as a user
    would, and show the events that come back."""
    if not os.environ.get("DISPLAY") or not shutil.which("xdotool"):
        return
    found = xdotool("search", "--name", "^glimmerpane$").split()
    if not found:
        return
    geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", found[0]).split())
    x, y, width, height = (int(geometry[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
    print("user: drags the panel by its background", flush=True)
    xdotool("mousemove", str(x + 12), str(y + height - 12), "mousedown", "1")
    for step in range(1, 11):
        xdotool("mousemove", str(x + 12 - 25 * step), str(y + height - 12 - 20 * step))
    xdotool("mouseup", "1")
    # The host keeps the reported position in its state; the next line shows the panel there.
    for event in read_events(proc, 0.5):
        if "position" in event:
            last_state = dict(last_state, positionX=event["position"]["x"], positionY=event["position"]["y"])
    proc.stdin.write(json.dumps(last_state, separators=(",", ":")).encode() + b"\n")
    proc.stdin.flush()
    read_events(proc, 0.3)
    geometry = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", found[0]).split())
    x, y, width = int(geometry["X"]), int(geometry["Y"]), int(geometry["WIDTH"])
    print("user: presses the close button", flush=True)
    xdotool("mousemove", str(x + width - 23), str(y + 19), "click", "1")
    read_events(proc, 0.5)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default="demo-output", help="folder for the PNGs (default: demo-output)")
    parser.add_argument("--seconds-per-line", type=float, default=0.4)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    artwork = base64.b64encode(artwork_png()).decode()
    program = os.path.join(HERE, "glimmerpane")
    print(f"starting {program} (display: {os.environ.get('DISPLAY') or 'none, drawing in memory'})", flush=True)
    proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    read_events(proc, 2)

    pictures = {}
    for name, state in state_lines(artwork):
        line = json.dumps(state, separators=(",", ":"))
        proc.stdin.write(line.encode() + b"\n")
        proc.stdin.flush()
        pictures[name] = line
        print(f"state: {name:18} line={state['line']!r} active words="
              f"{sum(w['active'] for w in state['highlightWords'])}/{len(state['highlightWords'])}", flush=True)
        read_events(proc, args.seconds_per_line)

    play_the_user(proc, state)
    proc.stdin.close()
    read_events(proc, 2)
    print("glimmerpane exited with status", proc.wait(timeout=10), flush=True)

    render = os.path.join(HERE, "render_overlay")
    for name, line in pictures.items():
        path = os.path.join(args.out, f"{name}.png")
        subprocess.run([render, path], input=line.encode(), check=True, timeout=30)
        print("wrote", path, flush=True)
    locked = os.path.join(args.out, "locked-vinyl.png")
    subprocess.run([render, locked, "--locked"], input=pictures["vinyl-art"].encode(), check=True, timeout=30)
    print("wrote", locked, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
