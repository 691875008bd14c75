#!/usr/bin/python3
"""A minimal MPRIS player that owns every bus name given on the command line
from one connection, the way some players register two names.

Usage: stub_player.py TITLE NAME... (ends by itself after 120 s)
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"


class Player(dbus.service.Object):
    def __init__(self, bus, title):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.title = title

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="s",
                         out_signature="a{sv}")
    def GetAll(self, interface):
        if interface == ROOT:
            return {"Identity": "Stub Player", "DesktopEntry": "stub-player"}
        if interface == PLAYER:
            metadata = dbus.Dictionary({
                "xesam:title": self.title,
                "xesam:artist": dbus.Array(["First", "Second"], signature="s"),
                "mpris:trackid": dbus.ObjectPath("/stub/track/1"),
                "mpris:length": dbus.Int64(90_000_000),
            }, signature="sv")
            return {"PlaybackStatus": "Paused", "Rate": 1.0, "Position": dbus.Int64(12_000_000),
                    "Metadata": metadata}
        return {}

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss",
                         out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    player = Player(bus, sys.argv[1])  # noqa: F841 (kept alive by the loop)
    names = [dbus.service.BusName(name, bus) for name in sys.argv[2:]]  # noqa: F841
    loop = GLib.MainLoop()
    GLib.timeout_add_seconds(120, loop.quit)
    loop.run()


if __name__ == "__main__":
    main()
