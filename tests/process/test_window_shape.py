"""The panel's rounded corners on a screen without a compositing manager: the window is cut to the
glass's outline, so that the corners show the desktop and not black; a compositing manager started
later gets the whole window with its alpha, and the cut comes back when it stops."""
import ctypes
import subprocess
import time
import unittest

from overlay_desktop import OverlayDesktop, run
from pyfixtures.processes import stop_process
from pyfixtures.waiting import wait_until
from pyfixtures.xvfb import SCREEN_HEIGHT

PREVIEW = {"visible": True, "preview": True, "line": "Under the glass"}
W, H = 360, 112
LEFT, TOP = 540, SCREEN_HEIGHT - 79 - H
DESKTOP = (0xc0, 0x60, 0x30)


def bounding_rectangles(display, window):
    """How many rectangles make the window's bounding shape (1 for an unshaped window)."""
    xlib = ctypes.CDLL("libX11.so.6")
    xext = ctypes.CDLL("libXext.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xext.XShapeGetRectangles.restype = ctypes.c_void_p
    xext.XShapeGetRectangles.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                         ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    connection = xlib.XOpenDisplay(display.encode())
    assert connection, f"cannot open {display}"
    count, ordering = ctypes.c_int(0), ctypes.c_int(0)
    rects = xext.XShapeGetRectangles(connection, window, 0, ctypes.byref(count), ctypes.byref(ordering))
    if rects:
        xlib.XFree(rects)
    xlib.XCloseDisplay(connection)
    return count.value


class WindowShapeTest(unittest.TestCase):
    def setUp(self):
        self.desktop = OverlayDesktop()
        self.addCleanup(self.desktop.stop)
        self.overlay, _ = self.desktop.start_overlay()
        self.addCleanup(self.overlay.stop)
        # Once the overlay holds the server: Xvfb resets its root when its last client leaves.
        self.assertEqual(run(["xsetroot", "-solid", "#c06030"], self.desktop.env).returncode, 0)

    def screen_pixel(self, x, y):
        r = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "rgb:-"],
                           env=self.desktop.env, capture_output=True, timeout=10)
        self.assertEqual(r.returncode, 0, r.stderr)
        return tuple(r.stdout)

    def corners(self):
        return [self.screen_pixel(x, y) for x, y in
                ((LEFT, TOP), (LEFT + W - 1, TOP), (LEFT, TOP + H - 1), (LEFT + W - 1, TOP + H - 1))]

    def desktop_as_shown(self):
        """The desktop beside the panel (a compositing manager paints its own root background)."""
        return self.screen_pixel(LEFT - 5, TOP - 5)

    def test_corners_show_the_desktop_without_a_compositor_and_alpha_with_one(self):
        self.overlay.send(PREVIEW)
        window = wait_until(self.desktop.overlay_window, "the overlay window")
        self.desktop.wait_viewable(window, True, "the overlay to come on screen")
        wait_until(lambda: self.screen_pixel(LEFT + W // 2, TOP + H // 2) != DESKTOP, "the glass drawn")
        self.assertEqual(self.desktop_as_shown(), DESKTOP)
        self.assertEqual(self.corners(), [DESKTOP] * 4)
        cut = bounding_rectangles(self.desktop.display, window)
        self.assertGreater(cut, 10, "the window is not cut to the rounded outline")

        compositor = subprocess.Popen(["xcompmgr"], env=self.desktop.env, stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
        self.addCleanup(stop_process, compositor)
        wait_until(lambda: bounding_rectangles(self.desktop.display, window) == 1,
                   "the whole window for the compositing manager")
        time.sleep(0.5)  # a composited frame
        self.assertEqual(self.corners(), [self.desktop_as_shown()] * 4, "the glass's alpha does not round the corners")

        stop_process(compositor)
        wait_until(lambda: bounding_rectangles(self.desktop.display, window) == cut,
                   "the cut back once the compositing manager stopped")


if __name__ == "__main__":
    unittest.main()
