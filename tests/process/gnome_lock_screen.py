"""What the GNOME lock-screen tests share: glimmerpane and the extension on a headless GNOME Shell,
the picture the extension shows as the shell reports it, and the screenshot compared with
render_overlay's picture of the same state."""
import json
import os
import re
import signal
import subprocess
import time

import dbus

import harness
from pyfixtures.desktop import Desktop
from pyfixtures.gnome_shell import EXTENSION_UUID, GnomeShell
from pyfixtures.processes import stop_process
from pyfixtures.waiting import wait_until

SPACE_ERROR = {"error": "Native lock-screen space is unavailable on this macOS version."}
EXTENSION = "io.github.glimmerpane.LockScreen"
EXTENSION_PATH = "/io/github/glimmerpane/LockScreen"
EXTENSION_INTERFACE = "io.github.glimmerpane.LockScreen1"
SCREEN = (1280, 800)
# The pictures must match this well (decibels).
MIN_PSNR = 35.0

# What the extension's picture is now, as the shell itself reports it.
PICTURE_SCRIPT = """
(() => {
  const layer = Main.layoutManager.screenShieldGroup.get_children().find(a => a.name === 'glimmerpane-layer');
  const picture = layer?.get_children().find(a => a.name === 'glimmerpane-picture');
  if (!picture || !picture.visible) return 'none';
  return [picture.x, picture.y, picture.width, picture.height, picture.reactive].join(' ');
})()
"""


def karaoke_state(active):
    """A lyric line with its first `active` words sung."""
    words = ["Glimmer", " on", " the", " lock", " screen"]
    return {"visible": True, "line": "".join(words), "showTrack": True, "title": "Night Lights",
            "artist": "The Testers",
            "appearance": {"background": "solid", "backgroundColor": "#203040"},
            "highlightWords": [{"text": w, "active": i < active} for i, w in enumerate(words)]}


def expected_place(state_size):
    """Where glimmerpane puts a panel of this size (points) on the monitor: centred at 0.5, its
    centre 0.15 of the height from the bottom, 12 points from every edge; from the top-left."""
    width, height = state_size
    x = max(12, min(SCREEN[0] * 0.5 - width / 2, SCREEN[0] - width - 12))
    y = max(12, min(SCREEN[1] * 0.15 - height / 2, SCREEN[1] - height - 12))
    return round(x), round(SCREEN[1] - y - height)


def psnr(shot, reference, before, place, folder):
    """PSNR (dB) of the panel's part of `shot` against render_overlay's picture `reference`
    laid over the same lock screen without the panel (`before`); ImageMagick does the pixels."""
    x, y = place
    expected = os.path.join(folder, "expected.png")
    subprocess.run(["convert", before, reference, "-geometry", f"+{x}+{y}", "-composite", expected],
                   check=True, timeout=60)
    size = subprocess.run(["identify", "-format", "%wx%h", reference], capture_output=True, text=True,
                          check=True, timeout=60).stdout
    crop = f"{size}+{x}+{y}"
    result = subprocess.run(["compare", "-metric", "PSNR", "(", shot, "-crop", crop, "+repage", ")",
                             "(", expected, "-crop", crop, "+repage", ")", "null:"],
                            capture_output=True, text=True, timeout=60)
    figure = result.stderr.split()[0] if result.stderr else ""
    return float("inf") if figure == "inf" else float(figure)


class GnomeLockScreenCases:
    """The cases, on one headless GNOME Shell for the class; a test class mixes them into a
    unittest.TestCase and says which shell and which extension."""

    extension_dir = None
    version_args = ()

    @staticmethod
    def prefix_for(shared):
        """What runs the shell, given the folder it must share with the test."""
        return ()

    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop()
        try:
            cls.shell = GnomeShell(cls.desktop, cls.extension_dir, size=SCREEN, prefix=cls.prefix_for(cls.desktop.dir),
                                   version_args=cls.version_args)
        except BaseException:
            cls.desktop.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()

    def setUp(self):
        self.folder = os.path.join(self.desktop.dir, self.id().rsplit(".", 1)[-1])
        os.makedirs(self.folder)
        self.overlays = []
        self.addCleanup(lambda: [stop_process(p.proc) for p in self.overlays])
        self.addCleanup(self.leave_lock_screen)
        if self.shell.extension_state()[0] != 1:
            self.shell.enable_extension()
            wait_until(lambda: self.shell.extension_state()[0] == 1, "the extension enabled again", timeout=20)

    def leave_lock_screen(self):
        if self.shell.eval("Main.sessionMode.isLocked"):
            self.shell.unlock()

    # glimmerpane -----------------------------------------------------------------------------

    def start_overlay(self):
        overlay = harness.Process([harness.binary()], env=self.desktop.env)
        self.overlays.append(overlay)
        ready = overlay.read_event(timeout=20)
        self.assertEqual(ready, {"ready": True, "locked": False})
        return overlay

    def next_event(self, overlay, timeout=20):
        event = overlay.read_event(timeout=timeout)
        self.assertIsNotNone(event, "glimmerpane said nothing")
        return event

    def lock(self, overlay):
        self.shell.lock()
        self.assertEqual(self.next_event(overlay), {"locked": True})
        self.shell.wake()

    # The picture -----------------------------------------------------------------------------

    def picture(self):
        return self.shell.eval(PICTURE_SCRIPT)

    def wait_picture(self, what, timeout=20):
        return wait_until(lambda: (lambda p: p if p != "none" else None)(self.picture()), what, timeout=timeout)

    def reference(self, state, name):
        path = os.path.join(self.folder, f"{name}.png")
        subprocess.run([harness.binary("render_overlay"), path, "--locked", "--scale", "1"],
                       input=json.dumps(state).encode(), check=True, timeout=60,
                       env={k: v for k, v in self.desktop.env.items() if k != "DISPLAY"})
        return path

    def screenshot(self, name):
        return self.shell.screenshot(os.path.join(self.folder, f"{name}.png"))

    def shell_errors(self):
        """The lines of the shell's log that report an error in our extension or its calls."""
        with open(self.shell.log.name, errors="replace") as f:
            return [line for line in f if re.search(r"Exception in method call|glimmerpane", line)]

    def extension_proxy(self):
        return self.desktop.session_bus.get_object(EXTENSION, EXTENSION_PATH)

    # The tests -------------------------------------------------------------------------------

    def test_bad_calls_are_refused_without_a_shell_error(self):
        errors_before = len(self.shell_errors())
        proxy = self.extension_proxy()
        good = bytes(16 * 8 * 4)
        calls = [
            ("no width", (0, 8, 64, 1.0, 0, 0, good)),
            ("too wide", (100000, 8, 400000, 1.0, 0, 0, good)),
            ("short data", (16, 8, 64, 1.0, 0, 0, good[:-1])),
            ("too much data", (16, 8, 64, 1.0, 0, 0, good + b"\0" * 64)),
            ("stride below the width", (16, 8, 60, 1.0, 0, 0, good)),
            ("huge stride", (16, 8, 1 << 31, 1.0, 0, 0, good)),
            ("stride not whole pixels", (16, 8, 66, 1.0, 0, 0, good)),
            ("scale not a number", (16, 8, 64, float("nan"), 0, 0, good)),
            ("scale zero", (16, 8, 64, 0.0, 0, 0, good)),
        ]
        for what, (w, h, stride, scale, x, y, data) in calls:
            with self.subTest(what):
                with self.assertRaises(dbus.DBusException) as refused:
                    proxy.ShowFrame(dbus.UInt32(w), dbus.UInt32(h), dbus.UInt32(stride), scale, x, y,
                                    dbus.ByteArray(data), dbus_interface=EXTENSION_INTERFACE, timeout=10)
                self.assertEqual(refused.exception.get_dbus_name(), "org.freedesktop.DBus.Error.InvalidArgs")
        with self.assertRaises(dbus.DBusException) as wrong_types:
            proxy.ShowFrame("a", signature="s", dbus_interface=EXTENSION_INTERFACE, timeout=10)
        self.assertEqual(wrong_types.exception.get_dbus_name(), "org.freedesktop.DBus.Error.InvalidArgs")
        self.assertEqual(self.picture(), "none")
        self.assertEqual(self.shell.extension_state(), (1, ""))
        self.assertEqual(self.shell_errors()[errors_before:], [])
        # A good call from the same caller still shows.
        proxy.ShowFrame(dbus.UInt32(16), dbus.UInt32(8), dbus.UInt32(64), 1.0, 10, 10, dbus.ByteArray(good),
                        dbus_interface=EXTENSION_INTERFACE, timeout=10)
        proxy.Hide(dbus_interface=EXTENSION_INTERFACE, timeout=10)

    def test_panel_on_the_lock_screen(self):
        overlay = self.start_overlay()
        self.lock(overlay)
        time.sleep(1)
        before = self.screenshot("before")

        # Shown at glimmerpane's place, pixel for pixel the picture render_overlay draws.
        first = karaoke_state(1)
        overlay.send(first)
        x, y, width, height, reactive = self.wait_picture("the panel on the lock screen").split()
        self.assertEqual(reactive, "false")
        self.assertEqual((int(width), int(height)), (360, 190))
        place = expected_place((360, 190))
        self.assertEqual((int(float(x)), int(float(y))), place)
        shot = self.screenshot("first")
        first_reference = self.reference(first, "first-ref")
        self.assertGreaterEqual(psnr(shot, first_reference, before, place, self.folder), MIN_PSNR)

        # A karaoke step changes the picture to the next step's.
        second = karaoke_state(3)
        overlay.send(second)
        reference = self.reference(second, "second-ref")
        wait_until(lambda: psnr(self.screenshot("second"), reference, before, place, self.folder) >= MIN_PSNR,
                   "the karaoke step on the lock screen", timeout=20, step=0.5)
        self.assertLess(psnr(os.path.join(self.folder, "second.png"), first_reference, before, place, self.folder),
                        MIN_PSNR, "the step's picture differs from the line before it")

        # Unlocking takes it away.
        self.shell.unlock()
        self.assertEqual(self.next_event(overlay), {"locked": False})
        wait_until(lambda: self.picture() == "none", "the panel gone after unlocking", timeout=5)

        # glimmerpane ending takes it away within a second.
        self.lock(overlay)
        overlay.send(first)
        self.wait_picture("the panel on the second lock")
        overlay.proc.send_signal(signal.SIGKILL)
        overlay.proc.wait(timeout=10)
        wait_until(lambda: self.picture() == "none", "the panel gone with glimmerpane", timeout=1.0, step=0.05)

    def test_extension_enabled_again_at_once_gets_the_frame_again(self):
        # GNOME Shell may disable and enable an extension around a lock to keep their order.
        overlay = self.start_overlay()
        self.lock(overlay)
        overlay.send(karaoke_state(2))
        shown = self.wait_picture("the panel on the lock screen")
        uuid = EXTENSION_UUID
        self.shell.eval("(() => { const m = Main.extensionManager;"
                        f" m.disableExtension('{uuid}'); m.enableExtension('{uuid}'); return 1; }})()")
        self.assertEqual(self.wait_picture("the panel back without a new line", timeout=5), shown)
        self.assertIsNone(overlay.read_event(timeout=1.5), "no error: the extension came back in time")

    def test_panel_keeps_clear_of_the_unlock_hint(self):
        overlay = self.start_overlay()
        self.lock(overlay)
        # Centred 0.3 of the height from the bottom, the panel would cover the hint.
        overlay.send(dict(karaoke_state(1), positionY=0.3))
        x, y, width, height, _ = self.wait_picture("the panel on the lock screen").split()
        hint = self.shell.eval("(() => { const h = Main.screenShield._dialog._clock._hint;"
                               " const b = h.get_transformed_extents(); return [b.get_y(), b.get_height()]; })()")
        hint_bottom = hint[0] + hint[1]
        wanted_top = expected_place((360, 190))[1] - round(SCREEN[1] * 0.15)
        self.assertLess(wanted_top, hint_bottom, "the wanted place would cover the hint")
        self.assertGreaterEqual(float(y), hint_bottom)
        self.assertLessEqual(float(y) + float(height), SCREEN[1])
        self.assertEqual(int(float(x)), expected_place((360, 190))[0])

    def test_disabling_the_extension_while_locked(self):
        errors_before = len(self.shell_errors())
        overlay = self.start_overlay()
        self.lock(overlay)
        overlay.send(karaoke_state(2))
        self.wait_picture("the panel on the lock screen")
        self.shell.disable_extension()
        wait_until(lambda: self.picture() == "none", "the panel gone with the extension", timeout=5)
        self.assertEqual(self.next_event(overlay, timeout=10), SPACE_ERROR)
        # Once per lock: later lines show nothing and report nothing.
        overlay.send(karaoke_state(3))
        self.assertIsNone(overlay.read_event(timeout=1.5))
        self.assertEqual(self.shell_errors()[errors_before:], [])
