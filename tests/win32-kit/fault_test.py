"""The real lanque-portal.exe under Wine in the fault rows of the Linux
program (tests/gui-faults) that apply on Windows: settings documents that do
not arrive, arrive in part or arrive meant to hurt; consultation pictures cut
off, damaged or declaring huge sizes; ends asked for from outside. Each row
is one entry of a table and one test; every row ends with the portal healthy
and "退出" in the tray menu ending it with 0, or with the end it asks for.

Wine draws no pages (no HTML engine), so a view's navigation is told by the
request the server sees for its page.

    fault_test.py lanque-portal.exe SITE PICTURES TABLE...
TABLE: Network, Hostile, Picture, Ending or Waiting; TABLE.test_ROW for one row.
"""

import dataclasses
import os
import pathlib
import re
import subprocess
import sys
import time
import unittest
from typing import Callable, Optional

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import portal_test
from portal_test import PROGRAM, PortalSession, window_of
from winsession import Screen, click, eventually, key, run_tool, save_screenshot, tray_icons, x_windows

DOCUMENT = "/kelpwing/en.txt"
PICTURE = "/kelpwing/counseling_style_52.gif"
# The pages of the views in the order of the Linux rows' letters:
# advertisement, content, notice, headline.
VIEW_PAGES = ("/kelpwing/advert.html", "/kelpwing/home.html", "/kelpwing/notice.html", "/kelpwing/headline.html")
VIEW_KEYS = ("广告网址", "网页网址", "公告网址", "标题公告")
# What the views show before the document's addresses replace it: never
# asked for, whatever the document holds.
INITIAL_PAGES = ("/ad.html", "/pingtairuanjian/you2.html", "/search/")
SHORTCUT = "岚鹊淘宝互刷软件.lnk"
# Peak resident memory of the program's process that a row may reach, as on Linux.
MEMORY_BOUND_KIB = 600 * 1024
PICTURE_RED = (200, 30, 40)  # every sample's every frame at (1, 1)
pictures = None


def cp936(text):
    return text.encode("cp936")


def entry(key, value):
    """One KEY[value]KEY line; `value` in bytes, as sent."""
    return cp936(key + "[") + value + cp936("]" + key) + b"\r\n"


def closed_port():
    """A loopback port nobody listens on."""
    import socket
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Stage:
    """What a row prepares before the program starts: the server's answers
    and the program's environment."""

    def __init__(self, server, env, folder):
        self.server, self.env, self.folder = server, env, folder

    def page(self, path):
        return self.server.url(path).encode("ascii")

    def document(self, replaced=None):
        """The demo site's document for this server in CP936, `replaced`
        giving raw values (bytes) for some keys."""
        text = (pathlib.Path(portal_test.site) / DOCUMENT.lstrip("/")).read_bytes().decode("cp936")
        replaced = replaced or {}
        out = b""
        for m in re.finditer(r"^([^;\s][^\[]*)\[(.*)\]\1\r?$", text, re.M):
            name, value = m.group(1), m.group(2).replace("{{host}}", self.server.host)
            out += entry(name, replaced.get(name, cp936(value)))
        return out

    def serve_document(self, body, status=200):
        self.server.serve(DOCUMENT, body, status)


def partial_document(s):
    """Whole values up to 公告网址, whose end marker is cut off."""
    return (entry("广告网址", s.page(VIEW_PAGES[0])) + entry("网页网址", s.page(VIEW_PAGES[1])) +
            entry("标题文字1", cp936("岚鹊任务平台")) + cp936("公告网址[") + s.page(VIEW_PAGES[2]))


REST_OF_PARTIAL = cp936("]公告网址\r\n标题文字3[联系客服]标题文字3\r\n")


@dataclasses.dataclass
class DocumentRow:
    name: str
    arrange: Callable[[Stage], None]
    views: str  # per view: P its page asked for, B not (Linux: a page shown, blank)
    captions: str  # left and right: T drawn, B not
    # What the debug log says of the document's download: a pattern; "" for nothing.
    problem: str = ""
    seen: tuple = ()
    unseen: tuple = ()
    check: Optional[Callable] = None


def stalled(s, prefix):
    s.server.stall(DOCUMENT, prefix, REST_OF_PARTIAL)
    s.env["LANQUE_STALL_TIMEOUT"] = "2"


def set_env(**values):
    return lambda s: s.env.update(values)


def redirect_loop(s):
    s.server.redirect(DOCUMENT, "/loop/a")
    s.server.redirect("/loop/a", s.server.url("/loop/b"))
    s.server.redirect("/loop/b", DOCUMENT)


def redirect_to_local_file(s):
    # Were it followed, this document would send the views to the server.
    local = s.folder / "local.txt"
    local.write_bytes(s.document())
    s.server.redirect(DOCUMENT, "file:///" + str(local).lstrip("/"))


def over_the_cap(s):
    # 40 MiB with the cap at 8: a key past 8 MiB never arrives.
    body = entry("网页网址", s.page(VIEW_PAGES[1])) + entry("标题文字1", cp936("岚鹊"))
    body = body.ljust(9 << 20, b" ") + entry("广告网址", s.page(VIEW_PAGES[0]))
    s.serve_document(body.ljust(40 << 20, b" "))
    s.env["LANQUE_BODY_CAP"] = str(8 << 20)


def loop_followed_a_while(row, s):
    asked = len(s.server.requests_for(DOCUMENT))
    row.assertGreaterEqual(asked, 2, "the redirects were not followed at all")
    row.assertLessEqual(asked, 10, "the loop was followed too long")


NETWORK_ROWS = [
    DocumentRow("refused_connection", set_env(LANQUE_SETTINGS_HOST="127.0.0.1:%d" % closed_port()), "BBBB", "BB",
                problem=r"connection refused|cannot connect"),
    DocumentRow("unknown_host", set_env(LANQUE_SETTINGS_HOST="nonexistent.invalid"), "BBBB", "BB",
                problem=r"host not found"),
    DocumentRow("no_route", set_env(LANQUE_SETTINGS_HOST="192.0.2.1:80", LANQUE_CONNECT_TIMEOUT="2"), "BBBB", "BB",
                problem=r"cannot connect|timed out connecting"),
    DocumentRow("stalled_before_the_headers",
                lambda s: (s.server.stall_before_headers(DOCUMENT), s.env.update(LANQUE_STALL_TIMEOUT="2")),
                "BBBB", "BB", problem=r"timed out waiting for data \(2 s\)", seen=(DOCUMENT,)),
    DocumentRow("stalled_before_the_body", lambda s: stalled(s, b""), "BBBB", "BB",
                problem=r"timed out waiting for data \(2 s\)", seen=(DOCUMENT,)),
    DocumentRow("stalled_mid_body", lambda s: stalled(s, partial_document(s)), "PPBB", "TB",
                problem=r"timed out waiting for data \(2 s\)"),
    DocumentRow("closed_mid_body", lambda s: s.server.cut(DOCUMENT, partial_document(s), len(partial_document(s)) * 4),
                "PPBB", "TB", problem=r"connection closed before the answer was complete"),
    # The default cap: the announced size alone must not take memory.
    DocumentRow("announced_300_mib_body", lambda s: s.server.cut(DOCUMENT, partial_document(s), 300 << 20),
                "PPBB", "TB", problem=r"connection closed before the answer was complete"),
    # Past what 32 bits count.
    DocumentRow("announced_8_gib_body", lambda s: s.server.cut(DOCUMENT, partial_document(s), 8 << 30),
                "PPBB", "TB", problem=r"connection closed before the answer was complete"),
    DocumentRow("redirect_loop", redirect_loop, "BBBB", "BB", problem=r"too many redirects",
                check=loop_followed_a_while),
    DocumentRow("redirect_to_a_local_file", redirect_to_local_file, "BBBB", "BB",
                problem=r"redirected to an address that is not http or https", seen=(DOCUMENT,)),
    DocumentRow("redirect_to_ftp", lambda s: s.server.redirect(DOCUMENT, "ftp://%s/en.txt" % s.server.host),
                "BBBB", "BB", problem=r"redirected to an address that is not http or https", seen=(DOCUMENT,)),
    DocumentRow("not_found_page", lambda s: s.serve_document(b"<html>not found</html>", 404), "BBBB", "BB",
                problem=r"HTTP 404", seen=(DOCUMENT,)),
    DocumentRow("server_error_page",
                lambda s: s.serve_document(b"<html><body><h1>500 Internal Server Error</h1></body></html>", 500),
                "BBBB", "BB", problem=r"HTTP 500", seen=(DOCUMENT,)),
    # The status is not looked at.
    DocumentRow("error_page_holding_keys", lambda s: s.serve_document(s.document(), 500), "PPPP", "TT",
                problem=r"HTTP 500"),
    DocumentRow("body_over_the_cap", over_the_cap, "BPBB", "TB", problem=r"body larger than the cap \(8388608 bytes\)"),
]


def every_address(value):
    """The same hostile value for every page and browser command."""

    def arrange(s):
        v = value(s)
        keys = ("广告网址", "公告网址", "标题公告", "网页网址", "任务大厅", "发布任务", "接手任务", "购买碎银", "单号工具",
                "淘宝小号")
        s.serve_document(s.document(dict.fromkeys(keys, v)))

    return arrange


def local_page(s):
    # A page of the server's: were the file loaded, its page would be asked for.
    page = s.folder / "page.html"
    page.write_bytes(b"<body><img src='" + s.page("/local-file-loaded.gif") + b"'>file</body>")
    return b"file:///" + str(page).lstrip("/").encode("utf-8")


def hundred_thousand_keys(s):
    decoy = s.page("/decoy")
    keys = b"".join(entry("键%d" % i, decoy) for i in range(100000))
    s.serve_document(keys + s.document())


def megabyte_caption(s):
    s.serve_document(s.document({"标题文字1": cp936("岚鹊") * (1 << 18)}))


def caption_kept_in_its_label(row, s):
    # Cut at the label's edge: nothing white between the picture box and
    # the right caption.
    x, y = row.portal[:2]
    screen = Screen()
    row.assertEqual(sum(is_white(screen.at(x + dx, y + dy)) for dx in range(600, 855) for dy in range(9, 41)), 0,
                    "the caption ran past its label")


HOSTILE_ROWS = [
    # Bytes no CP936 text holds; a high byte starts a two-byte character
    # whatever follows it, so each is paired with a byte no marker starts with.
    DocumentRow("invalid_code_page_bytes",
                lambda s: s.serve_document(b"\x80\xff\x81 \r\n" + s.document(
                    {"标题文字1": b"\x80\xff" + cp936("平台") + b"\xff!"}) + b"\xff\x80\r\n"),
                "PPPP", "TT"),
    DocumentRow("text_after_a_nul_is_ignored",
                lambda s: s.serve_document(entry("网页网址", s.page(VIEW_PAGES[1])) + entry("标题文字3", cp936("联系客服")) +
                                           b"\0" + entry("广告网址", s.page(VIEW_PAGES[0])) +
                                           entry("标题文字1", cp936("岚鹊"))),
                "BPBB", "BT"),
    DocumentRow("hundred_thousand_keys", hundred_thousand_keys, "PPPP", "TT", unseen=("/decoy",)),
    DocumentRow("megabyte_caption", megabyte_caption, "PPPP", "TT", check=caption_kept_in_its_label),
    DocumentRow("javascript_addresses", every_address(lambda s: b"javascript:alert(1)"), "BBBB", "TT"),
    DocumentRow("file_addresses", every_address(local_page), "BBBB", "TT", unseen=("/local-file-loaded.gif",)),
    DocumentRow("windows_file_addresses", every_address(lambda s: b"C:\\windows\\win.ini"), "BBBB", "TT"),
    DocumentRow("data_addresses",
                every_address(lambda s: b"data:text/html,<img src='" + s.page("/data-loaded.gif") + b"'>"),
                "BBBB", "TT", unseen=("/data-loaded.gif",)),
    DocumentRow("custom_scheme_addresses", every_address(lambda s: b"foo:bar"), "BBBB", "TT"),
    DocumentRow("control_characters",
                lambda s: s.serve_document(s.document({
                    "网页网址": s.page(VIEW_PAGES[1]) + b"?q=\x01\x02\x1b[0m\x7f",
                    "广告网址": s.page(VIEW_PAGES[0]) + b"\t\r\n",
                    "单号工具": s.page("/kelpwing/tracking.html") + b"?a=\x01\n\tb c",
                    "淘宝小号": s.page("/kelpwing/accounts.html") + b"\x07\x1b",
                    "标题文字1": b"A\x01\x07\x1b[2J\r\nB\tC",
                })),
                "PPPP", "TT"),
]


def is_white(c):
    return c is not None and min(c) >= 250


def caption_states(x, y):
    """One letter per caption (left, right): T text drawn, B none, ? unsure."""
    screen = Screen()
    states = ""
    # 透明标签1 (its right end lies under the picture box) and 透明标签2.
    for left, right in ((64, 505), (861, 940)):
        count = sum(is_white(screen.at(x + dx, y + dy)) for dx in range(left, right) for dy in range(9, 41))
        states += "B" if count == 0 else "T" if count > 10 else "?"
    return states


def peak_memory_kib(folder):
    """Peak resident memory of the program started from `folder`; 0 when it
    cannot be read. Wine runs it in a process of its own, not the one
    started (that is start.exe, which waits for it), named by its path: the
    Windows one for a 64-bit program, the Unix one for a 32-bit one."""
    names = [(str(folder).replace("/", "\\") + "\\" + PROGRAM).encode(), (str(folder) + "/" + PROGRAM).encode()]
    peaks = [0]
    for proc in pathlib.Path("/proc").iterdir():
        try:
            if proc.name.isdigit() and any(name in (proc / "cmdline").read_bytes() for name in names):
                m = re.search(r"^VmHWM:\s+(\d+) kB", (proc / "status").read_text(), re.M)
                peaks.append(int(m.group(1)) if m else 0)
        except OSError:
            continue
    return max(peaks)


class FaultSession(PortalSession):
    """A row's server, folder and program; the checks every row makes."""

    def setUp(self):
        super().setUp()
        # The tray host drops the icons of the previous row's program only
        # after a moment; each row counts its own from an empty tray.
        eventually(lambda: tray_icons() == [], 15)
        self.log = self.folder.parent / "debug.log"
        self.env["LANQUE_DEBUG_LOG"] = str(self.log)
        self.stage = Stage(self.server, self.env, self.folder.parent)
        self.shortcut = pathlib.Path(os.environ.get("XDG_DESKTOP_DIR", pathlib.Path.home() / "Desktop")) / SHORTCUT
        # Each row's start-up must write it anew.
        self.shortcut.unlink(missing_ok=True)
        self.portal = None

    def log_lines(self):
        return self.log.read_text("utf-8", "replace").splitlines() if self.log.exists() else []

    def asked(self, path):
        return bool(self.server.requests_for(path))

    def start_portal(self):
        program = self.start()
        self.portal = self.wait_portal()
        return program

    def expect_healthy_and_exit(self, program):
        """The program runs, its portal where it came, no message box; its
        tray menu's 退出 ends it with 0 and takes the icon away."""
        self.assertTrue(program.running(), "the program ended")
        self.assertEqual(window_of(PROGRAM, 998, 636), self.portal, "the portal is gone or moved")
        self.assertFalse(run_tool("xdotool", "search", "--onlyvisible", "--name", "^提示：$").split(),
                         "a message box was shown")
        peak = peak_memory_kib(self.folder)
        self.assertGreater(peak, 0)
        self.assertLess(peak, MEMORY_BOUND_KIB, "peak resident memory in KiB")
        self.tray_menu_exit(program)


class DocumentFaults(FaultSession):
    """A settings document's row: the window comes, nothing is shown to the
    user, and what did arrive is used as far as it goes."""

    def run_row(self, row):
        row.arrange(self.stage)
        program = self.start_portal()
        x, y = self.portal[:2]
        for path in [p for p, v in zip(VIEW_PAGES, row.views) if v == "P"] + list(row.seen):
            self.assertTrue(eventually(lambda: self.asked(path), 15), "the server never saw " + path)
        self.assertTrue(eventually(self.shortcut.exists, 10), "the start-up did not run to its end (no shortcut)")
        # A view sent nowhere, or somewhere it must not go, has had its time.
        time.sleep(1.5)
        views = "".join("P" if self.asked(p) else "B" for p in VIEW_PAGES)
        self.assertEqual(views, row.views, "views asked for their pages (P) or not (B)")
        for path in INITIAL_PAGES + tuple(row.unseen):
            self.assertFalse(self.asked(path), "the server saw " + path)
        eventually(lambda: caption_states(x, y) == row.captions, 5)
        captions = caption_states(x, y)
        self.assertEqual(captions, row.captions, "captions drawn (T) or not (B)")
        problems = [m.group(1) for m in map(re.compile(r"download of \S+/kelpwing/en\.txt: (.*)").search,
                                            self.log_lines()) if m]
        if row.problem:
            self.assertTrue(problems and re.search(row.problem, problems[0]), "the download's problem: %s" % problems)
        else:
            self.assertEqual(problems, [], "a sound document was logged as a failed download")
        if row.check:
            row.check(self, self.stage)
        self.expect_healthy_and_exit(program)


class Network(DocumentFaults):
    """Settings documents that do not arrive, arrive in part, or arrive from
    the wrong place."""


class Hostile(DocumentFaults):
    """Settings documents meant to hurt."""


def add_rows(case, rows, method="run_row"):
    for row in rows:
        setattr(case, "test_" + row.name, lambda self, row=row: getattr(self, method)(row))


add_rows(Network, NETWORK_ROWS)
add_rows(Hostile, HOSTILE_ROWS)


# --- pictures -----------------------------------------------------------------------------

def sample(name):
    return (pathlib.Path(pictures) / name).read_bytes()


def le16(v):
    return bytes((v & 0xFF, (v >> 8) & 0xFF))


def le32(v):
    return le16(v & 0xFFFF) + le16(v >> 16)


def lzw_of_index_one(pixels):
    """LZW data (code size 2) for `pixels` pixels of colour index 1: a clear
    code before each pixel keeps every code 3 bits wide."""
    codes = [4, 1] * pixels + [5]
    packed, bits, count = bytearray(), 0, 0
    for code in codes:
        bits |= code << count
        count += 3
        while count >= 8:
            packed.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        packed.append(bits & 0xFF)
    blocks = bytearray([2])
    for at in range(0, len(packed), 255):
        chunk = packed[at:at + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\0")


def gif(screen_width, screen_height, frames, frame_width, frame_height, coded=None):
    """A looping GIF of red frames; the data of each covers `coded` pixels at most."""
    out = b"GIF89a" + le16(screen_width) + le16(screen_height) + bytes((0x80, 0, 0, 0, 0, 0) + PICTURE_RED)
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    pixels = frame_width * frame_height if coded is None else min(coded, frame_width * frame_height)
    data = lzw_of_index_one(pixels)
    frame = b"\x21\xf9\x04\x00" + le16(2) + b"\x00\x00" + b"\x2c" + le16(0) + le16(0) + le16(frame_width) + \
        le16(frame_height) + b"\x00" + data
    return out + frame * frames + b"\x3b"


def cut(data):
    return data[:len(data) // 2]


def patched(data, changes):
    """`data` with bytes put at offsets: {offset: bytes}."""
    b = bytearray(data)
    for at, value in changes.items():
        b[at:at + len(value)] = value
    return bytes(b)


def jpeg_frame_header(data):
    at = data.find(b"\xff\xc0")
    assert at > 0, "no baseline frame header"
    return at


def bmp_declaring(side):
    header = b"BM" + le32(70) + le32(0) + le32(54) + le32(40) + le32(side) + le32(side) + le16(1) + le16(24) + \
        le32(0) * 6
    return header.ljust(70, b"\x55")


@dataclasses.dataclass
class PictureRow:
    name: str
    picture: Callable[[], bytes]
    shown: bool


PICTURE_ROWS = [
    # Sound pictures of each kind: the box can tell shown from empty.
    PictureRow("sound_jpeg", lambda: sample("sample.jpg"), True),
    PictureRow("sound_gif", lambda: sample("sample.gif"), True),
    PictureRow("sound_bmp", lambda: sample("sample.bmp"), True),
    PictureRow("sound_ico", lambda: sample("sample.ico"), True),
    PictureRow("sound_pcx", lambda: sample("sample24.pcx"), True),

    PictureRow("truncated_jpeg", lambda: cut(sample("sample.jpg")), False),
    PictureRow("truncated_gif", lambda: cut(sample("sample.gif")), False),
    PictureRow("truncated_bmp", lambda: cut(sample("sample.bmp")), False),
    PictureRow("truncated_ico", lambda: cut(sample("sample.ico")), False),
    PictureRow("truncated_pcx", lambda: cut(sample("sample24.pcx")), False),

    PictureRow("corrupt_jpeg_precision",
               lambda: (lambda b: patched(b, {jpeg_frame_header(b) + 4: b"\x07"}))(sample("sample.jpg")), False),
    PictureRow("corrupt_gif_without_colour_tables",
               lambda: (lambda b: patched(b, {10: bytes([b[10] & 0x7F])}))(sample("sample.gif")), False),
    PictureRow("corrupt_bmp_bit_depth", lambda: patched(sample("sample.bmp"), {28: b"\x07"}), False),
    PictureRow("corrupt_ico_offset", lambda: patched(sample("sample.ico"), {18: b"\xff\xff"}), False),
    PictureRow("corrupt_pcx_planes", lambda: patched(sample("sample24.pcx"), {65: b"\x02"}), False),

    # Decompression bombs: a few bytes declaring pictures of gigabytes.
    PictureRow("bomb_jpeg_65535_square",
               lambda: (lambda b: patched(b, {jpeg_frame_header(b) + 5: b"\xff" * 4}))(sample("sample.jpg")), False),
    PictureRow("bomb_gif_screen_65535_square", lambda: gif(65535, 65535, 1, 1, 1), False),
    PictureRow("bomb_gif_frame_65535_square", lambda: gif(2, 2, 1, 65535, 65535, 4), False),
    PictureRow("bomb_bmp_100000_square", lambda: bmp_declaring(100000), False),
    PictureRow("bomb_pcx_9000_square",
               lambda: patched(sample("sample24.pcx"), {8: le16(9000), 10: le16(9000), 66: le16(9000)}), False),

    # Ten thousand frames: the first ones play, the program goes on.
    PictureRow("gif_of_ten_thousand_frames", lambda: gif(83, 30, 10000, 8, 8), True),
]


class Picture(FaultSession):
    """Consultation pictures meant to hurt: the window comes, the program
    keeps running in bounded memory, and only a sound picture is shown."""

    def run_row(self, row):
        self.server.serve(PICTURE, row.picture())
        program = self.start_portal()
        x, y = self.portal[:2]
        self.assertTrue(self.asked(PICTURE))
        self.assertTrue(eventually(lambda: self.asked(VIEW_PAGES[1]), 15), "the start-up stopped at the picture")

        def box():
            # The picture box 图片框2 at (510, 10), its picture at its top-left.
            c = Screen().at(x + 511, y + 11)
            return "S" if c and all(abs(a - b) <= 25 for a, b in zip(c, PICTURE_RED)) else "E"

        expected = "S" if row.shown else "E"
        state = eventually(lambda: box() == expected and expected, 10) or box()
        time.sleep(1)  # a picture still on its way has come by now
        self.assertEqual((state, box()), (expected, expected), "S: the box shows the picture, E: it is empty")
        if row.name == "sound_gif":
            save_screenshot("screenshots/faults-%s-%s.png" % (row.name, os.environ.get("LC_ALL", "default")))
        self.expect_healthy_and_exit(program)


add_rows(Picture, PICTURE_ROWS)


# --- ends from outside --------------------------------------------------------------------

def taskkill(*args):
    """Windows' taskkill of the prefix's architecture: Debian's `wine` starts
    the 32-bit one where it can, and that finds no 64-bit program by name."""
    loader = "/usr/lib/wine/wine64" if os.environ.get("WINEARCH") == "win64" else "wine"
    return run_tool(loader, "taskkill", *args, "/IM", PROGRAM)


def end_request():
    """What Windows' own tools do to end a program politely: WM_CLOSE to
    each of its top-level windows."""
    taskkill()


def kill():
    taskkill("/F")


@dataclasses.dataclass
class EndingRow:
    name: str
    stall: bool  # asked while the document's download stalls; otherwise once the portal is up
    end: Callable[[], None]
    code: Optional[int]  # the exit code; None: not the program's to give
    start_up_finished: bool  # the shortcut and tray icon came before the end


ENDING_ROWS = [
    # As SIGTERM and SIGINT on Linux: an orderly end with 0.
    EndingRow("end_request", False, end_request, 0, True),
    # The download holds the start-up but not the program: it ends at once,
    # the rest of the start-up left undone.
    EndingRow("end_request_while_the_document_stalls", True, end_request, 0, False),
    EndingRow("killed_while_the_document_stalls", True, kill, None, False),
]


class Ending(FaultSession):
    """Ends that come from outside: the process goes in bounded time with the
    code Linux gives, takes its tray icon and windows along and leaves the
    lock free, so the next start is not refused."""

    def run_row(self, row):
        if row.stall:
            self.server.stall_before_headers(DOCUMENT)
            self.env["LANQUE_STALL_TIMEOUT"] = "5"
        else:
            self.stage.serve_document(self.stage.document())
        program = self.start()
        if row.stall:
            self.assertTrue(eventually(lambda: self.asked(DOCUMENT), 30), "the document was never asked for")
            time.sleep(0.5)
            self.assertIsNone(window_of(PROGRAM, 998, 636), "the portal came before the document")
        else:
            self.portal = self.wait_portal()
            self.assertTrue(eventually(lambda: len(tray_icons()) == 1, 10), "no tray icon docked")
        row.end()
        code = program.wait_exit(40)
        self.assertIsNotNone(code, "the program did not end")
        if row.code is not None:
            self.assertEqual(code, row.code)
        self.assertTrue(eventually(lambda: tray_icons() == [], 10), "the tray icon stayed behind")
        self.assertEqual(x_windows(PROGRAM), [], "a window of the program stayed behind")
        self.assertEqual(self.shortcut.exists(), row.start_up_finished, "the shortcut (the start-up's end)")

        # The lock is free: the next copy starts as the only one.
        self.server.answers.pop(DOCUMENT, None)
        self.env.pop("LANQUE_STALL_TIMEOUT", None)
        next_copy = self.start_portal()
        self.assertTrue(eventually(lambda: self.asked(VIEW_PAGES[1]), 15))
        self.expect_healthy_and_exit(next_copy)


add_rows(Ending, ENDING_ROWS)


# --- a window that waits for its download ------------------------------------------------

STRIP = (203, 14)
PORTAL = (998, 636)


def window_answers(size):
    """The system's question before it calls a window "not responding":
    WM_NULL through SendMessageTimeoutW with 2 s of patience, asked by a
    program under Wine (window_ping.cpp) of the program's window of `size`."""
    try:
        done = subprocess.run(["wine", os.environ["LANQUE_WINDOW_PING"], *map(str, size)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    except subprocess.TimeoutExpired:
        return False
    return done.returncode == 0


@dataclasses.dataclass
class WaitRow:
    name: str
    parcel: bool  # the parcel window's download, once the portal is up; else the start's
    trickle: bool  # the document trickles; else it stalls after its headers
    end: Optional[str]  # "taskkill", "escape", "tray", "end_running"; None: the trickle runs into the limit


WAIT_ROWS = [
    WaitRow("start_stalls_after_headers_taskkill", False, False, "taskkill"),
    WaitRow("start_stalls_after_headers_escape", False, False, "escape"),
    WaitRow("start_stalls_after_headers_end_running", False, False, "end_running"),
    WaitRow("start_trickles_taskkill", False, True, "taskkill"),
    WaitRow("start_trickles_into_the_limit", False, True, None),
    WaitRow("parcel_stalls_tray_exit", True, False, "tray"),
    WaitRow("parcel_stalls_end_running", True, False, "end_running"),
]


class Waiting(FaultSession):
    """A server that stalls or trickles never freezes the program: the
    waiting window answers the system's WM_NULL, and an end asked for
    meanwhile is obeyed at once with 0."""

    def misbehave(self, row):
        document = self.stage.document()
        if row.trickle:
            self.server.trickle(DOCUMENT, document + b" " * 4000, 0.2)
        else:
            self.server.stall(DOCUMENT, b"", document)

    def run_row(self, row):
        if row.trickle:
            self.env["LANQUE_TOTAL_TIMEOUT"] = "4"
        if row.parcel:
            program = self.start_portal()
            self.assertTrue(eventually(lambda: len(tray_icons()) == 1, 10), "no tray icon docked")
            self.misbehave(row)
            x, y = self.portal[:2]
            click(x + 545 + 32, y + 138 + 14)  # 快件查询
            self.assertTrue(eventually(lambda: len(self.server.requests_for(DOCUMENT)) >= 2, 15),
                            "the parcel window did not download the document")
            waiting = PORTAL
        else:
            self.misbehave(row)
            program = self.start()
            self.assertTrue(eventually(lambda: self.asked(DOCUMENT), 30), "the document was never asked for")
            waiting = STRIP
        for ping in range(3):
            self.assertTrue(window_answers(waiting), "ping %d of the waiting window went unanswered" % ping)
            time.sleep(0.3)
        self.assertTrue(program.running(), "the program ended while it waited")
        if row.end == "taskkill":
            end_request()
        elif row.end == "escape":
            key("Escape")
        elif row.end == "tray":
            self.tray_menu_exit(program)
        elif row.end == "end_running":
            request = self.start(args=("--end-running",))
            self.assertEqual(request.wait_exit(15), 0, "the installer's request was not answered")
        else:
            # The whole-time limit ends the trickle; the portal comes with what arrived.
            self.portal = self.wait_portal()
            self.expect_healthy_and_exit(program)
            return
        self.assertEqual(program.wait_exit(3), 0, "the end asked for was not obeyed at once")
        self.assertTrue(eventually(lambda: tray_icons() == [], 10), "the tray icon stayed behind")


add_rows(Waiting, WAIT_ROWS)


if __name__ == "__main__":
    portal_test.program_path, portal_test.site, pictures = sys.argv[1], sys.argv[2], sys.argv[3]
    loader = unittest.TestLoader()
    suite = unittest.TestSuite()
    for name in sys.argv[4:]:
        suite.addTests(loader.loadTestsFromName(name, sys.modules["__main__"]))
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
