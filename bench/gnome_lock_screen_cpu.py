#!/usr/bin/python3
"""glimmerpane on GNOME Shell's lock screen through the extension: CPU of gnome-shell and of
glimmerpane per karaoke step, and the time from a state line to the extension holding its picture.

usage: bench/gnome_lock_screen_cpu.py INSTALL_DIR [STEPS] [PER_SECOND]

Runs the GNOME Shell of this machine headless (software rendering, 1280 x 800) with the installed
extension, locks it, wakes it, and sends STEPS karaoke lines (default 120) at PER_SECOND (default 4),
each making one more word active in a 360 x 190 panel with a track. The CPU over that stretch less
the same stretch idle on the lock screen, divided by the steps, is each program's cost of a step.
The latency is from writing the line to the extension's reply to the frame call that carries it
(the picture is then on the stage; the shell paints it with its next frame), seen by a bus monitor."""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "tests", "process"), os.path.join(HERE, "..", "tests")]
import harness  # noqa: E402
from gnome_lock_screen import SCREEN, karaoke_state  # noqa: E402
from pyfixtures.desktop import Desktop  # noqa: E402
from pyfixtures.gnome_shell import GnomeShell  # noqa: E402
from pyfixtures.processes import cpu_seconds, stop_process  # noqa: E402


def descendant(pid, name):
    """The first process under `pid` whose command is `name`."""
    for child in open(f"/proc/{pid}/task/{pid}/children").read().split():
        with open(f"/proc/{child}/comm") as f:
            if f.read().strip() == name:
                return int(child)
        found = descendant(int(child), name)
        if found:
            return found
    return None


def frame_replies(monitor_output):
    """The ShowFrame calls ({serial: time}) and the replies [(time, reply serial)] in the output
    of dbus-monitor --profile (one tab-separated line a message)."""
    calls, replies = {}, []
    for line in monitor_output.splitlines():
        fields = line.split("\t")
        if fields[0] == "mc" and len(fields) >= 8 and fields[7] == "ShowFrame":
            calls[fields[2]] = float(fields[1])
        elif fields[0] == "mr" and len(fields) >= 6:
            replies.append((float(fields[1]), fields[5]))
    return calls, replies


def main():
    install = sys.argv[1]
    steps = int(sys.argv[2]) if len(sys.argv) > 2 else 120
    per_second = float(sys.argv[3]) if len(sys.argv) > 3 else 4
    harness.INSTALL_DIR = install
    extension = os.path.join(install, "share/gnome-shell/extensions/glimmerpane@glimmerpane.github.io")
    desktop = Desktop()
    overlay = monitor = None
    try:
        shell = GnomeShell(desktop, extension, size=SCREEN)
        shell_pid = descendant(shell.proc.pid, "gnome-shell")
        overlay = harness.Process([harness.binary()], env=desktop.env)
        assert overlay.read_event(timeout=20) == {"ready": True, "locked": False}
        shell.lock()
        assert overlay.read_event(timeout=20) == {"locked": True}
        shell.wake()
        overlay.send(karaoke_state(0))
        time.sleep(3)  # the lock screen has settled

        interval = 1 / per_second
        idle_before = cpu_seconds(shell_pid)
        time.sleep(steps * interval)
        idle = cpu_seconds(shell_pid) - idle_before

        address = desktop.env["DBUS_SESSION_BUS_ADDRESS"]
        monitor = subprocess.Popen(["stdbuf", "-oL", "dbus-monitor", "--address", address, "--profile",
                                    "type='method_call',member='ShowFrame'", "type='method_return'"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        time.sleep(1)
        sent = []
        shell_before, overlay_before = cpu_seconds(shell_pid), cpu_seconds(overlay.proc.pid)
        start = time.monotonic()
        for i in range(steps):
            wait = start + i * interval - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            sent.append(time.time())
            overlay.send(karaoke_state(1 + i % 5))
        time.sleep(interval)
        shell_used = cpu_seconds(shell_pid) - shell_before
        overlay_used = cpu_seconds(overlay.proc.pid) - overlay_before
        time.sleep(1)
        monitor.terminate()
        output = monitor.communicate(timeout=10)[0]
        calls, replies = frame_replies(output)
        latencies = []
        answered = sorted(when for when, serial in replies if serial in calls)
        for t in sent:
            later = [when for when in answered if when >= t]
            if later:
                latencies.append((later[0] - t) * 1000)
        latencies.sort()

        print(f"{steps} karaoke steps at {per_second:g}/s on GNOME Shell's lock screen, 360 x 190 panel at scale 1")
        print(f"gnome-shell: {1000 * shell_used / steps:.2f} ms CPU per step "
              f"({1000 * (shell_used - idle) / steps:.2f} ms above its idle lock screen, "
              f"idle {100 * idle / (steps * interval):.1f}% of a core)")
        print(f"glimmerpane: {1000 * overlay_used / steps:.2f} ms CPU per step")
        print(f"frames sent: {len(calls)} for {steps} lines")
        if latencies:
            print(f"state line to the extension's picture: median {latencies[len(latencies) // 2]:.1f} ms, "
                  f"90th percentile {latencies[int(len(latencies) * 0.9)]:.1f} ms, max {latencies[-1]:.1f} ms")
    finally:
        if monitor:
            stop_process(monitor)
        if overlay:
            stop_process(overlay.proc)
        desktop.stop()


if __name__ == "__main__":
    main()
