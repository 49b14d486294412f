"""A Wine prefix of a benchmark's own: made in a scratch folder with a home
folder of its own, its server kept up for the runs, and gone afterwards."""

import contextlib
import os
import pathlib
import shutil
import subprocess
import tempfile


def quiet(*command, timeout=300):
    # No pipes: the Wine server and its services outlive the command and
    # would hold them open.
    subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=timeout)


@contextlib.contextmanager
def scratch_prefix(name, programs):
    """Yields (scratch folder, copies of `programs` in a folder of it)."""
    scratch = pathlib.Path(tempfile.mkdtemp(prefix=name))
    os.environ.update({"WINEPREFIX": str(scratch / "prefix"), "HOME": str(scratch / "home"), "WINEDEBUG": "-all",
                       "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"})
    (scratch / "home").mkdir()
    try:
        quiet("wineboot", "-i")
        # One server for every run, as a user's session has.
        quiet("wineserver", "-k")
        quiet("wineserver", "-p")
        quiet("wineboot")
        folder = scratch / "bin"
        folder.mkdir()
        copies = []
        for program in programs:
            shutil.copy(program, folder / program.name)
            copies.append(folder / program.name)
        yield scratch, copies
    finally:
        quiet("wineserver", "-k")
        shutil.rmtree(scratch, ignore_errors=True)
