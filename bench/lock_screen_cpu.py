#!/usr/bin/python3
"""CPU time of glimmerpane, the X server and the locker while the overlay is shown locked under a
lock screen that raises itself (i3lock -n on Xvfb), over a stretch of seconds.

usage: bench/lock_screen_cpu.py INSTALL_DIR [OTHER_SPACES_LIBRARY] [SECONDS]

With OTHER_SPACES_LIBRARY (say, one built from an older tree) the same run is made a second time
with that spaces library next to a copy of the program, and the ratio of the two is printed."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "tests", "process"), os.path.join(HERE, "..", "tests")]
import harness  # noqa: E402
from overlay_desktop import OverlayDesktop  # noqa: E402
from pyfixtures.layout import private_library  # noqa: E402
from pyfixtures.processes import cpu_seconds, stop_process  # noqa: E402
from pyfixtures.waiting import wait_until  # noqa: E402


def measure(install_dir, seconds):
    harness.INSTALL_DIR = install_dir
    desktop = OverlayDesktop(locked_at_start=True)
    locker = overlay = None
    try:
        overlay, ready = desktop.start_overlay()
        assert ready == {"ready": True, "locked": True}, ready
        overlay.send({"visible": True, "line": "Under the glass"})
        window = wait_until(desktop.overlay_window, "the overlay's window")
        desktop.wait_viewable(window, True, "the overlay to come on screen")
        locker = subprocess.Popen(["i3lock", "-n"], env=desktop.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        time.sleep(1)  # the locker's window is up and any fight has started
        pids = {"glimmerpane": overlay.proc.pid, "Xvfb": desktop.xvfb.proc.pid, "i3lock": locker.pid}
        before = {name: cpu_seconds(pid) for name, pid in pids.items()}
        time.sleep(seconds)
        used = {name: cpu_seconds(pid) - before[name] for name, pid in pids.items()}
        events = []
        while (event := overlay.read_event(0.1)) is not None:
            events.append(event)
        return used, events
    finally:
        if locker:
            stop_process(locker)
        if overlay:
            overlay.stop()
        desktop.stop()


def report(label, used, events, seconds):
    parts = ", ".join(f"{name} {cpu:.2f} s ({100 * cpu / seconds:.0f}% of a core)" for name, cpu in used.items())
    print(f"{label}: {parts}; events {events}")


def main():
    install_dir = os.path.abspath(sys.argv[1])
    other_library = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] else None
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 10.0
    used, events = measure(install_dir, seconds)
    report("this tree", used, events, seconds)
    if other_library:
        with tempfile.TemporaryDirectory(prefix="gp-bench-") as copy:
            # The same layout with the other library in the place of ours.
            ours = private_library(install_dir, "libwindowspaces.so")
            theirs = os.path.join(copy, os.path.relpath(ours, install_dir))
            os.makedirs(os.path.join(copy, "bin"))
            os.makedirs(os.path.dirname(theirs))
            shutil.copy(os.path.join(install_dir, "bin", "glimmerpane"), os.path.join(copy, "bin"))
            shutil.copy(other_library, theirs)
            other, other_events = measure(copy, seconds)
        report("other spaces library", other, other_events, seconds)
        ratio = other["glimmerpane"] / max(used["glimmerpane"], 0.01)
        print(f"glimmerpane CPU, other / this tree: {ratio:.0f}x")


if __name__ == "__main__":
    main()
