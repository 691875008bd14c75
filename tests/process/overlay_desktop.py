"""The desktop the overlay's process tests run it on: an X server, a logind mock that owns
org.freedesktop.login1 on the system bus and a screensaver mock on the session bus; the lock and
sleep signals a desktop sends; and what the X server tells about the overlay's window."""
import re
import subprocess

from dbusmock import MOCK_IFACE

import harness
from pyfixtures.desktop import Desktop
from pyfixtures.waiting import wait_until

LOGIN_PATH = "/org/freedesktop/login1"


def run(argv, env, timeout=5):
    return subprocess.run(argv, env=env, capture_output=True, text=True, timeout=timeout)


class OverlayDesktop(Desktop):
    """A desktop with a display whose screensaver's GetActive answers `locked_at_start`; `screen`
    is the display's size in pixels when not the default."""

    def __init__(self, locked_at_start=False, screen=None):
        super().__init__(display=True, screen=screen)
        try:
            self.logind = self.start_logind()
            self.start_screensaver(locked_at_start)
        except BaseException:
            self.stop()
            raise

    def start_overlay(self):
        """The installed program on this desktop, once it has said it is ready and has subscribed
        to the lock and sleep signals; returns the process and its ready event."""
        proc = harness.Process([harness.binary()], self.env)
        try:
            ready = proc.read_event(timeout=10)
            wait_until(lambda: self.subscribed("ActiveChanged") and self.subscribed("PrepareForSleep", True),
                       "the program to subscribe to the desktop's lock and sleep signals")
        except BaseException:
            proc.stop()
            raise
        return proc, ready

    def subscribed(self, member, system_bus=False):
        return any(f"member='{member}'" in rule for rule in self.match_rules(system_bus))

    # Signals ---------------------------------------------------------------------------------

    def screensaver_active_changed(self, active, interface="org.freedesktop.ScreenSaver",
                                   path="/org/freedesktop/ScreenSaver"):
        """Sent by a gdbus of its own: the screensaver signal is taken from any sender."""
        r = run(["gdbus", "emit", "--session", "--object-path", path, "--signal", f"{interface}.ActiveChanged",
                 "true" if active else "false"], self.env)
        assert r.returncode == 0, r.stderr

    def prepare_for_sleep_from_login(self, sleeping):
        self.logind.EmitSignal("org.freedesktop.login1.Manager", "PrepareForSleep", "b", [sleeping],
                               dbus_interface=MOCK_IFACE, timeout=5)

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

    def overlay_windows(self):
        """The ids of every overlay's window (named glimmerpane), top-most first."""
        r = run(["xwininfo", "-root", "-children"], self.env)
        return [int(m, 16) for m in re.findall(r"^\s+(0x[0-9a-f]+) \"glimmerpane\"", r.stdout, re.M)]

    def window_info(self, window):
        """Geometry and map state of a window as xwininfo reports them."""
        out = run(["xwininfo", "-id", str(window)], self.env).stdout
        field = lambda name: re.search(rf"{name}:\s+(\S+)", out).group(1)
        return {"x": int(field("Absolute upper-left X")), "y": int(field("Absolute upper-left Y")),
                "width": int(field("Width")), "height": int(field("Height")),
                "viewable": field("Map State") == "IsViewable"}

    def wait_viewable(self, window, viewable, what):
        """Waits until the window is shown (or hidden); the test fails naming `what` if it is not."""
        wait_until(lambda: self.window_info(window)["viewable"] == viewable, what)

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
