#!/usr/bin/env python3
"""The Windows program's start-up under Wine against a peer built in the
same run, bench-one-control.exe (one window that paints, then hosts one web
browser control and paints again), from the trace both print
(LANQUE_TRACE_STARTUP=1), over several starts that take turns. Runs inside a
virtual display with a Wine prefix of its own.

    startup.py lanque-portal.exe bench-one-control.exe RUNS

Prints `figure` lines and the `goal` lines of bench/windows/goals.py for
bench/run:
  - the spawn to the splash strip's first paint, against the spawn to the
    peer's window's first paint;
  - the splash's run of 101 ticks, against its nominal 1.01 s. Wine's timers
    are fine-grained where Windows' run on a 15.6 ms clock, so this shows the
    schedule's own accuracy, not that clock (the unit test
    shared_kit_rules_tests runs the schedule on one);
  - the splash's last tick to the portal's first paint, against the peer's
    window shown to its first paint with the control: each makes a window
    holding browser controls and paints it.
"""

import os
import pathlib
import re
import statistics
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from goals import print_goals  # noqa: E402
from wine_prefix import quiet, scratch_prefix  # noqa: E402

TICKS = 101  # the 101st tick opens the portal
NOMINAL = TICKS * 0.010
TRACE = re.compile(r"^lanque-trace (\d+) +\S+ (.*)$", re.M)


def now_us():
    # The programs trace std::chrono::steady_clock, which is the performance
    # counter on Windows; Wine counts that from CLOCK_MONOTONIC_RAW, the same
    # for every process, so the spawn is taken from it too.
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC_RAW) // 1000


def phases(trace):
    """Phase → microseconds, the first time each was traced."""
    seen = {}
    for m in TRACE.finditer(trace):
        seen.setdefault(m[2], int(m[1]))
    return seen


def traced_run(command, trace_file, done, env=None):
    """Starts the command, its trace to `trace_file`, and waits until the
    trace is `done` or the command has ended; the process and its spawn."""
    with open(trace_file, "wb") as out:
        spawned = now_us()
        process = subprocess.Popen(command, stdout=out, stderr=out, stdin=subprocess.DEVNULL, env=env)
    end = time.monotonic() + 60
    while time.monotonic() < end and not done(trace_file.read_text("utf-8", "replace")) and process.poll() is None:
        time.sleep(0.05)
    return process, spawned


def since_spawn(trace_file, spawned, start_phase):
    """Phase → seconds since the spawn; None when the clocks disagree."""
    seen = phases(trace_file.read_text("utf-8", "replace"))
    start = seen.get(start_phase)
    # A process start before the spawn, or long after it, is another clock.
    if start is None or not 0 < start - spawned < 30e6:
        return None
    return {name: (at - spawned) / 1e6 for name, at in seen.items()}


def portal_run(program, scratch, index):
    trace_file = scratch / ("portal-%d.txt" % index)
    env = dict(os.environ, LANQUE_TRACE_STARTUP="1", LANQUE_SETTINGS_HOST="127.0.0.1:1")
    process, spawned = traced_run(["wine", str(program)], trace_file,
                                  lambda t: "MainWindow step 17" in t and "MainWindow first paint" in t, env)
    quiet("wine", str(program), "--end-running", timeout=60)
    process.wait(timeout=60)
    return since_spawn(trace_file, spawned, "process start")


def peer_run(peer, scratch, index):
    trace_file = scratch / ("peer-%d.txt" % index)
    process, spawned = traced_run(["wine", str(peer)], trace_file, lambda t: False)
    if process.poll() is None:  # it ends itself once painted with its control
        process.kill()
    process.wait(timeout=60)
    return since_spawn(trace_file, spawned, "OneControl process start")


def portal_figures(p):
    """The portal's times (s) from one run's phases; None when one is missing."""
    needed = ("SplashWindow first paint", "SplashWindow tick 10", "SplashWindow tick 100", "MainWindow first paint")
    if any(n not in p for n in needed):
        return None
    # Ticks 10 to 100 are 90 periods; the 101st tick, which opens the
    # portal, is one period after the 100th.
    period = (p["SplashWindow tick 100"] - p["SplashWindow tick 10"]) / 90
    return {"strip": p["SplashWindow first paint"], "run": period * TICKS,
            "after_splash": p["MainWindow first paint"] - p["SplashWindow tick 100"] - period,
            "wine": p["process start"]}


def peer_figures(p):
    needed = ("OneControl first paint", "OneControl shown", "OneControl first paint with control")
    if any(n not in p for n in needed):
        return None
    return {"painted": p["OneControl first paint"],
            "with_control": p["OneControl first paint with control"] - p["OneControl shown"],
            "wine": p["OneControl process start"]}


def main():
    program, peer, runs = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), int(sys.argv[3])
    pairs = []
    with scratch_prefix("lanque-bench-wine-", [program, peer]) as (scratch, (program, peer)):
        # Warm: the first starts load what later ones find.
        portal_run(program, scratch, 0)
        peer_run(peer, scratch, 0)
        for i in range(1, runs + 1):
            p = portal_run(program, scratch, i)
            q = peer_run(peer, scratch, i)
            p, q = p and portal_figures(p), q and peer_figures(q)
            if p and q:
                pairs.append((p, q))
    if not pairs:
        print("windows start-up: no run was traced in full", file=sys.stderr)
        return 1

    def med(field):
        return statistics.median(field(p, q) for p, q in pairs)

    def times(field):
        return ", ".join("%.3f" % field(p, q) for p, q in pairs)

    print("  Windows start-up under Wine, %d pairs of runs (s since the spawn)" % len(pairs))
    print("    portal: strip painted " + times(lambda p, q: p["strip"]) + "; Wine's start to main() " +
          times(lambda p, q: p["wine"]))
    print("    peer: window painted " + times(lambda p, q: q["painted"]) + "; Wine's start to main() " +
          times(lambda p, q: q["wine"]))
    print("    splash runs " + times(lambda p, q: p["run"]))
    print("    portal after the last tick " + times(lambda p, q: p["after_splash"]) +
          "; peer shown to painted with its control " + times(lambda p, q: q["with_control"]))
    run = med(lambda p, q: p["run"])
    figures = {
        "windows_splash_run_s": run,
        "windows_splash_run_error": abs(run / NOMINAL - 1),
        "windows_strip_painted_s": med(lambda p, q: p["strip"]),
        "windows_peer_painted_s": med(lambda p, q: q["painted"]),
        "windows_strip_painted_ratio": med(lambda p, q: p["strip"] / q["painted"]),
        "windows_portal_after_splash_s": med(lambda p, q: p["after_splash"]),
        "windows_peer_with_control_s": med(lambda p, q: q["with_control"]),
        "windows_portal_after_splash_ratio": med(lambda p, q: p["after_splash"] / q["with_control"]),
    }
    for name, value in figures.items():
        print("figure %s %.6f" % (name, value))
    print_goals("windows_splash_run_error", "windows_strip_painted_ratio", "windows_portal_after_splash_ratio")
    return 0


if __name__ == "__main__":
    sys.exit(main())
