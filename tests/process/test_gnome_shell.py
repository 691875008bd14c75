"""The panel on GNOME Shell 43's lock screen through the extension (the imports flavour), on the
GNOME Shell of this machine."""
import os
import unittest

import harness
from gnome_lock_screen import GnomeLockScreenCases
from pyfixtures.gnome_shell import EXTENSION_UUID


class GnomeShellHere(GnomeLockScreenCases, unittest.TestCase):
    extension_dir = os.path.join(harness.INSTALL_DIR, "share/gnome-shell/extensions", EXTENSION_UUID)


if __name__ == "__main__":
    unittest.main()
