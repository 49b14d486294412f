"""A page's window at 150 % display scale under Wine: browser_host_tests opens
it as a page's window.open would and checks its sizes at the monitor's scale;
here the prefix is set to 144 dpi first, and the window, held on the screen,
is photographed (screenshots/page-window-144dpi.png) and found on the X
display at its scaled size.

    popup_scale_test.py browser_host_tests.exe
"""

import os
import pathlib
import re
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "win32-kit"))
from winsession import Program, eventually, run_tool, save_screenshot, x_windows

DPI = 144
TEST = "BrowserHostTest.PageWindowInCssPixelsAtItsMonitorsScale"
program_path = None


def set_display_scale(dpi):
    """Wine's display scale; each program started from here on reads it."""
    run_tool("wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d",
             str(dpi), "/f")


class PageWindowScale(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        set_display_scale(DPI)

    def tearDown(self):
        set_display_scale(96)
        self.scratch.cleanup()

    def test_page_window_at_150_percent(self):
        release = pathlib.Path(self.scratch.name) / "release"
        program = Program(program_path, args=("--gtest_filter=" + TEST,), cwd=self.scratch.name,
                          env={"LANQUE_TEST_HOLD": release.name})
        try:
            found = program.wait_for("page window at ", timeout=60)
            self.assertTrue(found, "no page window:\n" + "\n".join(program.lines))
            print(found[1])
            numbers = [int(n) for n in re.findall(r"-?\d+", found[1])]
            left, top, right, bottom, client_width, client_height, dpi = numbers
            self.assertEqual(dpi, DPI, "the program does not see the prefix's scale")
            self.assertEqual((client_width, client_height), (750, 450), "500 x 300 CSS pixels at 150 %")
            self.assertEqual((left, top), (45, 60), "30, 40 CSS pixels at 150 %")
            # On the X display: Wine's window for it, the content's size at
            # least (the window manager may draw the frame itself).
            program_name = pathlib.Path(program_path).name

            def shown():
                return [w for w in x_windows(program_name) if w[2] >= client_width and w[3] >= client_height and
                        w[2] <= right - left and w[3] <= bottom - top]

            self.assertTrue(eventually(shown, 10), "not on the screen: %s" % x_windows(program_name))
            time.sleep(1)  # its first paint
            save_screenshot("screenshots/page-window-%ddpi.png" % DPI)
        finally:
            release.touch()
            code = program.wait_exit(60)
            output = "\n".join(program.lines)
            if code is None:
                program.end()
        self.assertEqual(code, 0, output)


if __name__ == "__main__":
    program_path = sys.argv[1]
    suite = unittest.TestLoader().loadTestsFromTestCase(PageWindowScale)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
