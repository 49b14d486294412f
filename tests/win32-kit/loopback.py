"""A loopback HTTP server for the Windows tests: serves a folder (the demo
site), fills in {{host}} in its text files, and records every request. A
path may be given an answer of its own instead: a plain body, a redirect, a
stall before the headers or in the middle of the body, a trickle, a
connection closed mid-body, or a length announced far beyond what is sent."""

import http.server
import pathlib
import threading

TEXT_SUFFIXES = {".txt", ".html"}
# A stall lasts this long at most, or until the server closes.
LONG_HOLD = 600.0


class Request:
    def __init__(self, request_line, path, headers):
        self.request_line = request_line  # "GET /kelpwing/en.txt HTTP/1.0"
        self.path = path  # without the query
        self.headers = headers  # name (lower case) -> value

    def __repr__(self):
        return self.request_line


class Answer:
    """How the server answers a path: the status line and headers (none at
    all when `silent`, which holds the connection open for `hold` seconds
    and then closes it), `body` at once, then after `hold` seconds `rest`.
    Content-Length is `length`, by default what body and rest hold; the
    connection closes after the last byte, short of `length` or not."""

    def __init__(self, body=b"", status=200, headers=(), length=None, hold=0.0, rest=b"", silent=False, every=0.0):
        self.body, self.status, self.headers = body, status, list(headers)
        self.length = len(body) + len(rest) if length is None else length
        self.hold, self.rest, self.silent = hold, rest, silent
        self.every = every  # when set, `body` goes a byte at a time, this many seconds apart


class LoopbackServer:
    def __init__(self, root):
        self.root = pathlib.Path(root)
        self.requests = []
        self.answers = {}  # path -> Answer
        self._lock = threading.Lock()
        # Set when the server closes: every stalled answer gives up then.
        self._closing = threading.Event()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                path = self.path.split("?", 1)[0]
                with server._lock:
                    server.requests.append(
                        Request(self.requestline, path, {k.lower(): v for k, v in self.headers.items()}))
                answer = server._answer(path, self.headers.get("Host", ""))
                try:
                    self._send(answer)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the program gave up on the answer: a cap, a time-out

            def _send(self, answer):
                if answer.silent:
                    server._closing.wait(answer.hold)
                    return
                self.send_response(answer.status)
                self.send_header("Content-Length", str(answer.length))
                for name, value in answer.headers:
                    self.send_header(name, value)
                self.send_header("Connection", "close")
                self.end_headers()
                if answer.every:
                    for at in range(len(answer.body)):
                        if server._closing.wait(answer.every):
                            return
                        self.wfile.write(answer.body[at:at + 1])
                        self.wfile.flush()
                    return
                self.wfile.write(answer.body)
                self.wfile.flush()
                if answer.hold and not server._closing.wait(answer.hold):
                    self.wfile.write(answer.rest)

            def log_message(self, *args):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._server.daemon_threads = True
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    @property
    def host(self):
        return "127.0.0.1:%d" % self._server.server_address[1]

    def url(self, path):
        return "http://%s%s" % (self.host, path)

    # What a path answers instead of the folder's file.
    def serve(self, path, body, status=200, headers=()):
        self.answers[path] = Answer(body, status, headers)

    def redirect(self, path, location, status=302):
        self.answers[path] = Answer(b"", status, [("Location", location)])

    def stall(self, path, prefix, rest, hold=LONG_HOLD):
        """Sends the headers and `prefix`, and `rest` only after `hold`."""
        self.answers[path] = Answer(prefix, hold=hold, rest=rest)

    def trickle(self, path, body, every):
        """Sends the headers, then `body` a byte every `every` seconds."""
        self.answers[path] = Answer(body, every=every)

    def stall_before_headers(self, path, hold=LONG_HOLD):
        self.answers[path] = Answer(silent=True, hold=hold)

    def cut(self, path, body, announced):
        """Announces `announced` bytes, sends `body` and closes."""
        self.answers[path] = Answer(body, length=announced)

    def _answer(self, path, host):
        if path in self.answers:
            return self.answers[path]
        file = (self.root / path.lstrip("/")).resolve()
        if self.root.resolve() not in file.parents or not file.is_file():
            return Answer(b"not found", 404)
        body = file.read_bytes()
        if file.suffix in TEXT_SUFFIXES:
            body = body.replace(b"{{host}}", (host or self.host).encode("ascii"))
        return Answer(body)

    def requests_for(self, path):
        with self._lock:
            return [r for r in self.requests if r.path == path]

    def close(self):
        self._closing.set()
        self._server.shutdown()
        self._server.server_close()
