"""The overlay on a real X11 desktop: lock, unlock, sleep and wake from D-Bus signals; the window's
place, size and pixels; the close button, dragging and click-through with real pointer input."""
import subprocess
import time
import unittest

from overlay_desktop import OverlayDesktop
from pyfixtures.processes import stop_process
from pyfixtures.waiting import wait_until
from pyfixtures.xvfb import SCREEN_HEIGHT, SCREEN_WIDTH

PREVIEW = {"visible": True, "preview": True, "line": "Under the glass"}
LOCKED_STATE = {"visible": True, "line": "Under the glass"}
W, H = 360, 112  # the standard panel with a line and no track
LEFT, TOP = 540, SCREEN_HEIGHT - 79 - H  # origin (540, 79) with y up, as X11 sees it


class DesktopTest(unittest.TestCase):
    locked_at_start = False

    def setUp(self):
        self.desktop = OverlayDesktop(locked_at_start=self.locked_at_start)
        self.addCleanup(self.desktop.stop)
        self.overlay, self.ready = self.desktop.start_overlay()
        self.addCleanup(self.overlay.stop)

    def show(self, state):
        """Sends a state and waits until the window is on screen; returns its id."""
        self.overlay.send(state)
        window = wait_until(self.desktop.overlay_window, "the overlay window")
        self.desktop.wait_viewable(window, True, "the overlay to come on screen")
        return window

    def expect_event(self, expected, timeout=5.0):
        self.assertEqual(self.overlay.read_event(timeout), expected)

    def expect_no_event(self, within=0.7):
        self.assertIsNone(self.overlay.read_line(within))

    def lock(self):
        self.desktop.screensaver_active_changed(True)
        self.expect_event({"locked": True})


class LockAndSleepTest(DesktopTest):
    def test_lock_takes_the_preview_down_and_unlock_reports(self):
        self.assertEqual(self.ready, {"ready": True, "locked": False})
        window = self.show(PREVIEW)
        self.lock()
        self.desktop.wait_viewable(window, False, "the lock to take the panel down")
        self.desktop.screensaver_active_changed(False, interface="org.gnome.ScreenSaver", path="/org/gnome/ScreenSaver")
        self.expect_event({"locked": False})
        self.expect_no_event()

    def test_sleep_is_taken_only_from_the_login_owner_and_wake_reports_the_lock(self):
        self.lock()
        window = self.show(LOCKED_STATE)

        self.desktop.prepare_for_sleep_from_stranger(True)
        self.desktop.prepare_for_sleep_from_stranger(False)
        self.expect_no_event()
        self.assertTrue(self.desktop.window_info(window)["viewable"], "a stranger's sleep signal hid the panel")

        self.desktop.prepare_for_sleep_from_login(True)
        self.desktop.wait_viewable(window, False, "sleep to take the panel down")
        self.expect_no_event()
        self.desktop.prepare_for_sleep_from_login(False)
        self.expect_event({"locked": True})
        self.expect_no_event()

    def test_wake_while_unlocked_says_nothing(self):
        self.desktop.prepare_for_sleep_from_login(True)
        self.desktop.prepare_for_sleep_from_login(False)
        self.expect_no_event()


class LockedAtStartTest(DesktopTest):
    locked_at_start = True

    def test_ready_reports_the_screensaver_lock(self):
        self.assertEqual(self.ready, {"ready": True, "locked": True})


class LockedPanelTest(DesktopTest):
    def test_locked_panel_lets_clicks_through_and_stays_above_new_windows(self):
        self.lock()
        window = self.show(LOCKED_STATE)
        centre = (LEFT + W // 2, TOP + H // 2)
        self.assertEqual(self.desktop.window_under_pointer(*centre), self.desktop.root_window())

        # Another window mapped over the panel is put below it again by the lock-screen space.
        other = subprocess.Popen(
            ["xmessage", "-geometry", f"400x200+{LEFT - 20}+{TOP - 20}", "covering the overlay"],
            env=self.desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(stop_process, other)
        wait_until(lambda: len(self.desktop.stacking_order()) > 1 and self.desktop.stacking_order()[0] == window,
                   f"the overlay {window:#x} back above the covering window")

    def test_locked_panel_takes_the_mouse_when_the_host_allows_dragging(self):
        self.lock()
        window = self.show(dict(LOCKED_STATE, lockPosition=False))
        self.assertEqual(self.desktop.window_under_pointer(LEFT + W // 2, TOP + H // 2), window)


class PreviewTest(DesktopTest):
    def test_preview_window_place_size_and_pixels(self):
        window = self.show(PREVIEW)
        info = self.desktop.window_info(window)
        self.assertEqual((info["x"], info["y"], info["width"], info["height"]), (LEFT, TOP, W, H))
        self.assertEqual(self.desktop.window_under_pointer(LEFT + 100, TOP + 50), window)
        pixels = self.desktop.window_pixels(window)
        self.assertEqual(len(pixels), W * H * 4)
        # The composited glass is on the window: its middle is not transparent.
        centre = ((H // 2) * W + W // 2) * 4
        self.assertGreater(pixels[centre + 3], 0)

    def test_close_button_ends_the_preview_once(self):
        window = self.show(PREVIEW)
        # The button's frame is (W-32, H-28, 18, 18) with y up; click its middle.
        x = LEFT + (W - 32) + 9
        y = TOP + (H - (H - 28 + 9))
        self.desktop.xdotool("mousemove", str(x), str(y), "click", "1")
        self.expect_event({"previewClosed": True})
        self.desktop.wait_viewable(window, False, "the preview to leave the screen")
        self.expect_no_event()

    def test_drag_reports_the_new_centre_once(self):
        window = self.show(PREVIEW)
        start = (LEFT + 60, TOP + 60)
        steps = [(start[0] + 40 * i, start[1] - 25 * i) for i in range(1, 6)]
        self.desktop.xdotool("mousemove", *map(str, start), "mousedown", "1")
        for x, y in steps:
            self.desktop.xdotool("mousemove", str(x), str(y))
            time.sleep(0.02)
        self.desktop.xdotool("mouseup", "1")

        event = self.overlay.read_event(5)
        info = self.desktop.window_info(window)
        self.assertEqual((info["x"], info["y"]), (LEFT + 200, TOP - 125), "the window did not follow the pointer")
        expected_x = (info["x"] + W / 2) / SCREEN_WIDTH
        expected_y = (SCREEN_HEIGHT - info["y"] - H / 2) / SCREEN_HEIGHT
        self.assertIsNotNone(event)
        self.assertEqual(set(event), {"position"})
        self.assertAlmostEqual(event["position"]["x"], expected_x, places=6)
        self.assertAlmostEqual(event["position"]["y"], expected_y, places=6)
        self.expect_no_event()


if __name__ == "__main__":
    unittest.main()
