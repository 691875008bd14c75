"""Process-test harness: runs the installed glimmerpane with pipes and private D-Bus buses.

Every wait is bounded and every process started here is stopped in cleanup, whatever happens.
"""
import json
import os
import select
import signal
import subprocess
import tempfile
import time

INSTALL_DIR = os.environ.get("GP_INSTALL_DIR", "")


def binary(name="glimmerpane"):
    path = os.path.join(INSTALL_DIR, "bin", name)
    if not os.access(path, os.X_OK):
        raise RuntimeError(f"{path} is not an installed executable; set GP_INSTALL_DIR")
    return path


def clean_env(**extra):
    """The environment without any bus or display, plus `extra` (None values remove a key)."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY")}
    # Without a session bus address GLib must not try to launch one.
    env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
    env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=/nonexistent/system_bus_socket"
    for k, v in extra.items():
        if v is None:
            env.pop(k, None)
        else:
            env[k] = v
    return env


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


class Bus:
    """A private dbus-daemon (session configuration), for a session or a stand-in system bus."""

    def __init__(self):
        out = subprocess.run(["dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"],
                             capture_output=True, text=True, timeout=10, check=True).stdout.split()
        self.address, self.pid = out[0], int(out[1])

    def stop(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


class Mock:
    """A python3-dbusmock service on a bus: `python3 -m dbusmock` with the given arguments."""

    def __init__(self, bus_address, args, system=False, name=None):
        env = dict(os.environ)
        env["DBUS_SESSION_BUS_ADDRESS"] = bus_address
        env["DBUS_SYSTEM_BUS_ADDRESS"] = bus_address
        argv = ["/usr/bin/python3", "-m", "dbusmock"] + (["--system"] if system else []) + list(args)
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.env = env
        if name:
            self.wait_for_name(name, system)

    def wait_for_name(self, name, system=False, timeout=10.0):
        deadline = time.monotonic() + timeout
        bus_flag = "--system" if system else "--session"
        while time.monotonic() < deadline:
            r = subprocess.run(["dbus-send", bus_flag, "--print-reply", "--dest=org.freedesktop.DBus",
                                "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
                               env=self.env, capture_output=True, text=True, timeout=5)
            if "boolean true" in r.stdout:
                return
            time.sleep(0.05)
        raise RuntimeError(f"mock service {name} did not appear")

    def stop(self):
        stop_process(self.proc)
        self.proc.stderr.close()


def stop_process(proc):
    """Asks a child to end, then ends it, waiting a bounded time for each."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(timeout=5)


def peak_rss_kib(pid):
    """The peak resident set size of a running process, from /proc."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return None


def temp_dir():
    return tempfile.TemporaryDirectory(prefix="gp-test-")


def gdbus_call(env, bus_flag, dest, path, method, *args):
    r = subprocess.run(["gdbus", "call", bus_flag, "--dest", dest, "--object-path", path, "--method", method, *args],
                       env=env, capture_output=True, text=True, timeout=10)
    if r.returncode != 0:
        raise RuntimeError(f"gdbus call {method} failed: {r.stderr}")
    return r.stdout


def screensaver_mock(bus_address, active):
    """A session-bus screensaver whose GetActive answers `active`."""
    saver = Mock(bus_address, ["org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                               "org.freedesktop.ScreenSaver"], name="org.freedesktop.ScreenSaver")
    try:
        gdbus_call(saver.env, "--session", "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                   "org.freedesktop.DBus.Mock.AddMethod", "", "GetActive", "", "b", f"ret = {bool(active)}")
    except BaseException:
        saver.stop()
        raise
    return saver
