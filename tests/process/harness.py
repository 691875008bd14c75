"""Process-test harness: runs the installed glimmerpane with its stdin and stdout as pipes.

Every read is bounded and every process started here is stopped in cleanup, whatever happens.
"""
import json
import os
import select
import subprocess
import time

INSTALL_DIR = os.environ.get("GP_INSTALL_DIR", "")


def binary(name="glimmerpane"):
    path = os.path.join(INSTALL_DIR, "bin", name)
    if not os.access(path, os.X_OK):
        raise RuntimeError(f"{path} is not an installed executable; set GP_INSTALL_DIR")
    return path


class Process:
    """A child with stdin and stdout as pipes; lines are read with a deadline."""

    def __init__(self, argv, env, stdin=subprocess.PIPE):
        self.proc = subprocess.Popen(argv, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.buffer = b""

    def write(self, data):
        if isinstance(data, str):
            data = data.encode()
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def send(self, obj):
        self.write(json.dumps(obj) + "\n")

    def close_stdin(self):
        self.proc.stdin.close()

    def read_line(self, timeout=5.0):
        """The next line of stdout without its LF, or None when nothing came in time or at EOF."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                return None
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return line.decode()

    def read_event(self, timeout=5.0):
        line = self.read_line(timeout)
        return None if line is None else json.loads(line)

    def rest_of_output(self, timeout=5.0):
        """Everything written until EOF (bounded by timeout)."""
        deadline = time.monotonic() + timeout
        data = self.buffer
        self.buffer = b""
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.proc.stdout], [], [], deadline - time.monotonic())
            if not ready:
                break
            chunk = os.read(self.proc.stdout.fileno(), 65536)
            if not chunk:
                break
            data += chunk
        return data

    def wait(self, timeout=10.0):
        return self.proc.wait(timeout=timeout)

    def signal(self, signum):
        self.proc.send_signal(signum)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait(timeout=10)
        for stream in (self.proc.stdin, self.proc.stdout, self.proc.stderr):
            if stream and not stream.closed:
                stream.close()


def peak_rss_kib(pid):
    """The peak resident set size of a running process, from /proc."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None
