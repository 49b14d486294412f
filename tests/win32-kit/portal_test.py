"""The real lanque-portal.exe under Wine against a loopback server serving the
demo site: what the server sees, what appears on the screen, the tray, the
parcel window, a second copy and the desktop shortcut. A picture of the
portal is kept as screenshots/portal-LOCALE.png (the locale gives Wine its
code page).

    portal_test.py lanque-portal.exe SITE [GROUP...]
"""

import os
import pathlib
import re
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loopback import LoopbackServer
from winsession import Program, Screen, click, eventually, key, run_tool, save_screenshot, screen_size, tray_icons, \
    x_windows

PROGRAM = "lanque-portal.exe"
LAUNCHER = "岚鹊软件启动.exe"
SHORTCUT = "岚鹊淘宝互刷软件.lnk"
USER_AGENT = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"
BROWN, PARCEL_BROWN, WHITE = (132, 101, 71), (132, 102, 71), (255, 255, 255)
program_path = None
site = None


def window_of(program, width, height):
    """The program's X window of this size, or None."""
    for x, y, w, h, name in x_windows(program):
        if (w, h) == (width, height):
            return x, y, w, h
    return None


class PortalSession(unittest.TestCase):
    """A loopback server, a scratch folder with the program, and the programs
    started from it, ended with the test."""

    def setUp(self):
        self.server = LoopbackServer(site)
        self.scratch = pathlib.Path(tempfile.mkdtemp(prefix="portal-"))
        self.folder = self.place_programs(self.scratch)
        host = self.server.host
        self.env = {"LANQUE_SETTINGS_HOST": host, "LANQUE_VENDOR2_HOST": host, "LANQUE_CHAT_HOST": host,
                    "LANQUE_SEARCH_PAGE": "http://%s/search/" % host}
        self.programs = []
        self.width, self.height = screen_size()

    def tearDown(self):
        outcome = getattr(self, "_outcome", None)
        if outcome is not None and not outcome.success:
            save_screenshot(pathlib.Path("failures") / (self.id() + ".png"))
        for program in self.programs:
            if program.running():
                program.process.kill()
                program.process.wait()
        self.server.close()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def place_programs(self, scratch):
        """The folder inside `scratch` that the programs start from: copies
        of the built program and its launcher."""
        folder = scratch / "bin"
        folder.mkdir()
        for name in (PROGRAM, LAUNCHER):
            shutil.copy(pathlib.Path(program_path).with_name(name), folder / name)
        return folder

    def start(self, name=PROGRAM, env=None, errors=None, args=()):
        program = Program(self.folder / name, args=args, env=dict(self.env, **(env or {})),
                          cwd=str(self.folder.parent), errors=errors)
        self.programs.append(program)
        return program

    def wait_portal(self, program=PROGRAM):
        portal = eventually(lambda: window_of(program, 998, 636), 30)
        self.assertTrue(portal, "the portal window did not appear")
        time.sleep(0.5)  # its first paint
        return portal

    def tray_menu_exit(self, portal_process, program=PROGRAM):
        """Right click on the tray icon, then 退出 in its menu. `program`: the
        file name it was started under, which names its windows."""
        icons = eventually(tray_icons, 10)
        self.assertTrue(icons, "no tray icon")
        x, y = icons[0][0] + icons[0][2] // 2, icons[0][1] + icons[0][3] // 2
        click(x, y, button=3)

        def menu():
            # The popup menu: a small window of the program's, right-aligned
            # 5 pixels left of the pointer.
            for mx, my, mw, mh, _ in x_windows(program):
                if mw < 200 and mh < 60 and mx + mw == x - 5:
                    return mx, my, mw, mh
            return None

        shown = eventually(menu, 10)
        self.assertTrue(shown, "the tray menu did not pop up")
        self.assertEqual(shown[1], y - 5)
        click(shown[0] + shown[2] // 2, shown[1] + shown[3] // 2)
        self.assertEqual(portal_process.wait_exit(15), 0)
        self.assertTrue(eventually(lambda: tray_icons() == [], 10), "the tray icon stayed behind")

class Portal(PortalSession):
    def test_strip_then_portal_filled_from_the_document_then_tray_and_exit(self):
        # The kit's log tells who held the foreground when it activated each
        # window.
        log = self.folder.parent / "debug.log"
        portal_process = self.start(env={"LANQUE_DEBUG_LOG": str(log)})
        strip = eventually(lambda: [w for w in x_windows(PROGRAM) if w[2] <= 203 and w[3] <= 14], 30)
        self.assertTrue(strip, "the progress strip did not appear")
        x, y, w, h, _ = strip[0]
        # Centred by its outer 203 x 14 (what X shows is its inside).
        self.assertLessEqual(abs(2 * x + w - self.width), 1)
        self.assertLessEqual(abs(2 * y + h - self.height), 1)

        x, y, w, h = self.wait_portal()
        self.assertEqual((x, y), ((self.width - 998) // 2, (self.height - 636) // 2))
        self.assertTrue(eventually(lambda: not [s for s in x_windows(PROGRAM) if s[2] <= 203 and s[3] <= 14]),
                        "the strip stayed on screen")
        # Windows gives the foreground only to a program that holds it: the
        # portal is activated while the strip still has it, and the strip
        # hides after. Wine would let a program without it take it too, so
        # the order is read from the kit's log.
        lines = log.read_text("utf-8", "replace").splitlines() if log.exists() else []
        activated = [i for i, line in enumerate(lines) if "activating MainWindow" in line]
        hidden = [i for i, line in enumerate(lines) if "hid SplashWindow" in line]
        self.assertTrue(activated and hidden, "\n".join(lines))
        self.assertLess(activated[0], hidden[0], "the strip gave the foreground away before the portal took it")
        self.assertRegex(lines[activated[0]], "the foreground is (its own|the program's)")
        document = self.server.requests_for("/kelpwing/en.txt")
        self.assertEqual(document[0].request_line, "GET /kelpwing/en.txt HTTP/1.0")
        self.assertEqual(document[0].headers.get("user-agent"), USER_AGENT)
        self.assertEqual(len(self.server.requests_for("/kelpwing/counseling_style_52.gif")), 1)
        # The four web views navigate to the document's pages: Wine has no
        # engine to draw them, but the control still fetches each one.
        for page in ("advert", "notice", "headline", "home"):
            self.assertTrue(eventually(lambda: self.server.requests_for("/kelpwing/%s.html" % page), 15),
                            "the view for %s.html asked nothing" % page)

        screen = Screen()
        save_screenshot("screenshots/portal-%s.png" % os.environ.get("LC_ALL", "default"))
        # No frame: brown reaches the left edge; round corners: the very
        # corners show what lies behind.
        self.assertEqual(screen.at(x + 2, y + 300), BROWN)
        self.assertEqual(screen.at(x, y), screen.at(x - 1, y))
        self.assertEqual(screen.at(x + w - 1, y + h - 1), screen.at(x + w, y + h - 1))
        self.assertGreater(screen.count(WHITE, x + 64, y + 9, 136, 32), 30, "the caption 标题文字1 is not drawn")

        self.assertTrue(eventually(lambda: len(tray_icons()) == 1, 10), "no tray icon docked")
        shortcut = pathlib.Path(os.environ.get("XDG_DESKTOP_DIR", pathlib.Path.home() / "Desktop")) / SHORTCUT
        self.assertTrue(eventually(shortcut.exists, 10), "no desktop shortcut")
        self.assertIn(LAUNCHER.encode("utf-16-le"), shortcut.read_bytes(), "the shortcut is not to the launcher")

        # Hidden by the round button, back and centred by a click on the icon.
        click(x + 966, y + 24)
        self.assertTrue(eventually(lambda: window_of(PROGRAM, 998, 636) is None), "the round button did not hide it")
        self.assertEqual(len(tray_icons()), 1)
        icon = tray_icons()[0]
        click(icon[0] + icon[2] // 2, icon[1] + icon[3] // 2)
        self.assertEqual(eventually(lambda: window_of(PROGRAM, 998, 636)), (x, y, w, h), "not shown again, centred")

        self.tray_menu_exit(portal_process)

    def test_parcel_window_opens_over_the_portal_and_closes(self):
        portal_process = self.start()
        x, y, _, _ = self.wait_portal()
        cases = [
            # how it closes
            ("its X", lambda px, py: click(px + 552, py + 19)),
            ("Esc", lambda px, py: (click(px + 300, py + 420), key("Escape"))),
        ]
        for index, (how, close) in enumerate(cases, start=1):
            with self.subTest(closed_by=how):
                click(x + 545 + 32, y + 138 + 14)  # 快件查询
                parcel = eventually(lambda: window_of(PROGRAM, 575, 437), 15)
                self.assertTrue(parcel, "the parcel window did not open")
                self.assertEqual(parcel[:2], ((self.width - 575) // 2, (self.height - 437) // 2))
                # Each opening downloads the document again.
                self.assertEqual(len(self.server.requests_for("/kelpwing/en.txt")), 1 + index)
                # Its title, white on the brown background above the page.
                px, py = parcel[0], parcel[1]
                screen = Screen()
                self.assertEqual(screen.at(px + 104, py + 4), PARCEL_BROWN)
                self.assertGreater(screen.count(WHITE, px + 8, py, 100, 36), 30, "no title")
                close(parcel[0], parcel[1])
                self.assertTrue(eventually(lambda: window_of(PROGRAM, 575, 437) is None), "it did not close")
        self.assertTrue(window_of(PROGRAM, 998, 636), "the portal went too")
        self.tray_menu_exit(portal_process)

    def test_a_second_copy_started_as_the_launcher_is_refused_and_brings_the_portal_back(self):
        first = self.start()
        x, y, w, h = self.wait_portal()
        # Hidden in the tray, as people leave it.
        click(x + 966, y + 24)
        self.assertTrue(eventually(lambda: window_of(PROGRAM, 998, 636) is None), "the round button did not hide it")
        second = self.start(LAUNCHER)

        def box():
            return run_tool("xdotool", "search", "--onlyvisible", "--name", "^提示：$").split()

        self.assertTrue(eventually(box, 30), "no message box titled 提示：")
        self.assertIsNone(window_of(LAUNCHER, 998, 636), "the refused copy showed its window")
        time.sleep(0.5)  # its first paint
        save_screenshot("screenshots/second-copy-%s.png" % os.environ.get("LC_ALL", "default"))
        self.assertIsNone(window_of(PROGRAM, 998, 636), "the portal came before the notice was answered")
        key("Return")
        self.assertEqual(second.wait_exit(15), 0)
        self.assertTrue(first.running())
        self.assertEqual(eventually(lambda: window_of(PROGRAM, 998, 636), 10), (x, y, w, h),
                         "the running portal did not come back, centred")
        self.tray_menu_exit(first)

    def test_with_log_the_program_writes_its_notes_where_the_user_finds_them(self):
        # Started with --log, as a user is told to when the views stay blank.
        local = run_tool("wine", "cmd", "/c", "echo %LOCALAPPDATA%").strip()
        log = pathlib.Path(run_tool("winepath", "-u", local).strip()) / "lanque-portal" / "debug.log"
        if log.exists():
            log.unlink()
        env = {"LANQUE_SETTINGS_HOST": "127.0.0.1:1"}  # a download that fails, so there is a reason to read
        portal_process = self.start(args=["--log"], env=env)
        self.wait_portal()
        self.assertTrue(eventually(lambda: log.exists() and "shown MainWindow" in log.read_text("utf-8", "replace")),
                        "no debug log in %s" % log)
        self.assertIn("download of http://127.0.0.1:1/kelpwing/en.txt: ", log.read_text("utf-8", "replace"))
        self.tray_menu_exit(portal_process)


def scaled(length, dpi):
    """A layout length at `dpi`, rounded as MulDiv rounds (halves away from 0)."""
    return (length * dpi + 48) // 96


def work_area(width, height):
    """The screen less the docked bars, as the window manager reports it."""
    words = run_tool("xprop", "-root", "_NET_WORKAREA").replace(",", " ").split()
    numbers = [int(w) for w in words if w.isdigit()]
    return tuple(numbers[:4]) if len(numbers) >= 4 else (0, 0, width, height)


def placed(screen, work, size):
    """Where the kit puts a centred window: centred on the screen, kept
    inside the work area, its top-left corner the work area's when larger."""
    origin = []
    for axis in (0, 1):
        first, length = work[axis], work[axis + 2]
        at = (screen[axis] - size[axis]) // 2
        origin.append(first if size[axis] >= length else min(max(at, first), first + length - size[axis]))
    return tuple(origin)


def set_display_scale(dpi):
    """Wine's display scale; each program started from here on reads it."""
    run_tool("wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d",
             str(dpi), "/f")


def shown_windows(log):
    """What the kit's log says of each window it showed: its outer rectangle
    (left, top, right, bottom), dpi, monitor and work area as Windows has
    them, by window name."""
    found = {}
    text = log.read_text("utf-8", "replace") if log.exists() else ""
    for m in re.finditer(r"shown (\w+) at (-?\d+) (-?\d+) (-?\d+) (-?\d+) dpi (\d+) monitor (-?\d+) (-?\d+) (-?\d+) "
                         r"(-?\d+) work (-?\d+) (-?\d+) (-?\d+) (-?\d+)", text):
        n = [int(v) for v in m.groups()[1:]]
        found[m.group(1)] = {"rect": tuple(n[0:4]), "dpi": n[4], "monitor": tuple(n[5:9]), "work": tuple(n[9:13])}
    return found


class Scale(PortalSession):
    """The strip and the portal at 100, 125, 150 and 200 % display scale:
    each length of the layout times dpi / 96 as Windows sees the windows,
    the portal centred on the screen and kept inside the work area, its
    corners cut round where they are on the screen, the tray icon's size;
    a screenshot of each."""

    def tearDown(self):
        super().tearDown()
        set_display_scale(96)

    def test_every_display_scale(self):
        for dpi in (96, 120, 144, 192):
            with self.subTest(dpi=dpi):
                set_display_scale(dpi)
                log = self.folder.parent / ("debug-%d.log" % dpi)
                program = self.start(env={"LANQUE_DEBUG_LOG": str(log)})
                self.assertTrue(eventually(lambda: "MainWindow" in shown_windows(log), 30), "no portal shown")
                time.sleep(1)  # its first paint
                shown = shown_windows(log)
                strip, portal = shown["SplashWindow"], shown["MainWindow"]
                self.assertEqual((strip["dpi"], portal["dpi"]), (dpi, dpi))
                monitor, work = portal["monitor"], portal["work"]
                screen_size = (monitor[2] - monitor[0], monitor[3] - monitor[1])

                left, top, right, bottom = strip["rect"]
                self.assertEqual((right - left, bottom - top), (scaled(203, dpi), scaled(14, dpi)))
                self.assertEqual((left, top), ((screen_size[0] - right + left) // 2, (screen_size[1] - bottom + top) // 2))

                left, top, right, bottom = portal["rect"]
                size = (scaled(998, dpi), scaled(636, dpi))
                self.assertEqual((right - left, bottom - top), size)
                self.assertEqual((left, top), placed(screen_size, (work[0], work[1], work[2] - work[0],
                                                                    work[3] - work[1]), size))
                save_screenshot("screenshots/portal-%ddpi.png" % dpi)
                screen = Screen()
                # On the screen: brown at the left edge's middle; the caption
                # 标题文字1 white within its scaled box; the top-left corner,
                # where something lies beside it, cut round.
                self.assertEqual(screen.at(left + 2, top + min(bottom - top, self.height - top) // 2), BROWN)
                self.assertGreater(screen.count(WHITE, left + scaled(64, dpi), top + scaled(9, dpi),
                                                scaled(136, dpi), scaled(32, dpi)), 30, "the caption is not drawn")
                if left > 0:
                    self.assertEqual(screen.at(left, top), screen.at(left - 1, top), "the corner is not cut")
                    self.assertNotEqual(screen.at(left + scaled(15, dpi), top), screen.at(left - 1, top))
                # The tray icon's picture is made at the tray's size for the
                # dpi, not stretched by the shell from 16 pixels.
                tray_size = {96: 16, 120: 20, 144: 24, 192: 32}[dpi]
                self.assertIn("tray icon %d px at %d dpi" % (tray_size, dpi), log.read_text("utf-8", "replace"))
                program.process.kill()
                program.process.wait()
                self.assertTrue(eventually(lambda: not x_windows(PROGRAM), 10))


if __name__ == "__main__":
    program_path, site = sys.argv[1], sys.argv[2]
    suite = unittest.TestSuite()
    loader = unittest.TestLoader()
    names = sys.argv[3:]
    # NAME runs Portal.NAME; Scale runs the display-scale group.
    for name in names or [None]:
        if name == "Scale":
            suite.addTests(loader.loadTestsFromTestCase(Scale))
        elif name:
            suite.addTests(loader.loadTestsFromName("Portal." + name, sys.modules["__main__"]))
        else:
            suite.addTests(loader.loadTestsFromTestCase(Portal))
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
