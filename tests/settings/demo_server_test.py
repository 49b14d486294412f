#!/usr/bin/env python3
"""Starts portal-demo-server on a free port and checks what it serves and logs.

usage: demo_server_test.py PORTAL_DEMO_SERVER PORTAL_SETTINGS DEMO_SITE_DIR
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import urllib.request

SERVER, TOOL, SITE = sys.argv[1], sys.argv[2], sys.argv[3]
ENVIRONMENT = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}

# path, status, content type starts with, body holds
PAGES = [
    ("/kelpwing/en.txt", 200, "text/plain", "标题文字1[岚鹊任务平台]标题文字1".encode("gbk")),
    ("/kelpwing/home.html", 200, "text/html", "网页网址".encode()),
    ("/kelpwing/parcel.html", 200, "text/html", "<form".encode()),
    ("/ad.html", 200, "text/html", "广告条初始页".encode()),
    ("/pingtairuanjian/you2.html", 200, "text/html", "you2".encode()),
    ("/search/", 200, "text/html", "搜索页".encode()),
    ("/msgrd?v=3&uin=800012345&site=qq&menu=yes", 200, "text/html", "客服会话".encode()),
    ("/msgrd", 200, "text/html", "客服会话".encode()),
    ("/no/such/page.html", 404, "", b""),
]


def fetch(url):
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    try:
        with opener.open(url, timeout=10) as answer:
            return answer.status, answer.headers.get("Content-Type", ""), answer.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers.get("Content-Type", ""), error.read()


def start(arguments):
    """The server on a free port and its base address, or None when it did not say where it listens."""
    server = subprocess.Popen([SERVER, "--port", "0"] + arguments, stdout=subprocess.PIPE, text=True,
                              env=ENVIRONMENT)
    match = re.search(r"on (http://127\.0\.0\.1:(\d+))/", server.stdout.readline())
    return server, match.group(1) if match else None


def document_without_host(base):
    """The settings document asked for in HTTP/1.0 without a Host header."""
    host, port = base.removeprefix("http://").split(":")
    with socket.create_connection((host, int(port)), timeout=10) as connection:
        connection.sendall(b"GET /kelpwing/en.txt HTTP/1.0\r\n\r\n")
        answer = b""
        while chunk := connection.recv(65536):
            answer += chunk
    return answer.partition(b"\r\n\r\n")[2]


def addresses_in(document):
    return re.findall(r"\[(https?://[^\]]*)\]", document.decode("gbk"))


def check_addresses_lead_back(arguments):
    """Every address of the settings document names the server that served it and answers 200 there."""
    failures = []
    server, base = start(arguments)
    try:
        if base is None:
            return [f"{arguments}: no listening line"]
        named = base.replace("127.0.0.1", "localhost")
        # how the document is asked for, the server the addresses must name
        askers = [
            ("by address", lambda: fetch(base + "/kelpwing/en.txt")[2], base),
            ("by name", lambda: fetch(named + "/kelpwing/en.txt")[2], named),
            ("without a Host header", lambda: document_without_host(base), base),
        ]
        for name, ask, origin in askers:
            addresses = addresses_in(ask())
            server.stdout.readline()
            if len(addresses) != 13:
                failures.append(f"{arguments} {name}: {len(addresses)} addresses, expected 13")
            for address in addresses:
                if not address.startswith(origin + "/"):
                    failures.append(f"{arguments} {name}: {address} does not lead to {origin}")
                    continue
                status, _, _ = fetch(address)
                logged = server.stdout.readline().rstrip("\n")
                path = address.removeprefix(origin)
                if status != 200 or logged != f"GET {path} HTTP/1.1 -> 200":
                    failures.append(f"{arguments} {name}: {address} answered {status}, server logged {logged!r}")
    finally:
        server.terminate()
        server.wait(timeout=10)
    return failures


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "requests.log")
        server, base = start(["--log", log])
        try:
            if base is None:
                print("FAIL no listening line")
                return 1
            for path, status, content_type, body in PAGES:
                got_status, got_type, got_body = fetch(base + path)
                if got_status != status or not got_type.startswith(content_type) or body not in got_body:
                    failures.append(f"{path}: {got_status} {got_type!r}")
            settings = subprocess.run([TOOL, base + "/kelpwing/en.txt"], capture_output=True, env=ENVIRONMENT,
                                      timeout=60)
            for line in ["标题文字1\t岚鹊任务平台\n", f"网页网址\t{base}/kelpwing/home.html\n"]:
                if settings.returncode != 0 or line not in settings.stdout.decode():
                    failures.append(f"portal-settings over HTTP: {settings.returncode} {settings.stdout!r}")
            stdout_lines = [server.stdout.readline().rstrip("\n") for _ in range(len(PAGES) + 1)]
        finally:
            server.terminate()
            server.wait(timeout=10)
        with open(log, encoding="utf-8") as f:
            logged = f.read().splitlines()
        if logged != stdout_lines:
            failures.append(f"log file and standard output differ: {logged} / {stdout_lines}")
        expected = [f"GET {path} HTTP/1.1 -> {status}" for path, status, _, _ in PAGES]
        expected.append("GET /kelpwing/en.txt HTTP/1.0 -> 200")
        if logged != expected:
            failures.append(f"logged {logged}, expected {expected}")

        copy = os.path.join(tmp, "site")
        shutil.copytree(SITE, copy)
        failures += check_addresses_lead_back([])
        failures += check_addresses_lead_back(["--root", copy])
    for failure in failures:
        print("FAIL " + failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
