#!/usr/bin/python3
"""Wall time of a whole snapshot against `playerctl -a metadata`, for the same 1, 3 and 10 mpv
players on a private session bus, measured in one run.

Each round runs, one after the other: a bare /bin/true, /bin/true with a do-nothing library
preloaded (the floor: process start and one preloaded library), the snapshot of every library
folder given (LD_PRELOAD into /bin/true; say, before and after a change) and playerctl, so that
all see the same load on a busy machine. The medians are compared: the ratio is snapshot time
over playerctl time (below 1: the snapshot is faster), and "above floor" is what the snapshot
adds to the do-nothing preload.

Usage: bench_snapshot.py BUILD_DIR... [RUNS]   (each BUILD_DIR holds libtunewhisk.so)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "tests"), os.path.join(HERE, "..", "..", "tests")]
from players import PlayerDesktop  # noqa: E402

PLAYER_COUNTS = (1, 3, 10)
SONGS = [(f"Song {i}", f"Artist {i}", f"Album {i}") for i in range(max(PLAYER_COUNTS))]


def wall_time(command, env):
    start = time.perf_counter()
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, timeout=10)
    elapsed = time.perf_counter() - start
    if done.returncode != 0:
        raise RuntimeError(f"{command[0]} failed with status {done.returncode}")
    return elapsed


def alternating_medians(commands, runs):
    """Runs the (command, env) pairs in turn, `runs` times each, so that all see the same load on
    a busy machine; answers the median wall time of each."""
    times = [[] for _ in commands]
    for _ in range(runs):
        for i, (command, env) in enumerate(commands):
            times[i].append(wall_time(command, env))
    return [statistics.median(t) for t in times]


def do_nothing_library(directory):
    """A shared library whose initializer does nothing, built here with the system compiler."""
    source = os.path.join(directory, "nothing.c")
    with open(source, "w") as f:
        f.write("static void __attribute__((constructor)) nothing(void) {}\n")
    library = os.path.join(directory, "libnothing.so")
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", library, source], check=True, timeout=60)
    return library


def main():
    arguments = sys.argv[1:]
    runs = int(arguments.pop()) if arguments and arguments[-1].isdigit() else 30
    build_dirs = arguments
    if not build_dirs:
        sys.exit(__doc__)
    scratch = tempfile.mkdtemp(prefix="bench-snapshot-")
    desktop = PlayerDesktop()
    try:
        nothing = do_nothing_library(scratch)
        for count in PLAYER_COUNTS:
            while len(desktop.players) < count:
                desktop.start_mpv(*SONGS[len(desktop.players)])
            commands = [(["/bin/true"], desktop.env), (["/bin/true"], dict(desktop.env, LD_PRELOAD=nothing))]
            commands += [(["/bin/true"], dict(desktop.env, LD_PRELOAD=os.path.join(d, "libtunewhisk.so")))
                         for d in build_dirs]
            commands.append((["playerctl", "-a", "metadata"], desktop.env))
            bare, floor, *ours, theirs = alternating_medians(commands, runs)
            print(f"{count} player(s), medians of {runs}: bare {bare * 1000:.2f} ms, do-nothing preload "
                  f"{floor * 1000:.2f} ms, playerctl {theirs * 1000:.2f} ms")
            for build_dir, snapshot in zip(build_dirs, ours):
                print(f"  {build_dir}: snapshot {snapshot * 1000:.2f} ms = {snapshot / theirs:.2f}x playerctl, "
                      f"{(snapshot - floor) * 1000:.2f} ms above the floor")
    finally:
        desktop.stop()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
