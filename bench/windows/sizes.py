#!/usr/bin/env python3
"""The size of each file the Windows package ships against the peer,
bench-one-control.exe, built by the same toolchain with the same flags
(static, not stripped, as the shipped programs are). Needs no Wine.

    sizes.py PEER.exe NAME=FILE ...     (NAME: program, launcher, installer)

Prints `figure windows_NAME_size_ratio` and the goal lines of
bench/windows/goals.py for bench/run; for the programs also their ratio once
both are stripped (x86_64-w64-mingw32-strip, where installed), to show what
the symbols and debugging sections of the static runtime weigh.
"""

import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from goals import print_goals  # noqa: E402

STRIP = "x86_64-w64-mingw32-strip"


def stripped_size(exe):
    if not shutil.which(STRIP):
        return None
    with tempfile.TemporaryDirectory() as folder:
        out = pathlib.Path(folder) / "stripped.exe"
        subprocess.run([STRIP, "-o", str(out), str(exe)], check=True)
        return out.stat().st_size


def main():
    peer = pathlib.Path(sys.argv[1])
    files = dict(arg.split("=", 1) for arg in sys.argv[2:])
    peer_size, peer_stripped = peer.stat().st_size, stripped_size(peer)
    print("figure windows_peer_bytes %d" % peer_size)
    if peer_stripped:
        print("figure windows_peer_stripped_bytes %d" % peer_stripped)
    names = []
    for name, file in files.items():
        path = pathlib.Path(file)
        if not path.is_file():
            print("sizes: %s is missing" % path, file=sys.stderr)
            continue
        size = path.stat().st_size
        print("figure windows_%s_bytes %d" % (name, size))
        print("figure windows_%s_size_ratio %.6f" % (name, size / peer_size))
        if name != "installer" and peer_stripped:  # stripping would break the installer
            print("figure windows_%s_stripped_ratio %.6f" % (name, stripped_size(path) / peer_stripped))
        names.append("windows_%s_size_ratio" % name)
    print_goals(*names)
    return 0


if __name__ == "__main__":
    sys.exit(main())
