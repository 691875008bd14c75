#!/usr/bin/python3
"""How closely glimmerpane-host's highlight follows a real player: for every state line the host
writes while a real mpv with mpv-mpris plays a word-timed track, the lag between the word or line
change it shows and mpv's own position when the line arrived (positive: late). The run seeks
forwards and back, pauses and changes the rate, as a listener would.

Prints the signed median, the 90th percentile and the worst of |lag|, and how often a word went
dark again without a backward seek. Figures of one run; nothing is asserted.

Usage: host_lag_bench.py INSTALL_DIR [SECONDS]   (INSTALL_DIR holds bin/glimmerpane-host)
"""
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "glimmerpane-host", "tests"), os.path.join(HERE, "..", "tests")]
os.environ["GP_INSTALL_DIR"] = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
import dbus  # noqa: E402
import host_desktop  # noqa: E402
from host_desktop import MPRIS_PATH, PLAYER, HostDesktop, timeline  # noqa: E402


def step_of(state):
    active = sum(word["active"] for word in state.get("highlightWords", []))
    for i, (_, text, count) in enumerate(timeline()):
        if text == state["line"] and count == active:
            return i
    return None


def set_rate(desktop, rate):
    player = desktop.session_bus.get_object(desktop.mpv, MPRIS_PATH)
    player.Set(PLAYER, "Rate", dbus.Double(rate), dbus_interface="org.freedesktop.DBus.Properties", timeout=2)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 90
    desktop = HostDesktop()
    try:
        desktop.seek_to(0)
        host = desktop.start_host("--print")
        # (at fraction of the run, action, whether the position may go back)
        rate = 1.0

        def change_rate(value):
            nonlocal rate
            set_rate(desktop, value)
            rate = value

        script = [(0.2, lambda: desktop.seek_to(120), False), (0.35, lambda: desktop.player("Pause"), True),
                  (0.38, lambda: desktop.player("Play"), False), (0.5, lambda: change_rate(1.25), False),
                  (0.65, lambda: change_rate(1.0), False), (0.75, lambda: desktop.seek_to(30), True)]
        start = time.monotonic()
        events = []  # (monotonic time, goes back)
        lags, unlit = [], 0
        last_step, last_event_seen = None, 0
        while (now := time.monotonic()) - start < seconds:
            while script and now - start >= script[0][0] * seconds:
                _, action, back = script.pop(0)
                action()
                events.append((time.monotonic(), back))
            got = host.read_line(0.2)
            if not got:
                continue
            arrived, state = got
            # mpv read its position somewhere within the call: taken as its middle.
            asked = time.monotonic()
            read = desktop.position_ms()
            position = read - ((asked + time.monotonic()) / 2 - arrived) * 1000 * rate
            if position < 0:
                continue
            step = step_of(state)
            if step is None:
                continue
            recent = [e for e in events if arrived - e[0] < 1.0]
            if len(events) != last_event_seen:
                # The first line after an action shows where the player went, not a change in time.
                last_event_seen = len(events)
            elif last_step is not None and step > last_step:
                lags.append(position - timeline()[step][0])
            if last_step is not None and step < last_step and not any(back for _, back in recent):
                unlit += 1
            last_step = step
        host.stop()
    finally:
        desktop.stop()
    if not lags:
        sys.exit("no changes seen")
    absolute = sorted(abs(x) for x in lags)
    p90 = absolute[min(len(absolute) - 1, int(0.9 * len(absolute)))]
    print(f"changes measured: {len(lags)} over {seconds:.0f} s (seeks, a pause, rate 1.25 and back)")
    print(f"signed lag median: {statistics.median(lags):+.0f} ms")
    print(f"|lag| p90: {p90:.0f} ms, worst late {max(lags):+.0f} ms, worst early {min(lags):+.0f} ms")
    print(f"words or lines that went back without a backward seek: {unlit}")


if __name__ == "__main__":
    main()
