#!/usr/bin/python3
"""CPU use of glimmerpane-host while it follows a playing track with word timing, as shares of
one core measured in one run: the host itself (--print, and driving a headless glimmerpane), the
snapshot children it starts once a second, and glimmerpane's drawing for comparison.

A real mpv with mpv-mpris plays a file with a word-timed LRC and a ~200 KB cover beside it on a
private session bus.

Usage: host_cpu_bench.py INSTALL_DIR [SECONDS]   (INSTALL_DIR holds bin/glimmerpane-host)
"""
import os
import resource
import struct
import subprocess
import sys
import time
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "glimmerpane-host", "tests"), os.path.join(HERE, "..", "tests")]
import host_desktop  # noqa: E402
from pyfixtures.layout import private_library  # noqa: E402

def cpu_seconds(pid):
    """On-CPU time of every thread of a running process, in seconds (nanosecond counters)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that just ended
    return total / 1e9


def follow(desktop, args, seconds):
    """Runs the host for `seconds` after a settling second; answers (host CPU s, glimmerpane
    CPU s or None, state lines seen). With glimmerpane the screen is locked, so that it draws."""
    host = desktop.start_host(*args)
    try:
        host.lines_for(1.5)
        overlay = host.overlay_pid()
        if overlay:
            desktop.lock(True)
            time.sleep(0.5)
        start_host, start_overlay = cpu_seconds(host.proc.pid), overlay and cpu_seconds(overlay)
        lines = len(host.lines_for(seconds)) if not overlay else (time.sleep(seconds) or 0)
        host_cpu = cpu_seconds(host.proc.pid) - start_host
        overlay_cpu = overlay and cpu_seconds(overlay) - start_overlay
        return host_cpu, overlay_cpu, lines
    finally:
        host.stop()


def snapshot_cpu(desktop, runs=20):
    """CPU seconds of one snapshot child (/bin/true with libtunewhisk.so), as the host runs it."""
    env = dict(desktop.env, LD_PRELOAD=private_library(host_desktop.INSTALL_DIR, "libtunewhisk.so"))
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    for _ in range(runs):
        subprocess.run(["/bin/true"], env=env, stdout=subprocess.DEVNULL, check=True, timeout=10)
        time.sleep(0.05)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return ((after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)) / runs


def noisy_png(size):
    """A PNG of random pixels: it barely compresses, like a real cover of the same file size."""
    rows = b"".join(b"\x00" + os.urandom(size * 3) for _ in range(size))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    host_desktop.INSTALL_DIR = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30
    desktop = host_desktop.HostDesktop()
    try:
        # A cover close to the largest that fits in a state line, so each line carries ~200 KB.
        cover = noisy_png(256)
        with open(os.path.join(os.path.dirname(desktop.media), "cover.png"), "wb") as f:
            f.write(cover)
        printed, _, lines = follow(desktop, ["--print"], seconds)
        driving, drawing, _ = follow(desktop, [], seconds)
        per_snapshot = snapshot_cpu(desktop)
    finally:
        desktop.stop()
    share = lambda cpu: f"{100 * cpu / seconds:6.2f} % of one core"
    print(f"following a word-timed track for {seconds:.0f} s ({lines / seconds:.1f} state lines/s, "
          f"{len(cover) // 1024} KB cover)")
    print(f"  glimmerpane-host --print                {share(printed)}")
    print(f"  glimmerpane-host driving glimmerpane    {share(driving)}")
    print(f"  its snapshot child, once a second       {100 * per_snapshot:6.2f} % of one core "
          f"({1000 * per_snapshot:.1f} ms CPU each)")
    print(f"  glimmerpane drawing, locked (headless)  {share(drawing)}")


if __name__ == "__main__":
    main()
