"""What the Windows GUI tests drive: programs under Wine (the kit's driver over
pipes, the portal itself) and the X display Wine draws on (xdotool, xwininfo,
ImageMagick). Run inside scripts/test-windows, which provides the display,
the tray host, the Wine prefix and a scratch home."""

import os
import pathlib
import re
import subprocess
import threading
import time
import unittest


def run_tool(*args):
    """Standard output of a command; empty when it failed."""
    try:
        return subprocess.run(args, capture_output=True, check=True, timeout=30).stdout.decode("utf-8", "replace")
    except (subprocess.CalledProcessError, subprocess.TimeoutExpired, OSError):
        return ""


def eventually(condition, timeout=10.0):
    """Polls `condition` every 50 ms until it holds or `timeout` passes."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            return value
        time.sleep(0.05)


# Pointer and keyboard through xdotool; each returns once the X server has it.
def move(x, y):
    # --sync waits for the pointer to move, forever if it is there already.
    if run_tool("xdotool", "getmouselocation").split()[:2] != ["x:%d" % x, "y:%d" % y]:
        run_tool("xdotool", "mousemove", "--sync", str(x), str(y))


def click(x, y, button=1, modifiers=None):
    move(x, y)
    args = ["xdotool"]
    if modifiers:
        args += ["keydown", modifiers]
    args += ["click", str(button)]
    if modifiers:
        args += ["keyup", modifiers]
    run_tool(*args)


def double_click(x, y):
    move(x, y)
    run_tool("xdotool", "click", "--repeat", "2", "--delay", "80", "1")


def key(keys):
    run_tool("xdotool", "key", keys)


def drag(from_x, from_y, to_x, to_y, steps=10):
    """Presses, moves in steps and releases, at a person's pace: a window
    manager that takes over a move needs a moment to grab the pointer."""
    move(from_x, from_y)
    run_tool("xdotool", "mousedown", "1")
    for i in range(1, steps + 1):
        move(from_x + (to_x - from_x) * i // steps, from_y + (to_y - from_y) * i // steps)
        time.sleep(0.3 if i == 1 else 0.05)
    time.sleep(0.2)
    run_tool("xdotool", "mouseup", "1")


def screen_size():
    match = re.search(r"dimensions:\s+(\d+)x(\d+)", run_tool("xdpyinfo"))
    return (int(match.group(1)), int(match.group(2))) if match else (0, 0)


class Screen:
    """A picture of the whole screen."""

    def __init__(self):
        self.width, self.height = screen_size()
        self.pixels = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], capture_output=True,
                                     timeout=30).stdout

    def at(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def count(self, colour, left, top, width, height):
        return sum(self.at(x, y) == colour for y in range(top, top + height) for x in range(left, left + width))


def save_screenshot(path):
    pathlib.Path(path).parent.mkdir(parents=True, exist_ok=True)
    run_tool("import", "-window", "root", str(path))


def tray_icons(program="explorer.exe"):
    """Places (x, y, width, height) of the icons docked in trayer. Wine's
    icons belong to its desktop process, explorer.exe, whoever added them."""
    found = []
    for host in run_tool("xdotool", "search", "--onlyvisible", "--class", "^trayer$").split():
        for line in run_tool("xwininfo", "-tree", "-id", host).splitlines():
            m = re.search(r'\("%s"' % re.escape(program) + r'.*?(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)', line)
            if m:
                found.append((int(m.group(3)), int(m.group(4)), int(m.group(1)), int(m.group(2))))
    return found


def x_windows(program):
    """The program's X windows on screen: (x, y, width, height, name), by
    their WM_CLASS, which Wine sets to the executable's name."""
    found = []
    ids = run_tool("xdotool", "search", "--onlyvisible", "--class", "^%s$" % re.escape(program)).split()
    for window in ids:
        info = run_tool("xwininfo", "-id", window)
        values = dict(re.findall(r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):\s+(-?\d+)",
                                 info, re.M))
        name = re.search(r'xwininfo: Window id: \S+ "(.*)"', info)
        if len(values) == 4 and "IsViewable" in info and int(values["Width"]) > 1:
            found.append((int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
                          int(values["Width"]), int(values["Height"]), name.group(1) if name else ""))
    return found


class Program:
    """A program under Wine with pipes to its standard input and output; each
    output line is kept."""

    def __init__(self, path, args=(), env=None, cwd=None, errors=None):
        """`errors`: a file its standard error goes to (Wine's debug channels)."""
        environment = dict(os.environ)
        environment.update(env or {})
        self.errors = open(errors, "wb") if errors else None
        self.process = subprocess.Popen(["wine", str(path), *args], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=self.errors or subprocess.DEVNULL, env=environment, cwd=cwd)
        self.lines = []
        self._lock = threading.Lock()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        for raw in self.process.stdout:
            with self._lock:
                self.lines.append(raw.decode("utf-8", "replace").rstrip("\r\n"))

    def send(self, command):
        self.process.stdin.write((command + "\n").encode("utf-8"))
        self.process.stdin.flush()

    def wait_for(self, prefix, start=0, timeout=15.0):
        """The first line at or after `start` that starts with `prefix`, and its
        index; None on time-out."""

        def find():
            with self._lock:
                for i in range(start, len(self.lines)):
                    if self.lines[i].startswith(prefix):
                        return i, self.lines[i]
            return None

        return eventually(find, timeout)

    def request(self, command, answer_prefix, timeout=15.0):
        """Sends a command; its answer line, or "" on time-out."""
        start = len(self.lines)
        self.send(command)
        found = self.wait_for(answer_prefix, start, timeout)
        return found[1] if found else ""

    def lines_from(self, start, prefix):
        with self._lock:
            return [line for line in self.lines[start:] if line.startswith(prefix)]

    def line_count(self):
        with self._lock:
            return len(self.lines)

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=15.0):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def end(self):
        """Closes its input (the driver ends then) and makes sure it is gone."""
        try:
            self.process.stdin.close()
        except OSError:
            pass
        if self.wait_exit(5) is None:
            self.process.kill()
            self.process.wait()


class Driver(Program):
    """The kit's driver: commands on standard input, events on output."""

    def __init__(self, path, env=None):
        super().__init__(path, env=env)
        if not self.wait_for("ready", timeout=30):
            raise RuntimeError("the driver did not start")

    def sync(self):
        self.request("sync", "synced")

    def info(self, window):
        """The window as Windows sees it: visible, iconic, zoomed, enabled, x,
        y, w, h (outer), cx, cy, cw, ch (client on screen), owner, ...; None
        when it does not exist."""
        answer = self.request("info " + window, "info " + window)
        words = answer.split()[2:]
        if not words or words[0] == "none":
            return None
        return {words[i]: int(words[i + 1]) for i in range(0, len(words) - 1, 2)}

    def open_shown(self, window):
        """Opens a window (not modal) and waits until it is on screen."""
        if not self.request("open " + window, "opened " + window):
            return None
        return self.wait_shown(window)

    def wait_shown(self, window):
        def shown():
            info = self.info(window)
            return info if info and info["visible"] else None

        info = eventually(shown)
        if info:
            time.sleep(0.3)  # its first paint
        return info


class GuiTest(unittest.TestCase):
    """A fresh driver per test; a screenshot under failures/ when one fails."""

    driver_path = None

    def setUp(self):
        self.driver = Driver(self.driver_path)

    def tearDown(self):
        outcome = getattr(self, "_outcome", None)
        failed = outcome is not None and not outcome.success
        if failed:
            save_screenshot(pathlib.Path("failures") / (self.id() + ".png"))
        self.driver.end()

    def events_from(self, start, window):
        """Kind and control of the driver's event lines for `window` from line
        `start` on, e.g. "pressed btn"; timer ticks left out."""
        events = []
        for line in self.driver.lines_from(start, "event %s " % window):
            words = line.split()
            if words[2] != "tick":
                events.append(words[2] + " " + words[3])
        return events


def main(test_module_globals, argv):
    """TEST.py PROGRAM [GROUP...]: runs the tests of the groups (classes, or
    Class.test_name for one), all without any."""
    import sys
    program, groups = argv[1], argv[2:]
    GuiTest.driver_path = program
    loader = unittest.TestLoader()
    suite = unittest.TestSuite()
    module = sys.modules["__main__"]
    for name, value in test_module_globals.items():
        if isinstance(value, type) and issubclass(value, unittest.TestCase) and value.__module__ == "__main__":
            if not groups or name in groups:
                suite.addTests(loader.loadTestsFromTestCase(value))
    for group in groups:
        if "." in group:
            suite.addTests(loader.loadTestsFromName(group, module))
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
