"""The overlay on a HiDPI screen: a 2880 x 1800 display whose X resources say Xft.dpi 192, as a
desktop at scale 2 sets it. The window is drawn at twice the points, in the same place; and when
the desktop changes Xft.dpi while the overlay runs, it follows."""
import subprocess
import unittest

from overlay_desktop import OverlayDesktop
from pyfixtures.waiting import wait_until

SCALE = 2
SCREEN = (1440 * SCALE, 900 * SCALE)
PREVIEW = {"visible": True, "preview": True, "line": "Under the glass"}
# The standard panel with a line and no track, 360 x 112 points with its origin at (540, 79)
# points, y up, on a screen of 1440 x 900 points.
W, H = 360, 112
LEFT, BOTTOM = 540, 79


class DisplayScaleTest(unittest.TestCase):
    DPI_AT_START = 192

    def setUp(self):
        self.desktop = OverlayDesktop(screen=SCREEN)
        self.addCleanup(self.desktop.stop)
        self.set_dpi(self.DPI_AT_START)
        self.overlay, _ = self.desktop.start_overlay()
        self.addCleanup(self.overlay.stop)

    def set_dpi(self, dpi):
        subprocess.run(["xrdb", "-nocpp", "-merge"], input=f"Xft.dpi: {dpi}\n", env=self.desktop.env, text=True,
                       timeout=5, check=True)

    def test_window_is_drawn_at_twice_the_points_in_the_same_place(self):
        self.overlay.send(PREVIEW)
        window = wait_until(self.desktop.overlay_window, "the overlay window")
        self.desktop.wait_viewable(window, True, "the overlay to come on screen")
        self.check_drawn_at_scale_two(window)

    def check_drawn_at_scale_two(self, window):
        info = self.desktop.window_info(window)
        top = SCREEN[1] - (BOTTOM + H) * SCALE
        self.assertEqual((info["x"], info["y"], info["width"], info["height"]),
                         (LEFT * SCALE, top, W * SCALE, H * SCALE))
        self.assertEqual((LEFT * SCALE, top), (1080, 1418))
        # Every pixel of the window is drawn: the glass covers its middle and its far corner area.
        pixels = self.desktop.window_pixels(window)
        self.assertEqual(len(pixels), W * SCALE * H * SCALE * 4)
        for x, y in ((W * SCALE // 2, H * SCALE // 2), (W * SCALE - 40, H * SCALE - 40)):
            self.assertGreater(pixels[(y * W * SCALE + x) * 4 + 3], 0, (x, y))
        # The preview takes the pointer over the whole of its pixels, not over a quarter of them.
        self.assertEqual(self.desktop.window_under_pointer(LEFT * SCALE + W * SCALE - 60, top + H * SCALE - 20),
                         window)


class LiveScaleChangeTest(DisplayScaleTest):
    """The same screen at 96 dpi when the overlay starts; the desktop then sets 192."""
    DPI_AT_START = 96

    def test_window_is_drawn_at_twice_the_points_in_the_same_place(self):
        self.overlay.send(PREVIEW)
        window = wait_until(self.desktop.overlay_window, "the overlay window")
        self.desktop.wait_viewable(window, True, "the overlay to come on screen")
        # At scale 1 the screen is 2880 x 1800 points: the panel at its own size, centred there.
        info = self.desktop.window_info(window)
        self.assertEqual((info["width"], info["height"]), (W, H))
        self.assertEqual(info["x"], (SCREEN[0] - W) // 2)

        self.set_dpi(192)
        wait_until(lambda: self.desktop.window_info(window)["width"] == W * SCALE, "the window at the new scale")
        self.check_drawn_at_scale_two(window)


if __name__ == "__main__":
    unittest.main()
