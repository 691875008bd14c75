"""The snapshot's exit status tells whether its output arrived: standard
output full, closed, or a pipe nobody reads gives status 1, never 0.
"""
import os
import subprocess
import unittest

from pyfixtures.desktop import no_desktop_env
from snaprun import HOST_LIMIT_S, Host, Layout

SCRIPT = {"clients": [{"bundleIdentifier": "a", "script": {
    "info": {"kMRMediaRemoteNowPlayingInfoTitle": "A" * 5000}}}]}


def close_stdout():
    os.close(1)


class Delivery(unittest.TestCase):
    def setUp(self):
        self.layout = Layout("libtunewhisk-fake.so")
        self.addCleanup(self.layout.remove)
        self.layout.script(SCRIPT)

    def status_with(self, stdout, preexec_fn=None):
        env = no_desktop_env()  # the scripted service needs no bus, and must not reach the machine's
        command = Host("preload").command(self.layout.library, env)
        done = subprocess.run(command, env=env, stdout=stdout, preexec_fn=preexec_fn,
                              timeout=HOST_LIMIT_S)
        return done.returncode

    def test_the_record_is_written_to_a_pipe_that_is_read(self):
        read_end, write_end = os.pipe()
        with os.fdopen(read_end, "rb") as reader:
            status = self.status_with(write_end)
            os.close(write_end)
            self.assertEqual(status, 0)
            self.assertIn(b'"bundleIdentifier":"a"', reader.read())

    def test_a_full_device_fails(self):
        with open("/dev/full", "wb") as full:
            self.assertEqual(self.status_with(full), 1)

    def test_a_pipe_nobody_reads_fails_without_a_signal(self):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            self.assertEqual(self.status_with(write_end), 1)
        finally:
            os.close(write_end)

    def test_a_closed_stdout_fails(self):
        self.assertEqual(self.status_with(None, preexec_fn=close_stdout), 1)

