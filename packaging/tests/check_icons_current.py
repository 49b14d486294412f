#!/usr/bin/python3
"""The committed desktop icons are exactly what scripts/make-pictures draws
now: a change to the drawing that was not followed by a regeneration fails.

    check_icons_current.py --source SOURCE
"""

import argparse
import filecmp
import os
import subprocess
import sys
import tempfile


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(d, n), folder) for d, _, names in os.walk(folder) for n in names)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    committed = os.path.join(args.source, "packaging", "icons", "hicolor")
    with tempfile.TemporaryDirectory(prefix="lanque-icons-") as fresh:
        subprocess.run([os.path.join(args.source, "scripts", "make-pictures"), "--hicolor", fresh],
                       check=True, stdout=subprocess.DEVNULL)
        drawn, kept = files_under(fresh), files_under(committed)
        failures = [f"drawn but not committed: {p}" for p in sorted(set(drawn) - set(kept))]
        failures += [f"committed but no longer drawn: {p}" for p in sorted(set(kept) - set(drawn))]
        failures += [f"stale, run scripts/make-pictures: {p}" for p in sorted(set(drawn) & set(kept))
                     if not filecmp.cmp(os.path.join(fresh, p), os.path.join(committed, p), shallow=False)]
    for failure in failures:
        print(f"FAIL: {failure}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
