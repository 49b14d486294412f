#!/usr/bin/env python3
"""The size of each file the Windows package ships against the peer,
bench-one-control.exe, built by the same toolchain with the same flags
(static, stripped at the link of a Release build, as the shipped programs
are). Needs no Wine.

    sizes.py PEER.exe NAME=FILE ...     (NAME: program, launcher, installer)

Prints `figure windows_NAME_size_ratio` and the goal lines of
bench/windows/goals.py for bench/run.
"""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from goals import print_goals  # noqa: E402


def main():
    peer = pathlib.Path(sys.argv[1])
    files = dict(arg.split("=", 1) for arg in sys.argv[2:])
    peer_size = peer.stat().st_size
    print("figure windows_peer_bytes %d" % peer_size)
    names = []
    for name, file in files.items():
        path = pathlib.Path(file)
        if not path.is_file():
            print("sizes: %s is missing" % path, file=sys.stderr)
            continue
        size = path.stat().st_size
        print("figure windows_%s_bytes %d" % (name, size))
        print("figure windows_%s_size_ratio %.6f" % (name, size / peer_size))
        names.append("windows_%s_size_ratio" % name)
    print_goals(*names)
    return 0


if __name__ == "__main__":
    sys.exit(main())
