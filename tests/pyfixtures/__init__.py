"""Fixtures shared by the process test suites (tests/process and snapshot/tests): a private
desktop with its own buses, mock services and X server, bounded waits and process stops."""
