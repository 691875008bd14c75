"""Real media players on a private desktop, for the snapshot's process tests: mpv with its MPRIS
script playing a tagged file made with sox, and a stub player for what mpv cannot show.

Every player runs under a time limit of its own and is stopped with the desktop."""
import os
import signal
import subprocess
import sys
import unittest

from pyfixtures.desktop import Desktop
from pyfixtures.waiting import wait_until

MPRIS_PREFIX = "org.mpris.MediaPlayer2."
MPV_SCRIPT = "/usr/lib/mpv-mpris/mpris.so"
STUB_PLAYER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stub_player.py")
CROWD = os.path.join(os.path.dirname(os.path.abspath(__file__)), "player_crowd.py")
# Players take their time to start and to answer on a busy machine.
WAIT_S = 15
PLAYER_LIFETIME_S = "180"


def tagged_file(directory, title, artist, album, seconds=300):
    path = os.path.join(directory, f"{title.replace(' ', '_')}.ogg")
    subprocess.run(["sox", "-n", "-r", "8000", "-c", "1",
                    "--add-comment", f"TITLE={title}", "--add-comment", f"ARTIST={artist}",
                    "--add-comment", f"ALBUM={album}", path, "synth", str(seconds), "sine", "440"],
                   check=True, timeout=60)
    return path


class PlayerDesktop(Desktop):
    """A desktop without a display; `players` holds the pid of every player started on it."""

    def __init__(self):
        super().__init__()
        self.players = []

    def start_player(self, command):
        """Starts a player process (`command`) under a time limit; returns its pid."""
        process = self.start(command, PLAYER_LIFETIME_S, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pid = wait_until(lambda: _child_pid(process.pid), f"{command[0]} to start", timeout=WAIT_S)
        # The player first (frozen ones too), then its time limit with the desktop.
        self.add_cleanup(lambda: self.stop_player(pid))
        self.players.append(pid)
        return pid

    @staticmethod
    def stop_player(pid):
        """Ends a player, frozen or not (its time limit then ends too)."""
        for sig in (signal.SIGCONT, signal.SIGKILL):
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                return

    def names_of(self, pid):
        daemon = self.session_bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
        names = daemon.ListNames(dbus_interface="org.freedesktop.DBus", timeout=2)
        return sorted(str(n) for n in names if n.startswith(MPRIS_PREFIX) and
                      daemon.GetConnectionUnixProcessID(
                          n, dbus_interface="org.freedesktop.DBus", timeout=2) == pid)

    def title_of(self, name):
        player = self.session_bus.get_object(name, "/org/mpris/MediaPlayer2")
        metadata = player.Get("org.mpris.MediaPlayer2.Player", "Metadata",
                              dbus_interface="org.freedesktop.DBus.Properties", timeout=2)
        return str(metadata.get("xesam:title", ""))

    def start_mpv(self, title, artist, album):
        """Starts mpv playing a tagged file; returns (pid, bus name) once
        the player reports the file's title (not its file name)."""
        media = tagged_file(self.dir, title, artist, album)
        mpv_pid = self.start_player(["mpv", "--no-config", "--ao=null", "--vo=null",
                               f"--script={MPV_SCRIPT}", media])
        [name] = wait_until(lambda: self.names_of(mpv_pid), "mpv's bus name", timeout=WAIT_S)
        wait_until(lambda: self.title_of(name) == title, "mpv's title", timeout=WAIT_S)
        return mpv_pid, name

    def start_stub(self, title, names, playing=False, player_delay_ms=0, connection_per_name=False):
        options = (["--playing"] if playing else []) + [f"--player-delay-ms={player_delay_ms}"] + \
            (["--connection-per-name"] if connection_per_name else [])
        stub_pid = self.start_player([sys.executable, STUB_PLAYER] + options + [title] + names)
        wait_until(lambda: len(self.names_of(stub_pid)) == len(names), "the stub's names",
                   timeout=WAIT_S)
        return stub_pid

    def playerctl(self, *arguments):
        done = subprocess.run(["playerctl"] + list(arguments), env=self.env, text=True,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
        return done.stdout.strip()


def start_crowd(desktop, prefix, count, *options):
    """Starts `count` players in one process (see player_crowd.py); returns
    their bus names, sorted."""
    pid = desktop.start_player([sys.executable, CROWD] + list(options) +
                               [MPRIS_PREFIX + prefix, str(count)])
    # Hundreds of connections take a while on a busy machine.
    return wait_until(lambda: len(names := desktop.names_of(pid)) == count and names,
                      f"{count} players of {prefix}", timeout=4 * WAIT_S)


def _child_pid(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            children = f.read().split()
    except FileNotFoundError:
        return None
    return int(children[0]) if children else None


class DesktopCase(unittest.TestCase):
    """A private desktop shared by the class's tests, with the players that start_players
    starts; closed, players and all, after the last test."""

    @classmethod
    def start_players(cls, desktop):
        raise NotImplementedError

    @classmethod
    def setUpClass(cls):
        cls.desktop = PlayerDesktop()
        try:
            cls.start_players(cls.desktop)
        except BaseException:
            cls.desktop.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.desktop.stop()
