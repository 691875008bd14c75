"""The one way the process tests wait: poll a condition, never past a deadline."""
import time


def wait_until(predicate, what, timeout=5.0, step=0.05):
    """Polls `predicate` until it answers something true, and returns that answer. At the deadline
    the test fails naming `what`, so that no caller can go on as if it had come."""
    deadline = time.monotonic() + timeout
    while True:
        answer = predicate()
        if answer:
            return answer
        if time.monotonic() >= deadline:
            raise AssertionError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(step)
