"""Desktop fixtures for the overlay's process tests: an X server (Xvfb), a session bus and a
stand-in system bus with mock screensaver and logind services, and helpers that look at windows
and send signals. Every wait is bounded; stop() ends everything started, in reverse order."""
import os
import re
import subprocess
import time

import harness

SCREEN_WIDTH, SCREEN_HEIGHT = 1440, 900
LOGIN = "org.freedesktop.login1"
LOGIN_PATH = "/org/freedesktop/login1"
MOCK = "org.freedesktop.DBus.Mock"


def run(argv, env, timeout=5):
    return subprocess.run(argv, env=env, capture_output=True, text=True, timeout=timeout)


def wait_until(predicate, timeout=5.0, step=0.05):
    """Polls predicate until it answers something true; returns that answer, or None at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        answer = predicate()
        if answer or time.monotonic() >= deadline:
            return answer or None
        time.sleep(step)


class Xvfb:
    """A private X server; the display number is chosen by the server itself (-displayfd)."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24",
             "-nolisten", "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        try:
            number = b""
            deadline = time.monotonic() + 10
            while not number.endswith(b"\n") and time.monotonic() < deadline:
                import select
                ready, _, _ = select.select([read_end], [], [], 0.5)
                if ready:
                    chunk = os.read(read_end, 16)
                    if not chunk:
                        break
                    number += chunk
        finally:
            os.close(read_end)
        if not number.strip():
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def stop(self):
        harness.stop_process(self.proc)


class Desktop:
    """Xvfb, the two buses, a logind mock that owns org.freedesktop.login1 on the system bus and a
    screensaver mock on the session bus whose GetActive answers `locked_at_start`."""

    def __init__(self, locked_at_start=False):
        self._stops = []
        try:
            x = Xvfb()
            self._stops.append(x.stop)
            self.xvfb = x
            self.display = x.display
            self.session = harness.Bus()
            self._stops.append(self.session.stop)
            self.system = harness.Bus()
            self._stops.append(self.system.stop)
            self.env = harness.clean_env(DISPLAY=self.display, DBUS_SESSION_BUS_ADDRESS=self.session.address,
                                         DBUS_SYSTEM_BUS_ADDRESS=self.system.address)
            logind = harness.Mock(self.system.address, ["--template", "logind"], system=True, name=LOGIN)
            self._stops.append(logind.stop)
            saver = harness.screensaver_mock(self.session.address, locked_at_start)
            self._stops.append(saver.stop)
        except BaseException:
            self.stop()
            raise

    def stop(self):
        while self._stops:
            try:
                self._stops.pop()()
            except Exception:
                pass

    def start_overlay(self):
        """The installed program on this desktop, once it has said it is ready and has subscribed
        to the lock and sleep signals; returns the process and its ready event."""
        proc = harness.Process([harness.binary()], self.env)
        try:
            ready = proc.read_event(timeout=10)
            subscribed = wait_until(lambda: "member='ActiveChanged'" in self.match_rules("--session")
                                    and "member='PrepareForSleep'" in self.match_rules("--system"))
            if not subscribed:
                raise AssertionError("the program did not subscribe to the desktop's signals")
        except BaseException:
            proc.stop()
            raise
        return proc, ready

    # D-Bus -----------------------------------------------------------------------------------

    def gdbus(self, bus, dest, path, method, *args):
        return harness.gdbus_call(self.env, bus, dest, path, method, *args)

    def match_rules(self, bus):
        return self.gdbus(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus.Debug.Stats.GetAllMatchRules")

    def screensaver_active_changed(self, active, interface="org.freedesktop.ScreenSaver",
                                   path="/org/freedesktop/ScreenSaver"):
        """Sent by a gdbus of its own: the screensaver signal is taken from any sender."""
        r = run(["gdbus", "emit", "--session", "--object-path", path, "--signal", f"{interface}.ActiveChanged",
                 "true" if active else "false"], self.env)
        assert r.returncode == 0, r.stderr

    def prepare_for_sleep_from_login(self, sleeping):
        self.gdbus("--system", LOGIN, LOGIN_PATH, f"{MOCK}.EmitSignal", "org.freedesktop.login1.Manager",
                   "PrepareForSleep", "b", "[<true>]" if sleeping else "[<false>]")

    def prepare_for_sleep_from_stranger(self, sleeping):
        r = run(["gdbus", "emit", "--system", "--object-path", LOGIN_PATH, "--signal",
                 "org.freedesktop.login1.Manager.PrepareForSleep", "true" if sleeping else "false"], self.env)
        assert r.returncode == 0, r.stderr

    # X11 -------------------------------------------------------------------------------------

    def xdotool(self, *args):
        r = run(["xdotool", *args], self.env)
        assert r.returncode == 0, r.stderr
        return r.stdout

    def overlay_window(self):
        """The id of the program's window (named glimmerpane), or None."""
        r = run(["xwininfo", "-root", "-children"], self.env)
        m = re.search(r"^\s+(0x[0-9a-f]+) \"glimmerpane\"", r.stdout, re.M)
        return int(m.group(1), 16) if m else None

    def window_info(self, window):
        """Geometry and map state of a window as xwininfo reports them."""
        out = run(["xwininfo", "-id", str(window)], self.env).stdout
        field = lambda name: re.search(rf"{name}:\s+(\S+)", out).group(1)
        return {"x": int(field("Absolute upper-left X")), "y": int(field("Absolute upper-left Y")),
                "width": int(field("Width")), "height": int(field("Height")),
                "viewable": field("Map State") == "IsViewable"}

    def wait_viewable(self, window, viewable, timeout=5.0):
        return wait_until(lambda: self.window_info(window)["viewable"] == viewable, timeout) is not None

    def window_under_pointer(self, x, y):
        """The top-level window that takes pointer input at (x, y), as the X server decides it."""
        out = self.xdotool("mousemove", str(x), str(y), "getmouselocation", "--shell")
        return int(re.search(r"WINDOW=(\d+)", out).group(1))

    def root_window(self):
        out = run(["xwininfo", "-root"], self.env).stdout
        return int(re.search(r"Window id: (0x[0-9a-f]+)", out).group(1), 16)

    def window_pixels(self, window):
        """The window's own pixels (XGetImage through ImageMagick's import), as RGBA bytes."""
        r = subprocess.run(["import", "-window", str(window), "-depth", "8", "rgba:-"], env=self.env,
                           capture_output=True, timeout=10)
        assert r.returncode == 0, r.stderr
        return r.stdout

    def stacking_order(self):
        """Top-level window ids, top-most first (the order xwininfo prints)."""
        out = run(["xwininfo", "-root", "-children"], self.env).stdout
        return [int(m, 16) for m in re.findall(r"^\s+(0x[0-9a-f]+) ", out, re.M)]
