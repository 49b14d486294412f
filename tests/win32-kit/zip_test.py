"""The portable zip as a user meets it, under Wine: scripts/package-windows
packs it, it is unpacked into a scratch folder whose path holds a space and
Chinese, and the launcher in it is started against the loopback demo site.
The portal shows, the instance lock sits beside the unpacked folder under
the program's name, and the desktop shortcut starts the launcher in that
folder; then it ends through the tray menu. A picture of the portal is kept
as screenshots/portable-zip-LOCALE.png.

    zip_test.py lanque-portal.exe SITE SOURCE_ROOT VERSION 64|32

The zip of this build's architecture holds this build's programs; the other
architecture's, which this test does not start, holds stand-ins.
"""

import os
import pathlib
import struct
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import portal_test
from portal_test import LAUNCHER, PROGRAM, SHORTCUT, PortalSession
from winsession import eventually, save_screenshot

FOLDER = "岚鹊淘宝互刷软件"
root = version = bits = None


def link_target_names(link):
    """The names in a shell link's target ID list, one item a name, as the
    UTF-16 bytes of the whole list: Windows finds the target through them."""
    flags, = struct.unpack_from("<I", link, 0x14)
    if not flags & 0x1:  # HasLinkTargetIDList
        return b""
    size, = struct.unpack_from("<H", link, 0x4C)
    return link[0x4E:0x4E + size]


def names_in_order(data, names):
    """Whether each name's UTF-16 form comes in `data`, one after the other."""
    at = 0
    for name in names:
        at = data.find(name.encode("utf-16-le"), at)
        if at < 0:
            return False
        at += 1
    return True


class PortableZip(PortalSession):
    def place_programs(self, scratch):
        packed = scratch / "packed"
        stand_ins = scratch / "stand-ins"
        stand_ins.mkdir()
        for name in (PROGRAM, LAUNCHER):
            (stand_ins / name).write_text("stand-in for the other architecture's %s\n" % name)
        built = pathlib.Path(portal_test.program_path).parent
        folders = (built, stand_ins) if bits == "64" else (stand_ins, built)
        subprocess.run([str(pathlib.Path(root) / "scripts" / "package-windows"), "--no-build",
                        "--program-folder", str(folders[0]), "--program-folder-32", str(folders[1]),
                        "--output", str(packed / "lanque-portal-setup.exe")],
                       check=True, capture_output=True, timeout=240)
        self.zip_path = packed / ("lanque-portal-%s-win%s.zip" % (version, bits))
        unpacked = scratch / "下载 文件"
        with zipfile.ZipFile(self.zip_path) as archive:
            archive.extractall(unpacked)
        return unpacked / FOLDER

    def test_the_launcher_runs_from_the_unpacked_folder(self):
        folder = self.folder
        for name in (PROGRAM, LAUNCHER):
            built = pathlib.Path(portal_test.program_path).with_name(name)
            self.assertEqual((folder / name).read_bytes(), built.read_bytes(), "%s in the zip" % name)
        desktop = pathlib.Path(os.environ.get("XDG_DESKTOP_DIR", pathlib.Path.home() / "Desktop"))
        shortcut = desktop / SHORTCUT
        # Another test of the run may have left its shortcut on the shared desktop.
        shortcut.unlink(missing_ok=True)

        portal = self.start(LAUNCHER)
        x, y, w, h = self.wait_portal(LAUNCHER)
        self.assertEqual((w, h), (998, 636))
        save_screenshot("screenshots/portable-zip-%s.png" % os.environ.get("LC_ALL", "default"))

        # The folder's path with the program's file name straight after it,
        # the launcher's start taking the program's name.
        lock = folder.parent / (FOLDER + PROGRAM)
        self.assertTrue(eventually(lock.exists, 10), "no instance lock %s" % lock)
        self.assertFalse((folder.parent / (FOLDER + LAUNCHER)).exists(), "a lock under the launcher's name")
        self.assertEqual(sorted(p.name for p in folder.parent.iterdir()), sorted([FOLDER, FOLDER + PROGRAM]))

        self.assertTrue(eventually(shortcut.exists, 30), "no desktop shortcut")
        # Every folder on the way to the launcher, as the link's target.
        path = (folder / LAUNCHER).parts[1:]
        self.assertTrue(names_in_order(link_target_names(shortcut.read_bytes()), path),
                        "the shortcut does not start %s" % "/".join(path))

        self.tray_menu_exit(portal, LAUNCHER)


if __name__ == "__main__":
    portal_test.program_path, portal_test.site, root, version, bits = sys.argv[1:6]
    suite = unittest.TestLoader().loadTestsFromTestCase(PortableZip)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
