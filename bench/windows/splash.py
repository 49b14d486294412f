#!/usr/bin/env python3
"""The Windows program's splash strip under Wine: how long its 101 ticks
take, from the trace the program prints (LANQUE_TRACE_STARTUP=1), over
several starts. Runs inside a virtual display with a Wine prefix of its own.

    splash.py lanque-portal.exe RUNS

Prints `figure` and `goal` lines for bench/run. Wine's timers are
fine-grained where Windows' run on a 15.6 ms clock, so this shows the
schedule's own accuracy, not that clock (the unit test
shared_kit_rules_tests runs the schedule on one).
"""

import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TICKS = 101  # the 101st tick opens the portal
NOMINAL = TICKS * 0.010
GOAL = 0.02  # the same goal as the Linux strip's run (bench/goals.h)


def tick_times(trace):
    """Microseconds of each traced tick (every tenth), by position."""
    return {int(m[2]): int(m[1]) for m in re.finditer(r"^lanque-trace (\d+) +\S+ SplashWindow tick (\d+)", trace, re.M)}


def quiet(*command, timeout=300):
    # No pipes: the Wine server and its services outlive the command and
    # would hold them open.
    subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=timeout)


def one_run(program, scratch, index):
    trace_file = scratch / ("trace-%d.txt" % index)
    env = dict(os.environ, LANQUE_TRACE_STARTUP="1", LANQUE_SETTINGS_HOST="127.0.0.1:1")
    with open(trace_file, "wb") as out:
        process = subprocess.Popen(["wine", str(program)], stdout=out, stderr=out, stdin=subprocess.DEVNULL, env=env)
    end = time.monotonic() + 60
    while time.monotonic() < end and "MainWindow step 17" not in trace_file.read_text("utf-8", "replace"):
        time.sleep(0.1)
    quiet("wine", str(program), "--end-running", timeout=60)
    process.wait(timeout=60)
    ticks = tick_times(trace_file.read_text("utf-8", "replace"))
    if 10 not in ticks or 100 not in ticks:
        return None
    # Ticks 10 to 100 are 90 periods; the whole run is 101 of them.
    return (ticks[100] - ticks[10]) / 1e6 / 90 * TICKS


def main():
    program, runs = pathlib.Path(sys.argv[1]), int(sys.argv[2])
    scratch = pathlib.Path(tempfile.mkdtemp(prefix="lanque-bench-wine-"))
    os.environ.update({"WINEPREFIX": str(scratch / "prefix"), "HOME": str(scratch / "home"), "WINEDEBUG": "-all",
                       "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"})
    (scratch / "home").mkdir()
    try:
        quiet("wineboot", "-i")
        quiet("wineserver", "-k")
        quiet("wineserver", "-p")
        quiet("wineboot")
        folder = scratch / "bin"
        folder.mkdir()
        shutil.copy(program, folder / program.name)
        one_run(folder / program.name, scratch, 0)  # warm: the first start loads what later ones find
        measured = [r for r in (one_run(folder / program.name, scratch, i) for i in range(1, runs + 1)) if r]
    finally:
        quiet("wineserver", "-k")
        shutil.rmtree(scratch, ignore_errors=True)
    if not measured:
        print("windows splash: no run was traced", file=sys.stderr)
        return 1
    run = statistics.median(measured)
    print("  Windows splash under Wine: runs " + ", ".join("%.3f" % r for r in measured) + " s")
    print("figure windows_splash_run_s %.6f" % run)
    print("figure windows_splash_run_error %.6f" % abs(run / NOMINAL - 1))
    print("goal windows_splash_run_error <= %g" % GOAL)
    return 0


if __name__ == "__main__":
    sys.exit(main())
