#!/usr/bin/python3
"""Many MPRIS players in one process, each on a bus connection of its own
(a player per connection, as the snapshot counts them), for the process tests.

Usage: player_crowd.py [--delay-ms=N] [--log=FILE] PREFIX COUNT
Player i owns PREFIX.pNNN (NNN = i, three digits) and plays a track titled
pNNN; the crowd ends by itself after 120 s. --delay-ms holds back every
properties answer by N ms, the identity as much as the now-playing info;
--log appends "NAME INTERFACE" for every properties request received.
"""
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from stub_player import Player  # noqa: E402


class CrowdPlayer(Player):
    def __init__(self, bus, name, delay_ms, log):
        super().__init__(bus, name.rsplit(".", 1)[1], True, 0)
        self.name = name
        self.delay_ms = delay_ms
        self.log = log

    @dbus.service.method("org.freedesktop.DBus.Properties", in_signature="s",
                         out_signature="a{sv}", async_callbacks=("reply", "fail"))
    def GetAll(self, interface, reply, fail):
        if self.log is not None:
            self.log.write(f"{self.name} {interface}\n")
            self.log.flush()
        properties = self.properties(interface)
        if self.delay_ms <= 0:
            reply(properties)
            return

        def answer_late():
            reply(properties)
            return False
        GLib.timeout_add(self.delay_ms, answer_late)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    options = dict(a[2:].split("=", 1) for a in sys.argv[1:] if a.startswith("--"))
    prefix, count = [a for a in sys.argv[1:] if not a.startswith("--")]
    log = open(options["log"], "a") if "log" in options else None
    address = os.environ["DBUS_SESSION_BUS_ADDRESS"]
    kept = []
    for i in range(int(count)):
        bus = dbus.bus.BusConnection(address)
        name = f"{prefix}.p{i:03d}"
        kept.append((bus, CrowdPlayer(bus, name, int(options.get("delay-ms", 0)), log),
                     dbus.service.BusName(name, bus)))
    loop = GLib.MainLoop()
    GLib.timeout_add_seconds(120, loop.quit)
    loop.run()


if __name__ == "__main__":
    main()
