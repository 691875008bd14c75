"""GNOME Shell for the process tests: headless on Wayland, on a Desktop's buses, with our
extension installed for a private user and enabled before it starts.

The lock screen needs logind (dbusmock's template) and a display manager that answers its
version on the "system" bus. The shell fades its lock screen to black until the user does
something; MUTTER_DEBUG_RESET_IDLETIME lets a test count as that user. `prefix` runs the shell
through a wrapper (a chroot with another GNOME Shell), `root` is where that wrapper's files are
seen from here."""
import json
import os
import shutil
import subprocess

import dbus
from dbusmock import MOCK_IFACE

from .waiting import wait_until

EXTENSION_UUID = "glimmerpane@glimmerpane.github.io"
SHELL = "org.gnome.Shell"
SCREENSAVER = "org.gnome.ScreenSaver"
# The shell serves the screensaver interface under this name (the plain one is left to activation).
SCREENSHIELD = "org.gnome.Shell.ScreenShield"
# The shell answers on the bus within a few seconds, slower on a loaded machine.
START_TIMEOUT_S = 90


class GnomeShell:
    def __init__(self, desktop, extension_dir, size=(1280, 800), prefix=(), version_args=()):
        self.desktop = desktop
        self.size = size
        home = os.path.join(desktop.dir, "home")
        runtime = os.path.join(desktop.dir, "runtime")
        installed = os.path.join(home, ".local/share/gnome-shell/extensions", EXTENSION_UUID)
        shutil.copytree(extension_dir, installed)
        os.makedirs(runtime, mode=0o700)
        self.env = dict(desktop.env, HOME=home, XDG_RUNTIME_DIR=runtime,
                        XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_DATA_HOME=os.path.join(home, ".local/share"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        XDG_SESSION_TYPE="wayland", XDG_CURRENT_DESKTOP="GNOME",
                        GSETTINGS_BACKEND="keyfile", MUTTER_DEBUG_RESET_IDLETIME="1",
                        LIBGL_ALWAYS_SOFTWARE="1", NO_AT_BRIDGE="1", GIO_USE_VFS="local")
        self.env.pop("DISPLAY", None)
        self._write_settings(home)
        self._start_system_services()
        argv = [*prefix, "env", *[f"{k}={v}" for k, v in self.env.items()], "gnome-shell", "--headless",
                "--wayland", "--unsafe-mode", "--virtual-monitor", f"{size[0]}x{size[1]}", *version_args]
        self.log = open(os.path.join(desktop.dir, "gnome-shell.log"), "wb")
        desktop.add_cleanup(self.log.close)
        self.proc = desktop.start(argv, lifetime_s=1200, stdout=self.log, stderr=subprocess.STDOUT)
        self.bus = desktop.session_bus
        wait_until(self._answers, "GNOME Shell on the session bus", timeout=START_TIMEOUT_S, step=0.2)

    # Settings and services ---------------------------------------------------------------

    def _write_settings(self, home):
        folder = os.path.join(home, ".config/glib-2.0/settings")
        os.makedirs(folder)
        with open(os.path.join(folder, "keyfile"), "w") as f:
            f.write("[org/gnome/shell]\n"
                    f"enabled-extensions=['{EXTENSION_UUID}']\n"
                    "disable-user-extensions=false\n"
                    "welcome-dialog-last-shown-version='999'\n"
                    "[org/gnome/desktop/screensaver]\nlock-enabled=true\n"
                    "[org/gnome/desktop/interface]\nenable-animations=false\n")

    def _start_system_services(self):
        os.makedirs("/run/systemd/seats", exist_ok=True)
        self.desktop.start_template("logind")
        manager = self.desktop.start_mock("org.gnome.DisplayManager", "/org/gnome/DisplayManager/Manager",
                                          "org.gnome.DisplayManager.Manager", system_bus=True)
        manager.AddProperty("org.gnome.DisplayManager.Manager", "Version", "43.0", dbus_interface=MOCK_IFACE)

    def _answers(self):
        if self.proc.poll() is not None:
            self.log.flush()
            with open(self.log.name, errors="replace") as f:
                tail = f.read()[-3000:]
            raise AssertionError(f"gnome-shell ended with {self.proc.returncode}:\n{tail}")
        try:
            return self.eval("1") == 1
        except dbus.DBusException:
            return False

    # What a test does with it ------------------------------------------------------------

    def eval(self, script):
        """Runs JavaScript in the shell (unsafe mode) and answers its result, or raises."""
        shell = self.bus.get_object(SHELL, "/org/gnome/Shell")
        ok, result = shell.Eval(script, dbus_interface=SHELL, timeout=20)
        if not ok:
            raise AssertionError(f"Eval failed: {result}")
        return json.loads(str(result)) if str(result) else None

    def lock(self):
        saver = self.bus.get_object(SCREENSHIELD, "/org/gnome/ScreenSaver")
        saver.Lock(dbus_interface=SCREENSAVER, timeout=20)
        wait_until(lambda: self.eval("Main.sessionMode.isLocked") is True, "the lock screen", timeout=20)

    def wake(self):
        """Counts as user activity: the lock screen comes back from black."""
        monitor = self.bus.get_object("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core")
        monitor.ResetIdletime(dbus_interface="org.gnome.Mutter.IdleMonitor", timeout=20)

    def unlock(self):
        self.eval("Main.screenShield.deactivate(false)")
        wait_until(lambda: self.eval("Main.sessionMode.isLocked") is False, "the lock screen to go", timeout=20)

    def screenshot(self, path):
        """The whole stage as a PNG file at `path`."""
        shot = self.bus.get_object(SHELL, "/org/gnome/Shell/Screenshot")
        ok, _ = shot.Screenshot(False, False, path, dbus_interface="org.gnome.Shell.Screenshot", timeout=30)
        if not ok:
            raise AssertionError("the shell took no screenshot")
        return path

    def extension_state(self):
        """The extension's state as the shell reports it (1 enabled, 2 disabled, ...)."""
        ext = self.bus.get_object(SHELL, "/org/gnome/Shell")
        info = ext.GetExtensionInfo(EXTENSION_UUID, dbus_interface="org.gnome.Shell.Extensions", timeout=20)
        return int(info.get("state", -1)), str(info.get("error", ""))

    def disable_extension(self):
        ext = self.bus.get_object(SHELL, "/org/gnome/Shell")
        ext.DisableExtension(EXTENSION_UUID, dbus_interface="org.gnome.Shell.Extensions", timeout=20)

    def enable_extension(self):
        ext = self.bus.get_object(SHELL, "/org/gnome/Shell")
        ext.EnableExtension(EXTENSION_UUID, dbus_interface="org.gnome.Shell.Extensions", timeout=20)
