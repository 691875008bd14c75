"""The shared private desktop for the host's end-to-end tests (buses, and optionally an X server
with a mock screensaver), with a real mpv with mpv-mpris playing a sox-made tagged file
with an LRC and a cover beside it, and the installed glimmerpane-host.

Every wait is bounded; stop() ends everything started here, in reverse order."""
import base64
import json
import os
import re
import select
import struct
import subprocess
import time
import zlib

import dbus

from pyfixtures.desktop import Desktop
from pyfixtures.processes import stop_process
from pyfixtures.waiting import wait_until

INSTALL_DIR = os.environ.get("GP_INSTALL_DIR", "")
MPV_SCRIPT = "/usr/lib/mpv-mpris/mpris.so"
MPRIS_PATH = "/org/mpris/MediaPlayer2"
PLAYER = "org.mpris.MediaPlayer2.Player"
TITLE, ARTIST = "Glass Harbour", "The Test Tones"
# mpv takes its time to start and to answer on a busy machine.
WAIT_S = 15


def binary(name):
    path = os.path.join(INSTALL_DIR, "bin", name)
    if not os.access(path, os.X_OK):
        raise RuntimeError(f"{path} is not an installed executable; set GP_INSTALL_DIR")
    return path


def children_of(pid):
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            return [int(p) for p in f.read().split()]
    except FileNotFoundError:
        return []


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except FileNotFoundError:
        return None


# The lyrics: line k starts at 1 s + 2 s × k and has four words. Even lines give each word's
# time (0.4 s apart); odd lines are plain, so their words share the 2 s until the next line.
LINE_COUNT = 150
WORDS = ["amber", "tide", "under", "glass", "silver", "rain", "over", "stone"]


def line_words(k):
    return [f"{WORDS[(k + i) % len(WORDS)]}{k}" for i in range(4)]


def lrc_text():
    def stamp(ms):
        return f"{ms // 60000:02d}:{ms // 1000 % 60:02d}.{ms % 1000 // 10:02d}"
    rows = [f"[ti:{TITLE}]", f"[ar:{ARTIST}]"]
    for k in range(LINE_COUNT):
        start = 1000 + 2000 * k
        words = line_words(k)
        if k % 2 == 0:
            rows.append(f"[{stamp(start)}]" + " ".join(f"<{stamp(start + 400 * i)}>{w}" for i, w in enumerate(words)))
        else:
            rows.append(f"[{stamp(start)}]" + " ".join(words))
    return "\r\n".join(rows) + "\r\n"


def timeline():
    """Every (start ms, line text, active words) the overlay goes through, in order."""
    steps = []
    for k in range(LINE_COUNT):
        start = 1000 + 2000 * k
        gap = 400 if k % 2 == 0 else 500
        words = line_words(k)
        for i in range(len(words)):
            steps.append((start + gap * i, " ".join(words), i + 1))
    return steps


def step_at(position_ms):
    """The index into timeline() of what shows at a position (-1 before the first line)."""
    index = -1
    for i, (start, _, _) in enumerate(timeline()):
        if start <= position_ms:
            index = i
    return index


def cover_png():
    """A small valid PNG, so glimmerpane can draw it."""
    size = 8
    rows = b"".join(b"\x00" + bytes((200, 80, 40)) * size for _ in range(size))
    chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data
                                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class HostDesktop(Desktop):
    """The shared desktop with a playing mpv, lyrics and cover beside its file, and with `display`
    an X server and a screensaver that answers unlocked. HOME and XDG_CONFIG_HOME point into the
    desktop's own folder."""

    def __init__(self, display=False):
        super().__init__(display=display)
        try:
            self.home = os.path.join(self.dir, "home")
            self.config_dir = os.path.join(self.dir, "config")
            os.makedirs(self.home)
            self.env.update(HOME=self.home, XDG_CONFIG_HOME=self.config_dir)
            if display:
                self.start_screensaver(False)
            self._start_mpv()
        except BaseException:
            self.stop()
            raise

    @property
    def config_path(self):
        return os.path.join(self.config_dir, "glimmerpane", "config.json")

    # Set-up ----------------------------------------------------------------------------------

    def _start_mpv(self):
        music = os.path.join(self.dir, "music")
        os.makedirs(music)
        self.media = os.path.join(music, "glass harbour.ogg")
        subprocess.run(["sox", "-n", "-r", "8000", "-c", "1", "--add-comment", f"TITLE={TITLE}",
                        "--add-comment", f"ARTIST={ARTIST}", self.media, "synth", "300", "sine", "440"],
                       check=True, timeout=60)
        with open(os.path.join(music, "glass harbour.lrc"), "w") as f:
            f.write(lrc_text())
        self.cover = cover_png()
        with open(os.path.join(music, "cover.png"), "wb") as f:
            f.write(self.cover)
        self.start(["mpv", "--no-config", "--ao=null", "--vo=null", f"--script={MPV_SCRIPT}", self.media],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.mpv = wait_until(self._mpv_name, "mpv's bus name", timeout=WAIT_S)
        wait_until(lambda: self._title() == TITLE, "mpv playing the tagged file", timeout=WAIT_S)

    def _mpv_name(self):
        names = self.session_bus.list_names()
        return next((str(n) for n in names if n.startswith("org.mpris.MediaPlayer2.mpv")), None)

    def _title(self):
        metadata = self._player_property("Metadata")
        return str(metadata.get("xesam:title", ""))

    def _player_property(self, name):
        player = self.session_bus.get_object(self.mpv, MPRIS_PATH)
        return player.Get(PLAYER, name, dbus_interface="org.freedesktop.DBus.Properties", timeout=2)

    # The player ------------------------------------------------------------------------------

    def position_ms(self):
        return int(self._player_property("Position")) / 1000

    def follow(self, host, seconds):
        """The state lines `host` writes for `seconds`, each with mpv's position when it arrived."""
        seen = []
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            got = host.read_line(left)
            if got:
                arrived, state = got
                seen.append((self.position_ms() - (time.monotonic() - arrived) * 1000, state))
        return seen

    def player(self, method, *args):
        player = self.session_bus.get_object(self.mpv, MPRIS_PATH)
        getattr(player, method)(*args, dbus_interface=PLAYER, timeout=2)

    def seek_to(self, seconds):
        track = self._player_property("Metadata")["mpris:trackid"]
        self.player("SetPosition", track, dbus.Int64(int(seconds * 1e6)))

    # The host --------------------------------------------------------------------------------

    def start_host(self, *args):
        return Host([binary("glimmerpane-host"), *args], self.env)

    def run_host(self, *args, timeout=10):
        return subprocess.run([binary("glimmerpane-host"), *args], env=self.env, capture_output=True, text=True,
                              timeout=timeout)

    # The screen ------------------------------------------------------------------------------

    def lock(self, locked):
        """The screensaver's signal; glimmerpane takes it from any sender."""
        r = subprocess.run(["gdbus", "emit", "--session", "--object-path", "/org/freedesktop/ScreenSaver",
                            "--signal", "org.freedesktop.ScreenSaver.ActiveChanged", "true" if locked else "false"],
                           env=self.env, capture_output=True, text=True, timeout=5)
        assert r.returncode == 0, r.stderr

    def xdotool(self, *args):
        r = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=10)
        assert r.returncode == 0, r.stderr
        return r.stdout

    def overlay_window(self):
        r = subprocess.run(["xwininfo", "-root", "-children"], env=self.env, capture_output=True, text=True,
                           timeout=5)
        m = re.search(r"^\s+(0x[0-9a-f]+) \"glimmerpane\"", r.stdout, re.M)
        return int(m.group(1), 16) if m else None

    def window_info(self, window):
        out = subprocess.run(["xwininfo", "-id", str(window)], env=self.env, capture_output=True, text=True,
                             timeout=5).stdout
        field = lambda name: re.search(rf"{name}:\s+(\S+)", out).group(1)
        return {"x": int(field("Absolute upper-left X")), "y": int(field("Absolute upper-left Y")),
                "width": int(field("Width")), "height": int(field("Height")),
                "viewable": field("Map State") == "IsViewable"}

    def showing_window(self):
        """The overlay window if it is on screen, else None."""
        window = self.overlay_window()
        return window if window and self.window_info(window)["viewable"] else None

    def shown_window(self, what, timeout=10.0):
        """The overlay window once it is on screen; the test fails naming `what` if it is not."""
        return wait_until(self.showing_window, what, timeout)

    def wait_hidden(self, what, timeout=10.0):
        wait_until(lambda: not self.showing_window(), what, timeout)


class Host:
    """glimmerpane-host with stdout and stderr as pipes; stdout lines are read with a deadline."""

    def __init__(self, argv, env):
        self.proc = subprocess.Popen(argv, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.buffer = b""

    def read_line(self, timeout):
        """(arrival time, the next stdout line as JSON), or None when nothing came in time."""
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                return None
            chunk = os.read(self.proc.stdout.fileno(), 1 << 20)
            if not chunk:
                return None
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        return time.monotonic(), json.loads(line)

    def lines_for(self, seconds):
        """Every line that arrives within `seconds`."""
        lines = []
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            got = self.read_line(left)
            if got:
                lines.append(got)
        return lines

    def overlay_pid(self):
        """The pid of the glimmerpane child, or None."""
        return next((p for p in children_of(self.proc.pid) if process_name(p) == "glimmerpane"), None)

    def stderr_text(self):
        """What the host wrote to stderr, once it has ended."""
        return self.proc.stderr.read().decode()

    def report(self):
        """For a failure message: whether the host still runs, and what it has written to stderr."""
        fd = self.proc.stderr.fileno()
        os.set_blocking(fd, False)
        try:
            said = os.read(fd, 1 << 16).decode(errors="replace")
        except BlockingIOError:
            said = ""
        finally:
            os.set_blocking(fd, True)
        status = self.proc.poll()
        return f"host {'running' if status is None else f'ended with {status}'}, stderr {said!r}"

    def stop(self):
        stop_process(self.proc)
        for stream in (self.proc.stdout, self.proc.stderr):
            stream.close()


def artwork_of(desktop):
    return base64.b64encode(desktop.cover).decode()
