#!/usr/bin/env python3
"""How long the Windows program's window thread leaves the system's WM_NULL
unanswered while its first download waits on a server that sends the
document only after 5 s: window-ping.exe (tests/win32-kit/window_ping.cpp)
asks the strip back to back, SendMessageTimeoutW as the system asks before
it calls a window "not responding". The figure is the longest wait for an
answer, the worst of RUNS starts. Runs inside a virtual display with a Wine
prefix of its own.

    waiting.py lanque-portal.exe window-ping.exe RUNS
"""

import os
import pathlib
import subprocess
import sys
import time

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here))
sys.path.insert(0, str(here.parent.parent / "tests" / "win32-kit"))
from goals import print_goals  # noqa: E402
from loopback import LoopbackServer  # noqa: E402
from wine_prefix import quiet, scratch_prefix  # noqa: E402

DOCUMENT = "/kelpwing/en.txt"
DELAY = 5.0
STRIP = ("203", "14")


def one_run(program, ping, site):
    """The longest unanswered ping of one start, in ms; None when it failed."""
    server = LoopbackServer(site)
    try:
        server.stall(DOCUMENT, b"", "网页网址[http://127.0.0.1/]网页网址".encode("cp936"), hold=DELAY)
        env = dict(os.environ, LANQUE_SETTINGS_HOST=server.host, LANQUE_VENDOR2_HOST=server.host,
                   LANQUE_CHAT_HOST=server.host, LANQUE_SEARCH_PAGE=server.url("/search/"))
        portal = subprocess.Popen(["wine", str(program)], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, env=env)
        end = time.monotonic() + 60
        while not server.requests_for(DOCUMENT) and time.monotonic() < end:
            time.sleep(0.01)
        if not server.requests_for(DOCUMENT):
            return None
        # From the request's arrival to the answer's, less a margin at each end.
        watched = subprocess.run(["wine", str(ping), *STRIP, "--watch", str(int((DELAY - 1.5) * 1000))],
                                 capture_output=True, timeout=60)
        quiet("wine", str(program), "--end-running", timeout=60)
        portal.wait(timeout=60)
        out = watched.stdout.decode("ascii", "replace").split()
        return float(out[1]) if watched.returncode == 0 and len(out) == 2 and out[0] == "longest" else None
    finally:
        server.close()


def main():
    program, ping, runs = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), int(sys.argv[3])
    site = here.parent.parent / "tools" / "demo-server" / "site"
    longest = []
    with scratch_prefix("lanque-bench-wait-", [program]) as (_, (copy,)):
        for run in range(runs):
            value = one_run(copy, ping, site)
            if value is None:
                print("windows waiting: run %d failed" % run, file=sys.stderr)
                return 1
            print("  Windows run %d: longest unanswered WM_NULL while the document waits %.1f ms" % (run, value))
            longest.append(value)
    print("figure windows_wait_unanswered_ms %.6f" % max(longest))
    print_goals("windows_wait_unanswered_ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
