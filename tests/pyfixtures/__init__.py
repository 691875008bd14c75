"""Fixtures shared by the process test suites (tests/process, snapshot/tests, glimmerpane-host/tests):
a private desktop with its own buses, mock services and X server, bounded waits and process stops."""
