"""Writes the portable zip of one architecture: the files given, in one
folder, for a user to unpack anywhere writable and start from there. Made
by scripts/package-windows.

    portable_zip.py ZIP FOLDER FILE...

Python's zipfile marks every name that is not ASCII as UTF-8 (the flag
0x800), which Windows' Explorer honours; the folder's Chinese name would
otherwise be read in the system's code page.
"""

import os
import pathlib
import sys
import zipfile


def write(zip_path, folder, files):
    zip_path = pathlib.Path(zip_path)
    partial = zip_path.with_name(zip_path.name + ".partial")
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        # The folder's own entry: unpackers then make it even where they
        # would not for a file's path.
        entry = zipfile.ZipInfo(folder + "/", date_time=zipfile.ZipInfo.from_file(files[0]).date_time)
        entry.external_attr = 0o40755 << 16 | 0x10  # a folder, for Unix and for MS-DOS
        archive.writestr(entry, b"")
        for file in files:
            archive.write(file, folder + "/" + os.path.basename(file))
    partial.replace(zip_path)


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit("usage: portable_zip.py ZIP FOLDER FILE...")
    write(sys.argv[1], sys.argv[2], sys.argv[3:])
