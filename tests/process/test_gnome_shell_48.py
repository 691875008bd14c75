"""The panel on GNOME Shell 48's lock screen through the extension's ES-module flavour, the shell
running from a Debian 13 chroot (made once per machine, outside the source tree) in namespaces
of its own; glimmerpane, the buses and the mock services run here."""
import os
import subprocess
import unittest

from gnome_lock_screen import GnomeLockScreenCases

HERE = os.path.dirname(os.path.abspath(__file__))
CHROOT_TOOLS = os.path.join(HERE, "..", "gnome-chroot")
CHROOT_CACHE = os.environ.get("GP_GNOME_CHROOT_CACHE", "/var/cache/glimmerpane-tests")
EXTENSION_BUILD_DIR = os.environ.get("GP_EXTENSION_BUILD_DIR", "")


class GnomeShell48(GnomeLockScreenCases, unittest.TestCase):
    extension_dir = os.path.join(EXTENSION_BUILD_DIR, "module")
    version_args = ("--no-x11",)

    @classmethod
    def setUpClass(cls):
        root = subprocess.run([os.path.join(CHROOT_TOOLS, "make-chroot.sh"), CHROOT_CACHE], check=True,
                              stdout=subprocess.PIPE, text=True, timeout=1800).stdout.strip()
        cls.prefix_for = staticmethod(lambda shared: (os.path.join(CHROOT_TOOLS, "run-in-chroot.sh"), root, shared))
        super().setUpClass()


if __name__ == "__main__":
    unittest.main()
