"""The overlay under the X11 lock screens Debian ships, as a user meets them: the lock announced as
a desktop announces it (a screensaver's ActiveChanged, or xscreensaver's own property), the real
locker on the screen, sometimes with a compositing manager. For each: the `locked` event, whether
the panel is really on screen (pixels of a root screenshot, before and after the panel is shown),
the `error` event exactly when it is not, and the unlock taking it down."""
import json
import os
import shutil
import subprocess
import tempfile
import time
import unittest

from overlay_desktop import OverlayDesktop, run
from pyfixtures.processes import stop_process
from pyfixtures.waiting import wait_until
from pyfixtures.xvfb import SCREEN_HEIGHT

SPACE_ERROR = {"error": "Native lock-screen space is unavailable on this macOS version."}
LOCKED_STATE = {"visible": True, "line": "Above the lock screen",
                "appearance": {"background": "solid", "backgroundColor": "#30a050"}}
W, H = 360, 112  # the standard panel with a line and no track
LEFT, TOP = 540, SCREEN_HEIGHT - 79 - H
# The inner part of the panel, away from its rounded edges.
INNER = (LEFT + 30, TOP + 30, W - 60, H - 60)
NOBODY = 65534
SETTLE_S = 1.5  # a locker's window up, a fight started and over, a compositor's frame drawn


def root_pixels(desktop, rect):
    """RGB bytes of a rectangle of the screen as it is shown (a root screenshot)."""
    x, y, w, h = rect
    r = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "rgb:-"],
                       env=desktop.env, capture_output=True, timeout=10)
    assert r.returncode == 0, r.stderr
    return r.stdout


def panel_share(pixels):
    """The share of pixels in the panel's green: no locker shows green, and several change colour
    as the user types (so a comparison with an earlier screenshot says nothing)."""
    n = len(pixels) // 3
    green = sum(1 for i in range(n)
                if pixels[3 * i + 1] > pixels[3 * i] + 20 and pixels[3 * i + 1] > pixels[3 * i + 2] + 20)
    return green / n


def slock_copy(folder):
    """slock without Debian's file capabilities, which the test machines refuse to run."""
    path = os.path.join(folder, "slock")
    shutil.copy("/usr/bin/slock", path)
    return path


def xtrlock_with_password(folder):
    """xtrlock refuses a user without a password, as root is here: it runs in a mount namespace of
    its own where root's entry in /etc/shadow has one (the machine's file is left as it is)."""
    digest = subprocess.run(["openssl", "passwd", "-6", "not the password"], capture_output=True, text=True,
                            check=True, timeout=10).stdout.strip()
    shadow = os.path.join(folder, "shadow")
    with open("/etc/shadow") as original, open(shadow, "w") as copy:
        for entry in original:
            fields = entry.rstrip("\n").split(":")
            if fields[0] == "root":
                fields[1] = digest
            copy.write(":".join(fields) + "\n")
    return ["unshare", "--mount", "sh", "-c", f"mount --bind {shadow} /etc/shadow && exec xtrlock"]


class Locker:
    """One lock screen: how it starts, how the lock reaches the overlay, how it ends."""

    def __init__(self, argv, compositor=None, xscreensaver=False):
        self.argv = argv
        self.compositor = compositor
        self.xscreensaver = xscreensaver


LOCKERS = {
    # name: (locker, the panel on screen while locked)
    "i3lock": (Locker(["i3lock", "-n"]), False),
    "i3lock + xcompmgr": (Locker(["i3lock", "-n"], compositor=["xcompmgr"]), True),
    "xsecurelock": (Locker(["xsecurelock"]), False),
    "xsecurelock + picom": (Locker(["xsecurelock"], compositor=["picom", "--backend", "xrender"]), True),
    "xtrlock": (Locker(["XTRLOCK"]), True),
    # slock raises itself whenever any window is mapped or restacked, as i3lock does.
    "slock": (Locker(["SLOCK"]), False),
    "xscreensaver": (Locker(None, xscreensaver=True), True),
}


class LockerTest(unittest.TestCase):
    def setUp(self):
        self.desktop = OverlayDesktop()
        self.addCleanup(self.desktop.stop)
        self.folder = tempfile.mkdtemp(prefix="gp-lockers-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def start(self, argv, **options):
        proc = subprocess.Popen(argv, env=options.pop("env", self.desktop.env), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True, **options)
        self.addCleanup(self.stop_group, proc)
        return proc

    @staticmethod
    def stop_group(proc):
        """The locker and whatever it started (xsecurelock's and xscreensaver's helpers)."""
        if proc.poll() is None:
            try:
                os.killpg(proc.pid, 15)
            except ProcessLookupError:
                pass
        stop_process(proc)

    def start_overlay(self):
        overlay, ready = self.desktop.start_overlay()
        self.addCleanup(overlay.stop)
        self.assertEqual(ready, {"ready": True, "locked": False})
        return overlay

    def events_within(self, overlay, seconds):
        events, deadline = [], time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            line = overlay.read_line(left)
            if line is None:
                break
            events.append(json.loads(line))
        return events

    # xscreensaver, run as an ordinary user (it refuses to lock for root), blanking only.
    def xscreensaver_env(self):
        home = os.path.join(self.folder, "home")
        os.makedirs(home, exist_ok=True)
        with open(os.path.join(home, ".xscreensaver"), "w") as f:
            f.write("mode: blank\nlock: True\nsplash: False\n")
        os.chown(home, NOBODY, NOBODY)
        os.chown(os.path.join(home, ".xscreensaver"), NOBODY, NOBODY)
        return dict(self.desktop.env, HOME=home)

    def as_nobody(self, argv):
        return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *argv]

    def lock(self, overlay, locker):
        """Announces the lock as the desktop would and starts the locker; answers its process."""
        if locker.xscreensaver:
            env = self.xscreensaver_env()
            proc = self.start(self.as_nobody(["xscreensaver", "-no-splash"]), env=env)
            wait_until(lambda: "_SCREENSAVER_STATUS(INTEGER)" in run(["xprop", "-root", "_SCREENSAVER_STATUS"],
                                                                     self.desktop.env).stdout,
                       "xscreensaver to start")
            r = subprocess.run(self.as_nobody(["xscreensaver-command", "-lock"]), env=env, capture_output=True,
                               text=True, timeout=10)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(overlay.read_event(5), {"locked": True})
            return proc
        self.desktop.screensaver_active_changed(True)
        self.assertEqual(overlay.read_event(5), {"locked": True})
        argv = {"SLOCK": lambda: [slock_copy(self.folder)],
                "XTRLOCK": lambda: xtrlock_with_password(self.folder)}.get(locker.argv[0], lambda: locker.argv)()
        return self.start(argv)

    def unlock(self, overlay, locker, proc):
        self.stop_group(proc)
        if locker.xscreensaver:
            # Authentication is refused to the test's users: the daemon is ended and the property
            # set to what xscreensaver writes when the user unlocks.
            run(["xprop", "-root", "-f", "_SCREENSAVER_STATUS", "32i", "-set", "_SCREENSAVER_STATUS", "0,0,0"],
                self.desktop.env)
        else:
            self.desktop.screensaver_active_changed(False)
        self.assertEqual(overlay.read_event(5), {"locked": False})

    def check_locker(self, locker, on_screen, name):
        if locker.compositor:
            self.start(locker.compositor)
            time.sleep(0.5)
        overlay = self.start_overlay()
        proc = self.lock(overlay, locker)
        time.sleep(SETTLE_S)
        self.assertIsNone(proc.poll(), f"{name} ended by itself")
        self.assertLess(panel_share(root_pixels(self.desktop, INNER)), 0.05, f"{name} shows green")

        overlay.send(LOCKED_STATE)
        window = wait_until(self.desktop.overlay_window, "the overlay window")
        events = self.events_within(overlay, SETTLE_S)
        if on_screen:
            # A locker that raises its window now and then (xscreensaver) has it back on top for
            # the 0.15 s the keeper waits for it to be quiet.
            # The share seen on screen is the one checked: a second screenshot may fall into the
            # next of those 0.15 s on a busy machine.
            shown = wait_until(lambda: (share := panel_share(root_pixels(self.desktop, INNER))) > 0.5 and share,
                               "the panel on screen", timeout=2)
        else:
            shown = panel_share(root_pixels(self.desktop, INNER))
        self.assertEqual(shown > 0.5, on_screen, f"share of the panel's pixels on screen: {shown:.2f}")
        self.assertFalse(0.05 < shown < 0.5, f"the panel half on screen: {shown:.2f}")
        self.assertEqual(events, [] if on_screen else [SPACE_ERROR])

        if name in ("slock", "xtrlock"):
            # Lockers that raise themselves on key presses: a typed (wrong) password changes
            # nothing for long, nor sends another event.
            self.desktop.xdotool("type", "--delay", "120", "not the password")
            self.desktop.xdotool("key", "BackSpace", "BackSpace", "Return")
            time.sleep(0.5)
            shown = panel_share(root_pixels(self.desktop, INNER))
            self.assertEqual(shown > 0.5, on_screen, f"share of the panel's pixels on screen after typing: {shown:.2f}")
            self.assertEqual(self.events_within(overlay, 0.5), [])

        self.unlock(overlay, locker, proc)
        self.desktop.wait_viewable(window, False, "the unlock to take the panel down")


# One test per locker of the table, each on a desktop of its own.
for _name, (_locker, _on_screen) in LOCKERS.items():
    setattr(LockerTest, "test_" + _name.replace(" + ", "_with_"),
            lambda self, locker=_locker, on_screen=_on_screen, name=_name: self.check_locker(locker, on_screen, name))


if __name__ == "__main__":
    unittest.main()
