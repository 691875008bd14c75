#!/usr/bin/python3
"""A minimal MPRIS player that owns every bus name given on the command line
from one connection, the way some players register two names.

Usage: stub_player.py [--playing] [--player-delay-ms=N] [--connection-per-name] TITLE NAME...
(ends by itself after 120 s). --player-delay-ms holds back each answer about
org.mpris.MediaPlayer2.Player by N ms, the way a busy player answers late.
--connection-per-name owns each name from a connection of its own, all
telling the same track, the way VLC registers its two names.
"""
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

ROOT = "org.mpris.MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"


class Player(dbus.service.Object):
    def __init__(self, bus, title, playing, player_delay_ms):
        super().__init__(bus, "/org/mpris/MediaPlayer2")
        self.title = title
        self.status = "Playing" if playing else "Paused"
        self.player_delay_ms = player_delay_ms

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="s",
                         out_signature="a{sv}", async_callbacks=("reply", "fail"))
    def GetAll(self, interface, reply, fail):
        properties = self.properties(interface)
        if interface == PLAYER and self.player_delay_ms > 0:
            def answer_late():
                reply(properties)
                return False
            GLib.timeout_add(self.player_delay_ms, answer_late)
        else:
            reply(properties)

    def properties(self, interface):
        if interface == ROOT:
            return {"Identity": "Stub Player", "DesktopEntry": "stub-player"}
        if interface == PLAYER:
            metadata = dbus.Dictionary({
                "xesam:title": self.title,
                "xesam:artist": dbus.Array(["First", "Second"], signature="s"),
                "mpris:trackid": dbus.ObjectPath("/stub/track/1"),
                "mpris:length": dbus.Int64(90_000_000),
            }, signature="sv")
            return {"PlaybackStatus": self.status, "Rate": 1.0, "Position": dbus.Int64(12_000_000),
                    "Metadata": metadata}
        return {}

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="ss",
                         out_signature="v")
    def Get(self, interface, name):
        return self.properties(interface)[name]


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    options = [a for a in sys.argv[1:] if a.startswith("--")]
    title, *bus_names = [a for a in sys.argv[1:] if not a.startswith("--")]
    delays = [int(o.split("=", 1)[1]) for o in options if o.startswith("--player-delay-ms=")]
    if "--connection-per-name" in options:
        address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
        buses = [dbus.bus.BusConnection(address) for _ in bus_names]
    else:
        buses = [dbus.SessionBus()] * len(bus_names)
    players = {}
    for bus in buses:
        if id(bus) not in players:
            players[id(bus)] = Player(bus, title, "--playing" in options, delays[-1] if delays else 0)
    names = [dbus.service.BusName(name, bus) for name, bus in zip(bus_names, buses)]  # noqa: F841 (kept alive)
    loop = GLib.MainLoop()
    GLib.timeout_add_seconds(120, loop.quit)
    loop.run()


if __name__ == "__main__":
    main()
