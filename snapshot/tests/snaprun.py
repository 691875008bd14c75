"""Running libtunewhisk.so in a host process, for the process tests.

A layout is a fresh directory holding libtunewhisk.so and a service library
under the production name next to it, as an installation has them.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass

# Set by the build (snapshot/tests/CMakeLists.txt): the folder that holds the built libraries, and
# in a sanitized build the sanitizer runtime, which a library preloaded into /bin/true needs first.
LIB_DIR = os.environ.get("TW_LIB_DIR", "")
SANITIZER_RUNTIME = os.environ.get("TW_SANITIZER_RUNTIME", "")

SERVICE_NAME = "libtunewhisk-nowplaying.so"
# Every host process is stopped after this long, whatever happens.
HOST_LIMIT_S = 10


@dataclass
class Outcome:
    stdout: bytes
    status: int
    elapsed: float

    def records(self):
        return json.loads(self.stdout.decode("utf-8"))


def built_library(name="libtunewhisk.so"):
    """The path of a library in the build's library folder."""
    path = os.path.join(LIB_DIR, name)
    if not os.path.isfile(path):
        raise RuntimeError(f"{path} is not a built library; set TW_LIB_DIR")
    return path


class Layout:
    """A directory with libtunewhisk.so and `service` as the service library."""

    def __init__(self, service):
        self.dir = tempfile.mkdtemp(prefix="tunewhisk-")
        self.library = os.path.join(self.dir, "libtunewhisk.so")
        shutil.copy(built_library(), self.library)
        if service is not None:
            shutil.copy(built_library(service), os.path.join(self.dir, SERVICE_NAME))

    def script(self, script):
        with open(os.path.join(self.dir, "tunewhisk-fake.json"), "w") as f:
            json.dump(script, f)

    def remove(self):
        shutil.rmtree(self.dir, ignore_errors=True)


class Host:
    """How the library is loaded: "preload" (LD_PRELOAD into /bin/true, after
    the sanitizer runtime when there is one), "ctypes" (Python's ctypes.CDLL)
    or the path of a host program that dlopens it."""

    def __init__(self, kind, sanitizer_runtime=SANITIZER_RUNTIME):
        self.kind = kind
        self.sanitizer_runtime = sanitizer_runtime

    def command(self, library, env):
        if self.kind == "preload":
            env["LD_PRELOAD"] = ":".join(p for p in (self.sanitizer_runtime, library) if p)
            return ["/bin/true"]
        if self.kind == "ctypes":
            return [sys.executable, "-c", "import ctypes, sys; ctypes.CDLL(sys.argv[1])", library]
        return [self.kind, library]

    def run(self, library, env=None):
        env = dict(os.environ if env is None else env)
        command = self.command(library, env)
        start = time.monotonic()
        done = subprocess.run(command, env=env, stdout=subprocess.PIPE, timeout=HOST_LIMIT_S)
        return Outcome(done.stdout, done.returncode, time.monotonic() - start)
