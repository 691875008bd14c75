"""Ending what a test started, with a bounded wait at every step."""
import os
import signal
import subprocess
import time


def stop_process(proc):
    """Asks a child to end, then ends it, waiting a bounded time for each."""
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait(timeout=5)


def stop_daemon(pid, timeout=5.0):
    """Ends a process that is not our child (a daemon that forked itself away): it is over once it
    is gone or a zombie, whenever init gets round to reaping it."""
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.kill(pid, sig)
        except ProcessLookupError:
            return
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if _ended(pid):
                return
            time.sleep(0.01)


def _ended(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            # The state follows the command name, which is in parentheses and may hold spaces.
            return f.read().rpartition(")")[2].split()[0] == "Z"
    except FileNotFoundError:
        return True


def cpu_seconds(pid):
    """User plus system CPU a process has used so far, in seconds (from /proc/PID/stat)."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
