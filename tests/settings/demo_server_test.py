#!/usr/bin/env python3
"""Starts portal-demo-server on a free port and checks what it serves and logs.

usage: demo_server_test.py PORTAL_DEMO_SERVER PORTAL_SETTINGS
"""
import os
import re
import subprocess
import sys
import tempfile
import urllib.request

SERVER, TOOL = sys.argv[1], sys.argv[2]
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


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        log = os.path.join(tmp, "requests.log")
        server = subprocess.Popen([SERVER, "--port", "0", "--log", log], stdout=subprocess.PIPE, text=True,
                                  env=ENVIRONMENT)
        try:
            banner = server.stdout.readline()
            match = re.search(r"on (http://127\.0\.0\.1:(\d+))/", banner)
            if not match:
                print(f"FAIL no listening line: {banner!r}")
                return 1
            base = match.group(1)
            for path, status, content_type, body in PAGES:
                got_status, got_type, got_body = fetch(base + path)
                if got_status != status or not got_type.startswith(content_type) or body not in got_body:
                    failures.append(f"{path}: {got_status} {got_type!r}")
            settings = subprocess.run([TOOL, base + "/kelpwing/en.txt"], capture_output=True, env=ENVIRONMENT,
                                      timeout=60)
            if settings.returncode != 0 or "标题文字1\t岚鹊任务平台\n" not in settings.stdout.decode():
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
    for failure in failures:
        print("FAIL " + failure)
    print("ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
