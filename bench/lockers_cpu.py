#!/usr/bin/python3
"""CPU time of glimmerpane, the X server, the locker (and the compositing manager, where one runs)
while the overlay is shown locked under each X11 lock screen of the process tests' table, over a
stretch of seconds; and whether the panel was on screen and the events glimmerpane sent.

usage: bench/lockers_cpu.py INSTALL_DIR [SECONDS]"""
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "tests", "process"), os.path.join(HERE, "..", "tests")]
import harness  # noqa: E402
import test_lockers  # noqa: E402
from pyfixtures import processes  # noqa: E402
from pyfixtures.waiting import wait_until  # noqa: E402


def cpu_seconds(pid):
    """A process that has already ended counts as having used nothing more."""
    try:
        return processes.cpu_seconds(pid)
    except FileNotFoundError:
        return 0.0


def group_cpu(pgid):
    """CPU of every process in a process group (a locker and its helpers)."""
    total = 0.0
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.getpgid(int(pid)) == pgid:
                total += cpu_seconds(pid)
        except (ProcessLookupError, PermissionError):
            pass
    return total


def measure(name, locker, seconds):
    case = test_lockers.LockerTest(methodName="test_" + name.replace(" + ", "_with_"))
    case.setUp()
    try:
        compositor = case.start(locker.compositor) if locker.compositor else None
        if compositor:
            time.sleep(0.5)
        overlay = case.start_overlay()
        proc = case.lock(overlay, locker)
        time.sleep(test_lockers.SETTLE_S)
        overlay.send(test_lockers.LOCKED_STATE)
        wait_until(case.desktop.overlay_window, "the overlay window")
        events = case.events_within(overlay, test_lockers.SETTLE_S)
        readers = {"glimmerpane": lambda: cpu_seconds(overlay.proc.pid),
                   "Xvfb": lambda: cpu_seconds(case.desktop.xvfb.proc.pid),
                   "locker": lambda: group_cpu(proc.pid)}
        if compositor:
            readers["compositor"] = lambda: group_cpu(compositor.pid)
        start = {k: read() for k, read in readers.items()}
        time.sleep(seconds)
        used = {k: read() - start[k] for k, read in readers.items()}
        shown = test_lockers.panel_share(test_lockers.root_pixels(case.desktop, test_lockers.INNER))
        events += case.events_within(overlay, 0.1)
        return used, shown, events
    finally:
        case.doCleanups()


def main():
    harness.INSTALL_DIR = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    for name, (locker, _) in test_lockers.LOCKERS.items():
        used, shown, events = measure(name, locker, seconds)
        parts = ", ".join(f"{k} {v:.2f} s ({100 * v / seconds:.1f}%)" for k, v in used.items())
        print(f"{name}: panel on screen {shown > 0.5} ({shown:.2f}); {parts}; events {events}", flush=True)


if __name__ == "__main__":
    main()
