#!/usr/bin/python3
"""How closely glimmerpane-host's highlight follows a real player: for every state line the host
writes while a real mpv with mpv-mpris plays a word-timed track, the lag between the word or line
change it shows and mpv's own position when the line arrived (positive: late). The run seeks
forwards and back, pauses and changes the rate, as a listener would.

mpv moves its position on in steps (about 48 ms with the null audio output): one reading is up to
a step behind. So the position is read every few milliseconds all along, and mpv's position when
a line arrived is the highest of the readings around it, each moved on to that moment; readings
from just after an action (where mpv may still show the old position) and from across an action
are left out.

Prints the signed median, the 90th percentile and the worst of |lag|, and how often a word went
dark again without a backward seek. With --changes FILE, also writes one row per change: seconds
into the run, the step shown, the lag, the rate and the seconds since the last action. Figures of
one run; nothing is asserted.

Usage: host_lag_bench.py INSTALL_DIR [SECONDS] [--changes FILE]   (INSTALL_DIR holds bin/glimmerpane-host)
"""
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "glimmerpane-host", "tests"), os.path.join(HERE, "..", "tests")]
ARGS = [a for a in sys.argv[1:]]
CHANGES_FILE = None
if "--changes" in ARGS:
    at = ARGS.index("--changes")
    CHANGES_FILE = ARGS[at + 1] if at + 1 < len(ARGS) else None
    del ARGS[at:at + 2]
os.environ["GP_INSTALL_DIR"] = os.path.abspath(ARGS[0]) if ARGS else ""
import dbus  # noqa: E402
from host_desktop import MPRIS_PATH, PLAYER, HostDesktop, timeline  # noqa: E402

SAMPLE_EVERY_S = 0.01
# Readings this close to a line, either side, tell where mpv was when it arrived.
WINDOW_S = 0.15
# After an action mpv may answer with where it was before for a moment.
SETTLE_S = 0.3


def step_of(state):
    active = sum(word["active"] for word in state.get("highlightWords", []))
    for i, (_, text, count) in enumerate(timeline()):
        if text == state["line"] and count == active:
            return i
    return None


def set_rate(desktop, rate):
    player = desktop.session_bus.get_object(desktop.mpv, MPRIS_PATH)
    player.Set(PLAYER, "Rate", dbus.Double(rate), dbus_interface="org.freedesktop.DBus.Properties", timeout=2)


def position_at(arrived, readings, actions):
    """mpv's position at `arrived` from the readings of the same stretch between two actions, or
    None when there are none near enough."""
    began = max((at for at, _ in actions if at <= arrived), default=float("-inf"))
    ends = min((at for at, _ in actions if at > arrived), default=float("inf"))
    rate = next((r for at, r in reversed(actions) if at <= arrived), 1.0)
    near = [(at, position) for at, position in readings
            if began + SETTLE_S <= at < ends and abs(at - arrived) <= WINDOW_S]
    if not near:
        return None
    return max(position + (arrived - at) * 1000 * rate for at, position in near)


def run(desktop, seconds):
    """(lines: (arrival, state), readings: (time, position), actions: (time, rate after it, goes back))."""
    desktop.seek_to(0)
    host = desktop.start_host("--print")
    rate = 1.0

    def act(new_rate, action):
        nonlocal rate
        action()
        rate = new_rate

    # (at fraction of the run, the rate after it, the action, whether the position may go back)
    script = [(0.2, 1.0, lambda: desktop.seek_to(120), False), (0.35, 0.0, lambda: desktop.player("Pause"), True),
              (0.38, 1.0, lambda: desktop.player("Play"), False), (0.5, 1.25, lambda: set_rate(desktop, 1.25), False),
              (0.65, 1.0, lambda: set_rate(desktop, 1.0), False), (0.75, 1.0, lambda: desktop.seek_to(30), True)]
    lines, readings, actions = [], [], []
    start = time.monotonic()
    next_reading = start
    try:
        while (now := time.monotonic()) - start < seconds:
            while script and now - start >= script[0][0] * seconds:
                _, new_rate, action, back = script.pop(0)
                asked = time.monotonic()
                act(new_rate, action)
                actions.append(((asked + time.monotonic()) / 2, new_rate, back))
            if now >= next_reading:
                asked = time.monotonic()
                position = desktop.position_ms()
                # mpv read its position somewhere within the call: taken as its middle.
                readings.append(((asked + time.monotonic()) / 2, position))
                # Behind after a slow answer: the lines still get their share of the loop.
                next_reading = max(next_reading + SAMPLE_EVERY_S, time.monotonic() + SAMPLE_EVERY_S / 2)
                continue
            got = host.read_line(max(next_reading - time.monotonic(), 0))
            if got:
                lines.append(got)
    finally:
        host.stop()
    return lines, readings, actions


def main():
    if not ARGS:
        sys.exit(__doc__)
    seconds = float(ARGS[1]) if len(ARGS) > 1 else 90
    desktop = HostDesktop()
    try:
        lines, readings, actions = run(desktop, seconds)
    finally:
        desktop.stop()
    rated = [(at, rate) for at, rate, _ in actions]
    start = lines[0][0] if lines else 0
    changes, unlit, unplaced = [], 0, 0
    last_step, last_action_seen = None, 0
    for arrived, state in lines:
        step = step_of(state)
        if step is None:
            continue
        done = [a for a in actions if a[0] <= arrived]
        if len(done) != last_action_seen:
            # The first line after an action shows where the player went, not a change in time.
            last_action_seen = len(done)
        elif last_step is not None and step > last_step:
            position = position_at(arrived, readings, rated)
            if position is None:
                unplaced += 1
            else:
                since = arrived - done[-1][0] if done else arrived - start
                rate = done[-1][1] if done else 1.0
                changes.append((arrived - start, step, position - timeline()[step][0], rate, since))
        recent_back = any(back for at, _, back in done if arrived - at < 1.0)
        if last_step is not None and step < last_step and not recent_back:
            unlit += 1
        last_step = step
    if not changes:
        sys.exit("no changes seen")
    if CHANGES_FILE:
        with open(CHANGES_FILE, "w") as f:
            f.write("seconds\tstep\tlag_ms\trate\tsince_action_s\n")
            for row in changes:
                f.write("%.3f\t%d\t%+.1f\t%.2f\t%.3f\n" % row)
    lags = [lag for _, _, lag, _, _ in changes]
    absolute = sorted(abs(x) for x in lags)
    p90 = absolute[min(len(absolute) - 1, int(0.9 * len(absolute)))]
    print(f"changes measured: {len(lags)} over {seconds:.0f} s (seeks, a pause, rate 1.25 and back); "
          f"{len(readings)} readings of mpv's position, {unplaced} changes without one near")
    print(f"signed lag median: {statistics.median(lags):+.0f} ms")
    print(f"|lag| p90: {p90:.0f} ms, worst late {max(lags):+.0f} ms, worst early {min(lags):+.0f} ms")
    print(f"words or lines that went back without a backward seek: {unlit}")


if __name__ == "__main__":
    main()
