"""A private desktop for the process tests: a session bus and a stand-in system bus of its own,
mock services from python3-dbusmock on them, and an X server when asked."""
import os
import shutil
import subprocess
import tempfile

import dbus
from dbusmock import MOCK_IFACE, DBusTestCase

from .processes import stop_daemon, stop_process
from .xvfb import Xvfb

BUS_VARIABLES = {"session": "DBUS_SESSION_BUS_ADDRESS", "system": "DBUS_SYSTEM_BUS_ADDRESS"}
DESKTOP_VARIABLES = (*BUS_VARIABLES.values(), "DISPLAY", "WAYLAND_DISPLAY")
SCREENSAVER = "org.freedesktop.ScreenSaver"
SCREENSAVER_PATH = "/org/freedesktop/ScreenSaver"
# What a program started on the desktop may live at most, whatever happens to the test.
LIFETIME_S = 300

# No service directory: nothing is started on demand, so only what a test starts is on the bus
# (the machine's service files would start, e.g., playerctld or dconf on it).
BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>{kind}</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def no_desktop_env(**extra):
    """This process's environment without any bus or display, plus `extra` (None removes a key).
    The addresses left point nowhere: GLib must not launch a session bus of its own, and no
    program under test may reach the machine's system bus."""
    env = {k: v for k, v in os.environ.items() if k not in DESKTOP_VARIABLES}
    env["DBUS_SESSION_BUS_ADDRESS"] = "disabled:"
    env["DBUS_SYSTEM_BUS_ADDRESS"] = "unix:path=/nonexistent/system_bus_socket"
    for k, v in extra.items():
        if v is None:
            env.pop(k, None)
        else:
            env[k] = v
    return env


class Desktop:
    """A session bus and a "system" bus of its own (a dbus-daemon each), an X server when
    `display` is true (its screen `screen` pixels wide and high when given), and the mock services a
    test starts on them. `env` is the environment of a program on this desktop (callers may add to
    it), `dir` a folder of its own; `session_pid` and `system_pid` are the bus daemons (a test may
    freeze one), `xvfb` the X server or None.

    One at a time: while it lives, its buses are also this process's (os.environ), which is where
    dbusmock's DBusTestCase helpers look for them. stop() ends everything it started, last first,
    whatever fails; `with Desktop() as desktop:` stops it too."""

    _live = None

    def __init__(self, display=False, screen=None):
        if Desktop._live is not None:
            raise RuntimeError("another Desktop is still running in this process")
        Desktop._live = self
        saved = {name: os.environ.get(name) for name in BUS_VARIABLES.values()}
        self._stops = [lambda: self._forget(saved)]
        try:
            self.dir = tempfile.mkdtemp(prefix="gp-desktop-")
            self._stops.append(lambda: shutil.rmtree(self.dir, ignore_errors=True))
            session, self.session_pid = self._start_bus("session")
            system, self.system_pid = self._start_bus("system")
            self.xvfb = self._start_xvfb(screen) if display else None
            self.display = self.xvfb.display if display else None
            self.env = no_desktop_env(DBUS_SESSION_BUS_ADDRESS=session, DBUS_SYSTEM_BUS_ADDRESS=system,
                                      DISPLAY=self.display)
            self.session_bus = self._connect(session)
            self.system_bus = self._connect(system)
        except BaseException:
            self.stop()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def add_cleanup(self, stop):
        """Calls `stop` when the desktop stops, before what was started earlier ends."""
        self._stops.append(stop)

    def stop(self):
        """Ends everything started here, last first; raises the first failure once all have run."""
        failure = None
        while self._stops:
            try:
                self._stops.pop()()
            except Exception as e:  # the rest must still end
                failure = failure or e
        if failure:
            raise failure

    def start(self, argv, lifetime_s=LIFETIME_S, **popen_options):
        """Starts a program on this desktop under a time limit of its own (`timeout`), so that it
        ends even if the test never stops it; it is stopped with the desktop. Answers the Popen of
        the `timeout` process."""
        proc = subprocess.Popen(["timeout", str(lifetime_s), *argv], env=self.env, **popen_options)
        self.add_cleanup(lambda: stop_process(proc))
        return proc

    # Mock services ---------------------------------------------------------------------------

    def start_mock(self, name, path, interface, system_bus=False):
        """A dbusmock object that owns `name`; answers a proxy to call its org.freedesktop.DBus.Mock
        interface on (AddMethod, EmitSignal, ...)."""
        proc = DBusTestCase.spawn_server(name, path, interface, system_bus, stdout=subprocess.DEVNULL)
        self.add_cleanup(lambda: stop_process(proc))
        return self._bus(system_bus).get_object(name, path)

    def start_template(self, template, parameters=None):
        """A dbusmock template (e.g. "logind") on the bus it names; answers its main object."""
        proc, main_object = DBusTestCase.spawn_server_template(template, parameters, stdout=subprocess.DEVNULL)
        self.add_cleanup(lambda: stop_process(proc))
        return main_object

    def start_logind(self):
        """logind's manager, owning org.freedesktop.login1 on the system bus."""
        return self.start_template("logind")

    def start_screensaver(self, active):
        """A screensaver on the session bus whose GetActive answers `active`."""
        saver = self.start_mock(SCREENSAVER, SCREENSAVER_PATH, SCREENSAVER)
        saver.AddMethod(SCREENSAVER, "GetActive", "", "b", f"ret = {bool(active)}", dbus_interface=MOCK_IFACE)
        return saver

    # Buses -----------------------------------------------------------------------------------

    def match_rules(self, system_bus=False):
        """Every signal subscription on a bus, as the daemon itself reports them."""
        daemon = self._bus(system_bus).get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
        rules = daemon.GetAllMatchRules(dbus_interface="org.freedesktop.DBus.Debug.Stats", timeout=5)
        return [str(rule) for client_rules in rules.values() for rule in client_rules]

    def _bus(self, system_bus):
        return self.system_bus if system_bus else self.session_bus

    def _start_bus(self, kind):
        config = os.path.join(self.dir, f"{kind}.conf")
        with open(config, "w") as f:
            f.write(BUS_CONFIG.format(kind=kind))
        address, pid = subprocess.run(
            ["dbus-daemon", f"--config-file={config}", "--fork", "--print-address=1", "--print-pid=1"],
            capture_output=True, text=True, timeout=10, check=True).stdout.split()
        self.add_cleanup(lambda: stop_daemon(int(pid)))
        os.environ[BUS_VARIABLES[kind]] = address
        return address, int(pid)

    def _connect(self, address):
        bus = dbus.bus.BusConnection(address)
        self.add_cleanup(bus.close)
        return bus

    def _start_xvfb(self, screen):
        xvfb = Xvfb(screen) if screen else Xvfb()
        self.add_cleanup(xvfb.stop)
        return xvfb

    @staticmethod
    def _forget(saved):
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        Desktop._live = None
