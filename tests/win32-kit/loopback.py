"""A loopback HTTP server for the Windows tests: serves a folder (the demo
site), fills in {{host}} in its text files, and records every request."""

import http.server
import pathlib
import threading

TEXT_SUFFIXES = {".txt", ".html"}


class Request:
    def __init__(self, request_line, path, headers):
        self.request_line = request_line  # "GET /kelpwing/en.txt HTTP/1.0"
        self.path = path  # without the query
        self.headers = headers  # name (lower case) -> value

    def __repr__(self):
        return self.request_line


class LoopbackServer:
    def __init__(self, root):
        self.root = pathlib.Path(root)
        self.requests = []
        self.overrides = {}  # path -> (status, bytes)
        self._lock = threading.Lock()
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                path = self.path.split("?", 1)[0]
                with server._lock:
                    server.requests.append(
                        Request(self.requestline, path, {k.lower(): v for k, v in self.headers.items()}))
                status, body = server._answer(path, self.headers.get("Host", ""))
                self.send_response(status)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(body)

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

    def _answer(self, path, host):
        if path in self.overrides:
            return self.overrides[path]
        file = (self.root / path.lstrip("/")).resolve()
        if self.root.resolve() not in file.parents or not file.is_file():
            return 404, b"not found"
        body = file.read_bytes()
        if file.suffix in TEXT_SUFFIXES:
            body = body.replace(b"{{host}}", (host or self.host).encode("ascii"))
        return 200, body

    def requests_for(self, path):
        with self._lock:
            return [r for r in self.requests if r.path == path]

    def close(self):
        self._server.shutdown()
        self._server.server_close()
