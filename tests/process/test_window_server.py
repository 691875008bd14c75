"""The overlay and the X server beneath it: the server going away and coming back, lock screens
that keep their own window on top (a real i3lock), another client lowering the panel, two
overlays locked at once, and the close button acting on release."""
import ctypes
import os
import subprocess
import time
import unittest

from overlay_desktop import OverlayDesktop
from pyfixtures.processes import stop_process
from pyfixtures.waiting import wait_until
from pyfixtures.xvfb import SCREEN_HEIGHT

PREVIEW = {"visible": True, "preview": True, "line": "Under the glass"}
LOCKED_STATE = {"visible": True, "line": "Under the glass"}
SPACE_ERROR = {"error": "Native lock-screen space is unavailable on this macOS version."}
W, H = 360, 112  # the standard panel with a line and no track
LEFT, TOP = 540, SCREEN_HEIGHT - 79 - H
CLOSE_X, CLOSE_Y = LEFT + (W - 32) + 9, TOP + 28 - 9  # the middle of the close button


def cpu_seconds(pid):
    """User and system time a process has used so far, from /proc."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def lower_window(display, window):
    """Puts a window at the bottom of the stack from a client of its own (Xlib through ctypes)."""
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XLowerWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display.encode())
    assert connection, f"cannot open {display}"
    xlib.XLowerWindow(connection, window)
    xlib.XSync(connection, 0)
    xlib.XCloseDisplay(connection)


class WindowServerTest(unittest.TestCase):
    def setUp(self):
        self.desktop = OverlayDesktop()
        self.addCleanup(self.desktop.stop)
        self.overlay = self.start_overlay()

    def start_overlay(self):
        overlay, ready = self.desktop.start_overlay()
        self.addCleanup(overlay.stop)
        self.assertEqual(ready, {"ready": True, "locked": False})
        return overlay

    def start(self, argv):
        proc = subprocess.Popen(argv, env=self.desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop_process, proc)
        return proc

    def show(self, state, overlay=None):
        (overlay or self.overlay).send(state)
        window = wait_until(self.desktop.overlay_window, "the overlay window")
        self.desktop.wait_viewable(window, True, "the overlay to come on screen")
        return window

    def lock(self, *overlays):
        self.desktop.screensaver_active_changed(True)
        for overlay in overlays or (self.overlay,):
            self.assertEqual(overlay.read_event(5), {"locked": True})

    def expect_no_event(self, within=0.7):
        self.assertIsNone(self.overlay.read_line(within))

    def cpu_over(self, seconds):
        before = cpu_seconds(self.overlay.proc.pid)
        time.sleep(seconds)
        return cpu_seconds(self.overlay.proc.pid) - before


class CloseButtonTest(WindowServerTest):
    def test_acts_on_release_over_the_button(self):
        window = self.show(PREVIEW)
        self.desktop.xdotool("mousemove", str(CLOSE_X), str(CLOSE_Y), "mousedown", "1")
        self.expect_no_event()
        self.assertTrue(self.desktop.window_info(window)["viewable"], "a press alone closed the preview")
        self.desktop.xdotool("mouseup", "1")
        self.assertEqual(self.overlay.read_event(5), {"previewClosed": True})
        self.desktop.wait_viewable(window, False, "the preview to leave the screen")

    def test_moving_off_before_release_cancels(self):
        window = self.show(PREVIEW)
        self.desktop.xdotool("mousemove", str(CLOSE_X), str(CLOSE_Y), "mousedown", "1")
        self.desktop.xdotool("mousemove", str(CLOSE_X - 150), str(CLOSE_Y + 40), "mouseup", "1")
        self.expect_no_event()
        self.assertTrue(self.desktop.window_info(window)["viewable"])


class StackingTest(WindowServerTest):
    def test_panel_lowered_by_another_client_comes_back_on_top(self):
        self.lock()
        cover = self.start(["xmessage", "-geometry", f"400x200+{LEFT - 20}+{TOP - 20}", "below the overlay"])
        wait_until(lambda: len(self.desktop.stacking_order()) > 0, f"a window of {cover.args}")
        window = self.show(LOCKED_STATE)
        wait_until(lambda: len(self.desktop.stacking_order()) > 1 and self.desktop.stacking_order()[0] == window,
                   "the panel on top of the other window")

        lower_window(self.desktop.display, window)
        wait_until(lambda: self.desktop.stacking_order()[0] == window,
                   f"the lowered panel {window} back on top", timeout=3)
        self.expect_no_event()

    def test_a_locker_that_raises_itself_makes_the_panel_yield_once(self):
        self.lock()
        window = self.show(LOCKED_STATE)
        self.start(["i3lock", "-n"])
        self.assertEqual(self.overlay.read_event(5), SPACE_ERROR)
        self.desktop.wait_viewable(window, False, "the panel to yield to the locker")

        # The war is over: no raising, no flicker, no CPU, and no second report in this lock.
        samples = [self.desktop.window_info(window)["viewable"] for _ in range(10)]
        self.assertEqual(samples, [False] * 10)
        self.assertLess(self.cpu_over(2), 0.5, "still fighting the locker")
        self.overlay.send(LOCKED_STATE)
        self.expect_no_event()

    def test_two_overlays_locked_at_once_both_stay_shown(self):
        second = self.start_overlay()
        self.lock(self.overlay, second)
        self.overlay.send(LOCKED_STATE)
        second.send(dict(LOCKED_STATE, positionY=0.6))
        wait_until(lambda: len([w for w in self.desktop.overlay_windows()
                                if self.desktop.window_info(w)["viewable"]]) == 2, "both panels shown")
        pids = (self.overlay.proc.pid, second.proc.pid)
        before = sum(cpu_seconds(pid) for pid in pids)
        time.sleep(2)
        self.assertLess(sum(cpu_seconds(pid) for pid in pids) - before, 0.5, "the two overlays fight")
        self.expect_no_event()
        self.assertIsNone(second.read_line(0.2))


class ServerLossTest(WindowServerTest):
    def kill_server(self):
        self.desktop.xvfb.kill()

    def expect_alive_and_following(self):
        """Lines are still applied, lock events still flow, end of input ends it with 0 and no word."""
        self.overlay.send(LOCKED_STATE)
        self.desktop.screensaver_active_changed(False)
        self.assertEqual(self.overlay.read_event(5), {"locked": False})
        self.lock()
        self.overlay.close_stdin()
        self.assertEqual(self.overlay.wait(10), 0)
        self.assertEqual(self.overlay.proc.stderr.read(), b"")

    def test_server_lost_while_unlocked(self):
        self.show(PREVIEW)
        self.kill_server()
        self.assertLess(self.cpu_over(1), 0.3, "spinning on the dead connection")
        self.assertIsNone(self.overlay.proc.poll(), "the program ended with the server")
        self.expect_alive_and_following()

    def test_server_lost_while_locked_and_shown(self):
        self.lock()
        self.show(LOCKED_STATE)
        self.kill_server()
        self.assertLess(self.cpu_over(1), 0.3, "spinning on the dead connection")
        self.assertIsNone(self.overlay.proc.poll(), "the program ended with the server")
        self.expect_alive_and_following()

    def test_shows_again_on_a_new_server(self):
        self.lock()
        self.show(LOCKED_STATE)
        self.kill_server()
        time.sleep(1)
        self.desktop.xvfb.restart()
        window = wait_until(self.desktop.overlay_window, "a window on the new server", timeout=15)
        self.desktop.wait_viewable(window, True, "the panel shown on the new server")
        # Held by a new lock-screen space on the new server: a window mapped later goes below.
        self.start(["xmessage", "-geometry", f"400x200+{LEFT - 20}+{TOP - 20}", "covering the overlay"])
        wait_until(lambda: len(self.desktop.stacking_order()) > 1 and self.desktop.stacking_order()[0] == window,
                   "the panel above the window mapped later")
        self.expect_no_event()


if __name__ == "__main__":
    unittest.main()
