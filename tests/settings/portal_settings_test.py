#!/usr/bin/env python3
"""Runs portal-settings on fixture documents and checks output and exit codes.

usage: portal_settings_test.py PORTAL_SETTINGS DEMO_SITE_DIR [RUNNER]

RUNNER runs the tool (wine, for portal-settings.exe).
"""
import contextlib
import http.server
import json
import os
import ssl
import subprocess
import sys
import tempfile
import threading

TOOL, SITE = sys.argv[1], sys.argv[2]
RUN = sys.argv[3:4] + [TOOL]
# A proxy of the caller's shell must not catch the loopback download. The
# limits are lowered so that the stalled and the oversized answers end soon.
BODY_CAP = 4096
ENVIRONMENT = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
ENVIRONMENT.update({"LANQUE_STALL_TIMEOUT": "1", "LANQUE_BODY_CAP": str(BODY_CAP)})

KEYS = ["标题3网址", "广告网址", "公告网址", "标题公告", "任务大厅", "发布任务", "接手任务", "购买碎银",
        "单号工具", "淘宝小号", "标题文字1", "标题文字3", "网页网址", "快递查询网址", "单号生成器"]
CAPTIONS = {"标题文字1", "标题文字3"}


def gbk(text):
    return text.encode("gbk")


# Five keys present: a value with a tab and a backslash, a caption over two
# lines, an address of the wrong kind, an empty value, a caption holding a
# pair that code page 936 leaves unassigned. Everything after the NUL is not read.
PARTIAL = (gbk("说明\r\n网页网址[http://a.test/x\ty\\z]网页网址\r\n")
           + gbk("标题文字1[第一行\r\n第二行]标题文字1 广告网址[ftp://bad.test/]广告网址\n")
           + gbk("公告网址[]公告网址 标题文字3[客") + b"\xa2\xe3" + gbk("服]标题文字3")
           + b"\0" + gbk("任务大厅[http://hidden.test/]任务大厅"))

PARTIAL_VALUES = {
    "网页网址": "http://a.test/x\ty\\z",
    "标题文字1": "第一行\r\n第二行",
    "广告网址": "ftp://bad.test/",
    "公告网址": "",
    "标题文字3": "客\ufffd服",
}


def escape_line(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def table(values):
    return "".join(f"{key}\t{escape_line(values.get(key, ''))}\n" for key in KEYS).encode()


def demo_values():
    values = {key: "" for key in KEYS}
    with open(os.path.join(SITE, "kelpwing", "en.txt"), "rb") as f:
        text = f.read().decode("gbk")
    for key in KEYS:
        start = text.index(key + "[") + len(key) + 1
        values[key] = text[start:text.index("]" + key, start)]
    return values


# A document whose second key lies beyond the body cap.
OVER_CAP = (gbk("网页网址[http://a.test/]网页网址") + b" " * BODY_CAP
            + gbk("任务大厅[http://late.test/]任务大厅"))
ERROR_PAGE = b"<html>not here</html>"


class Answers(http.server.BaseHTTPRequestHandler):
    """The settings server's answers that go wrong, by path."""
    released = threading.Event()  # set when the test ends: the stalled answer gives up

    def do_GET(self):
        if self.path == "/loop":
            self.answer(302, b"moved", [("Location", "/loop")])
        elif self.path == "/stall":
            self.answer(200, b"", [("Content-Length", "100")])
            self.released.wait(30)
        elif self.path == "/over-cap":
            self.answer(200, OVER_CAP)
        elif self.path == "/empty":
            self.answer(200, b"")
        elif self.path == "/kelpwing/en.txt":
            self.answer(200, PARTIAL)
        else:
            self.answer(404, ERROR_PAGE)

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers or [("Content-Length", str(len(body)))]:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def log_message(self, *arguments):
        pass


@contextlib.contextmanager
def serving(tls_folder=None):
    """A loopback server of Answers; over TLS with a certificate nobody trusts when tls_folder is given."""
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Answers)
    scheme = "http"
    if tls_folder is not None:
        key, certificate = os.path.join(tls_folder, "key.pem"), os.path.join(tls_folder, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", key, "-out", certificate, "-days", "2", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(certificate, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        scheme = "https"
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"{scheme}://127.0.0.1:{server.server_address[1]}"
    finally:
        Answers.released.set()
        server.shutdown()
        server.server_close()


def check_json(stdout):
    parsed = json.loads(stdout.decode("utf-8"))
    assert list(parsed) == KEYS, list(parsed)
    assert parsed == {key: PARTIAL_VALUES.get(key, "") for key in KEYS}, parsed


def check_demo(stdout):
    assert stdout == table(demo_values()), stdout.decode()
    values = demo_values()
    assert values["标题文字1"] == "岚鹊任务平台" and values["标题文字3"] == "联系客服", values
    # The demo server fills in its own host and port for {{host}}.
    assert all(values[key].startswith("http://{{host}}/") for key in KEYS if key not in CAPTIONS), values


def missing_warnings(present):
    return [f"key {key} is missing" for key in KEYS if key not in present]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as tmp, serving() as web, serving(tls_folder=tmp) as secure:
        partial = os.path.join(tmp, "partial.txt")
        empty = os.path.join(tmp, "empty.txt")
        with open(partial, "wb") as f:
            f.write(PARTIAL)
        open(empty, "wb").close()
        demo = os.path.join(SITE, "kelpwing", "en.txt")

        # name, arguments, stdin, exit code, stdout (bytes or a checker), stderr must hold (a text, or a
        # tuple of texts of which one), stderr must not hold
        cases = [
            ("demo document", [demo], None, 0, check_demo, [], ["warning"]),
            ("partial document", [partial], None, 0, table(PARTIAL_VALUES),
             missing_warnings(PARTIAL_VALUES) + ["广告网址 is not an http or https address",
                                                 "公告网址 is not an http or https address"],
             ["key 公告网址 is missing", "网页网址 is not", "标题文字1 is not", "标题文字3 is not"]),
            ("partial document as JSON", ["--json", partial], None, 0, check_json, [], []),
            ("standard input", ["-"], PARTIAL, 0, table(PARTIAL_VALUES), [], []),
            ("empty document", [empty], None, 0, table({}), missing_warnings({}), []),
            ("extract a value", ["--extract", "网页网址[", "]网页网址", partial], None, 0,
             b"http://a.test/x\ty\\z", [], []),
            ("extract keeps code page 936 bytes", ["--extract", "标题文字1[", "]", partial], None, 0,
             gbk("第一行\r\n第二行"), [], []),
            ("extract ignores case", ["--extract", "HTTP://A.TEST/", "\t", partial], None, 0, b"x", [], []),
            ("extract case-sensitive", ["--extract", "HTTP://A.TEST/", "\t", "--case-sensitive", partial], None, 0,
             b"", [], []),
            ("extract from a start position", ["--extract", "[", "]", "--start", "7", partial], None, 0,
             b"http://a.test/x\ty\\z", [], []),
            # Starting on the second byte of 页 shifts the pairs so that the
            # first "[" becomes the second byte of one.
            ("extract from the middle of a character", ["--extract", "[", "]", "--start", "10", partial], None, 0,
             gbk("第一行\r\n第二行"), [], []),
            ("extract with a quote token", ["--extract", "a#引号", "#引号", "-"], b'xa"b"', 0, b"b", [], []),
            ("extract finds nothing", ["--extract", "nothing[", "]", partial], None, 0, b"", [], []),
            ("no such file", [os.path.join(tmp, "missing.txt")], None, 1, b"",
             [f"cannot read {tmp}/missing.txt: No such file or directory\n"], []),
            ("a folder is not a document", [tmp], None, 1, b"", [f"cannot read {tmp}: Is a directory\n"], []),
            # WinINet tells a refused connection from no other failure to connect.
            ("download gives nothing", ["http://127.0.0.1:1/kelpwing/en.txt"], None, 1, b"",
             [("cannot read http://127.0.0.1:1/kelpwing/en.txt: connection refused\n",
               "cannot read http://127.0.0.1:1/kelpwing/en.txt: cannot connect\n")], []),
            ("certificate not trusted", [secure + "/kelpwing/en.txt"], None, 1, b"",
             [f"cannot read {secure}/kelpwing/en.txt: certificate not trusted\n"], []),
            ("stalled answer", [web + "/stall"], None, 1, b"",
             [f"cannot read {web}/stall: timed out waiting for data (1 s)\n"], []),
            ("redirect loop", [web + "/loop"], None, 1, b"", [f"cannot read {web}/loop: too many redirects\n"], []),
            ("body over the cap is read as far as the cap", [web + "/over-cap"], None, 0,
             table({"网页网址": "http://a.test/"}),
             [f"warning: {web}/over-cap: body larger than the cap ({BODY_CAP} bytes); "
              f"reading the {BODY_CAP} bytes that arrived\n", "key 任务大厅 is missing"], ["cannot read"]),
            ("error page is read as the document", [web + "/missing"], None, 0, table({}),
             [f"warning: {web}/missing: HTTP 404; reading the {len(ERROR_PAGE)} bytes that arrived\n"]
             + missing_warnings({}), ["cannot read"]),
            ("empty answer is an empty document", [web + "/empty"], None, 0, table({}), missing_warnings({}),
             ["cannot read", f"{web}/empty:"]),
            ("unknown option", ["--verbose", partial], None, 2, b"", ["usage:"], []),
            ("two sources", [partial, partial], None, 2, b"", ["usage:"], []),
            ("extract needs two markers", ["--extract", "a"], None, 2, b"", ["usage:"], []),
            ("start needs extract", ["--start", "3", partial], None, 2, b"", ["usage:"], []),
            ("case flag needs extract", ["--case-sensitive", partial], None, 2, b"", ["usage:"], []),
            ("start must be a number", ["--extract", "a", "b", "--start", "x", partial], None, 2, b"", ["usage:"], []),
            ("json and extract together", ["--json", "--extract", "a", "b", partial], None, 2, b"", ["usage:"], []),
        ]
        for name, arguments, stdin, code, expected, must, must_not in cases:
            result = subprocess.run(RUN + arguments, input=stdin if stdin is not None else b"",
                                    capture_output=True, timeout=60, env=ENVIRONMENT)
            # Windows ends the lines of its standard error as a console does.
            stderr = result.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
            problems = []
            if result.returncode != code:
                problems.append(f"exit code {result.returncode}, expected {code}")
            try:
                if callable(expected):
                    expected(result.stdout)
                elif result.stdout != expected:
                    problems.append(f"stdout {result.stdout!r}, expected {expected!r}")
            except AssertionError as error:
                problems.append(f"stdout check failed: {error}")
            problems += [f"stderr lacks {text!r}" for text in must
                         if not any(t in stderr for t in (text if isinstance(text, tuple) else (text,)))]
            problems += [f"stderr has {text!r}" for text in must_not if text in stderr]
            if code == 2 and stderr.count("\n") != 1:
                problems.append("usage message is not one line")
            if problems:
                failures += 1
                print(f"FAIL {name}:\n  " + "\n  ".join(problems) + f"\n  stderr: {stderr!r}")
            else:
                print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
