"""A small stand-in for a lyrics server with LRCLIB's API, run in a thread of the test: each
request is answered by the test's `respond(path, params)`, and every request is recorded."""
import json
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# Answers of `respond` besides (status, body): the connection is held open without a word
# (until the server stops, at most HANG_S), or the body is sent without a length.
HANG = "hang"
HANG_S = 60


def unsized(body):
    """An answer whose end is only the closed connection: no Content-Length to judge it by."""
    return ("unsized", body)


def record(duration, synced=None, plain=None, instrumental=False, title="", artist=""):
    """One lyrics record as the server gives it."""
    return {"id": 1, "trackName": title, "artistName": artist, "albumName": "", "duration": duration,
            "instrumental": instrumental, "plainLyrics": plain, "syncedLyrics": synced}


class FakeLrclib:
    def __init__(self, respond):
        self.respond = respond
        self.requests = []  # {"path", "params", "headers", "at"} in order of arrival
        self.released = threading.Event()
        fake = self

        class Handler(BaseHTTPRequestHandler):
            def do_GET(self):
                url = urllib.parse.urlsplit(self.path)
                params = urllib.parse.parse_qs(url.query, keep_blank_values=True)
                fake.requests.append({"path": url.path, "params": {k: v[0] for k, v in params.items()},
                                      "headers": dict(self.headers),
                                      "at": time.monotonic()})
                answer = fake.respond(url.path, params)
                if answer == HANG:
                    fake.released.wait(HANG_S)
                    return
                try:
                    if answer[0] == "unsized":
                        self.send_response(200)
                        self.send_header("Content-Type", "application/json")
                        self.end_headers()
                    else:
                        status, body = answer
                        body = body if isinstance(body, bytes) else json.dumps(body).encode()
                        answer = (status, body)
                        self.send_response(status)
                        self.send_header("Content-Type", "application/json")
                        self.send_header("Content-Length", str(len(body)))
                        self.end_headers()
                    self.wfile.write(answer[1])
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the client stopped reading, as it may

            def log_message(self, *args):
                pass

        self.server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.server.daemon_threads = True
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def paths(self):
        return [r["path"] for r in self.requests]

    def stop(self):
        """Stops answering and closes the port; held requests are let go."""
        self.released.set()
        self.server.shutdown()
        self.server.server_close()
        self.thread.join(5)
