#!/usr/bin/python3
"""Wall time of a whole snapshot against `playerctl -a metadata`, for the same
1, 3 and 10 mpv players on a private session bus, measured in one run.

Each round runs the snapshot (LD_PRELOAD into /bin/true), playerctl and a
bare /bin/true one after the other; the medians are compared. The ratio is
snapshot time over playerctl time (below 1: the snapshot is faster).

Usage: bench_snapshot.py BUILD_DIR [RUNS]   (BUILD_DIR holds libtunewhisk.so)
"""
import os
import statistics
import subprocess
import sys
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
    """Runs the (command, env) pairs in turn, `runs` times each, so that both see the same
    load on a busy machine; answers the median wall time of each."""
    times = [[] for _ in commands]
    for _ in range(runs):
        for i, (command, env) in enumerate(commands):
            times[i].append(wall_time(command, env))
    return [statistics.median(t) for t in times]


def main():
    build_dir = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    library = os.path.join(build_dir, "libtunewhisk.so")
    desktop = PlayerDesktop()
    try:
        print(f"{'players':>7} {'snapshot ms':>12} {'playerctl ms':>13} {'bare ms':>8} "
              f"{'snapshot/playerctl':>19}")
        for count in PLAYER_COUNTS:
            while len(desktop.players) < count:
                desktop.start_mpv(*SONGS[len(desktop.players)])
            snapshot_env = dict(desktop.env, LD_PRELOAD=library)
            ours, theirs, bare = alternating_medians(
                [(["/bin/true"], snapshot_env), (["playerctl", "-a", "metadata"], desktop.env),
                 (["/bin/true"], desktop.env)], runs)
            print(f"{count:>7} {ours * 1000:>12.2f} {theirs * 1000:>13.2f} {bare * 1000:>8.2f} "
                  f"{ours / theirs:>18.2f}x")
    finally:
        desktop.stop()


if __name__ == "__main__":
    main()
