#!/usr/bin/env python3
"""What one hostile state line costs glimmerpane's main thread and the whole process, and how long
SIGTERM takes to end it with four heavy lines queued.

    /usr/bin/python3 bench/never_stuck_cpu.py INSTALL_DIR_OR_BINARY [RUNS]

The program runs headless (no display, no bus) in preview, so every line is drawn. For each line
a fresh process first takes a plain line, then the hostile one; the figures are the CPU used
from sending it until the process is idle again: the main thread's from
/proc/PID/task/PID/schedstat (nanoseconds), the process's from /proc/PID/stat (all threads, 10 ms
ticks). The best of RUNS is printed. The hostile JPEGs are made by a small libjpeg program
compiled on the fly (cc and libjpeg-dev are needed).
"""
import base64
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "process"))
from pyfixtures.desktop import no_desktop_env  # noqa: E402
import test_hostile_lines as hostile  # noqa: E402

TICK_S = 1 / os.sysconf("SC_CLK_TCK")

# A flat grey picture written with a progression of `scans` scans (at most 570 for three
# components), Huffman or arithmetic coded.
JPEG_MAKER = r"""
#include <stdio.h>
#include <stdlib.h>
#include <jpeglib.h>
int main(int argc, char** argv) {
  int side = atoi(argv[1]), target = atoi(argv[2]), arith = atoi(argv[3]);
  static jpeg_scan_info script[600];
  int n = 0;
  for (int c = 0; c < 3; ++c) script[n++] = (jpeg_scan_info){1, {c}, 0, 0, 0, 0};
  if (target < 3 + 189) {  /* fewer scans: each covers a range of coefficients */
    int ranges = (target - 3) / 3;
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < ranges; ++r)
        script[n++] = (jpeg_scan_info){1, {c}, 1 + r * 63 / ranges, (r + 1) * 63 / ranges, 0, 0};
    target = -1;
  }
  int levels[3][64];
  for (int c = 0; c < 3; ++c) for (int k = 1; k < 64; ++k) levels[c][k] = 1;
  int total = 3 + 189;
  for (int round = 0; round < 2; ++round)
    for (int c = 0; c < 3; ++c) for (int k = 1; k < 64 && total < target; ++k) { ++levels[c][k]; ++total; }
  for (int c = 0; c < 3 && target > 0; ++c) for (int k = 1; k < 64; ++k) {
    int top = levels[c][k] - 1;
    script[n++] = (jpeg_scan_info){1, {c}, k, k, 0, top};
    for (int al = top - 1; al >= 0; --al) script[n++] = (jpeg_scan_info){1, {c}, k, k, al + 1, al};
  }
  struct jpeg_compress_struct cinfo; struct jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, stdout);
  cinfo.image_width = cinfo.image_height = side; cinfo.input_components = 3; cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 10, TRUE);
  cinfo.arith_code = arith;
  cinfo.scan_info = script; cinfo.num_scans = n;
  jpeg_start_compress(&cinfo, TRUE);
  JSAMPLE* row = calloc(side * 3, 1);
  for (int i = 0; i < side * 3; ++i) row[i] = 128;
  while (cinfo.next_scanline < cinfo.image_height) jpeg_write_scanlines(&cinfo, &row, 1);
  jpeg_finish_compress(&cinfo);
  fprintf(stderr, "%d scans\n", n);
  return 0;
}
"""


def jpeg_maker(folder):
    source = os.path.join(folder, "make_jpeg.c")
    with open(source, "w") as f:
        f.write(JPEG_MAKER)
    program = os.path.join(folder, "make_jpeg")
    subprocess.run(["cc", "-O2", "-o", program, source, "-ljpeg"], check=True)
    return program


def progressive(maker, side, scans, arith):
    return subprocess.run([maker, str(side), str(scans), str(int(arith))], check=True, capture_output=True).stdout


def gif(side):
    return subprocess.run(["convert", "-size", f"{side}x{side}", "xc:#336699", "gif:-"], check=True,
                          capture_output=True, timeout=120).stdout


def cpu(pid):
    """(main thread ns, process ticks as seconds)."""
    with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
        main_ns = int(f.read().split()[0])
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rpartition(")")[2].split()
    return main_ns / 1e9, (int(fields[11]) + int(fields[12])) * TICK_S


def wait_idle(pid, quiet_s=0.8, limit_s=60):
    """Waits until the process has used no CPU for quiet_s."""
    deadline = time.monotonic() + limit_s
    last, since = cpu(pid), time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.1)
        now = cpu(pid)
        if now != last:
            last, since = now, time.monotonic()
        elif time.monotonic() - since >= quiet_s:
            return now
    return last


def start(binary):
    proc = subprocess.Popen([binary], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            env=no_desktop_env())
    proc.stdout.readline()  # ready
    return proc


def send(proc, state):
    proc.stdin.write(json.dumps(state).encode() + b"\n")
    proc.stdin.flush()


def cost(binary, state):
    proc = start(binary)
    try:
        send(proc, {"visible": True, "preview": True, "line": "la"})
        main0, total0 = wait_idle(proc.pid)
        send(proc, state)
        main1, total1 = wait_idle(proc.pid)
        return main1 - main0, total1 - total0
    finally:
        proc.kill()
        proc.wait()


def sigterm_time(binary, state, queued=4):
    proc = start(binary)
    try:
        line = json.dumps(state).encode() + b"\n"
        for _ in range(queued):
            proc.stdin.write(line)
        proc.stdin.flush()
        time.sleep(0.3)
        sent = time.monotonic()
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=120)
        return time.monotonic() - sent
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


def main():
    target = sys.argv[1]
    binary = os.path.join(target, "bin", "glimmerpane") if os.path.isdir(target) else target
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    with tempfile.TemporaryDirectory() as folder:
        maker = jpeg_maker(folder)
        art = lambda image: hostile.art_line(image)  # noqa: E731
        lines = {
            # What drawing the panel of these lines costs without any artwork: the floor.
            "reference: the same line, no artwork": art(b""),
            "arithmetic progressive 4096^2, 491 scans": art(progressive(maker, 4096, 491, True)),
            "Huffman progressive 4096^2, 499 scans": art(progressive(maker, 4096, 499, False)),
            "Huffman progressive 4096^2, 100 scans": art(progressive(maker, 4096, 100, False)),
            "300 KB word without spaces": {"visible": True, "preview": True, "line": "w" * 299_900},
            "4096^2 GIF": art(gif(4096)),
            "8192x2048 PNG, art background": art(hostile.zero_png(8192, 2048)),
        }
        print(f"{'line':44s} {'main ms':>9s} {'total ms':>9s}")
        for name, state in lines.items():
            size = len(json.dumps(state))
            results = [cost(binary, state) for _ in range(runs)]
            main_s = min(r[0] for r in results)
            total_s = min(r[1] for r in results)
            print(f"{name:44s} {main_s * 1000:9.1f} {total_s * 1000:9.0f}   ({size // 1000} KB line)")
        heavy = lines["Huffman progressive 4096^2, 499 scans"]
        times = [sigterm_time(binary, heavy) for _ in range(runs)]
        print(f"SIGTERM to exit, four heavy lines queued: {min(times) * 1000:.0f} ms (worst {max(times) * 1000:.0f} ms)")


if __name__ == "__main__":
    main()
