#!/usr/bin/python3
"""Installs the build into a scratch folder the way the Debian package does
(prefix /usr under DESTDIR) and checks that exactly the expected files land
there, with the right modes and contents, and that the freedesktop validators
accept the installed tree as a whole.

    check_install_tree.py --build BUILD --source SOURCE [--cmake CMAKE] \
        --desktop-file-validate PATH --appstreamcli PATH
"""

import argparse
import configparser
import gzip
import os
import stat
import struct
import subprocess
import sys
import tempfile

APP_ID = "io.github.lanque.Portal"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
PROGRAMS = ("lanque-portal", "portal-demo-server", "portal-settings")
# The program lives in a folder of its own beside the launcher its desktop
# shortcut starts (a link to it); the lanque-portal command links to it.
PROGRAM_FOLDER = "usr/libexec/lanque-portal"
LAUNCHER = "岚鹊软件启动"
MAN_PAGES = tuple(f"{p}.1" for p in PROGRAMS)
# The capitalisation checks cannot apply to Chinese texts.
APPSTREAM_OVERRIDES = ("--override=summary-first-word-not-capitalized=pedantic,"
                       "description-first-word-not-capitalized=pedantic")


def expected_files(source):
    files = {f"usr/bin/{p}": 0o755 for p in PROGRAMS}
    files["usr/bin/lanque-portal"] = 0o777  # symbolic links
    files[f"{PROGRAM_FOLDER}/{LAUNCHER}"] = 0o777
    files[f"{PROGRAM_FOLDER}/lanque-portal"] = 0o755
    files[f"{PROGRAM_FOLDER}/lanque-web.so"] = 0o644  # the web module, loaded, not run
    site = os.path.join(source, "tools", "demo-server", "site")
    for folder, _, names in os.walk(site):
        for name in names:
            relative = os.path.relpath(os.path.join(folder, name), site)
            files[f"usr/share/lanque-portal/site/{relative}"] = 0o644
    files[f"usr/share/applications/{APP_ID}.desktop"] = 0o644
    files[f"usr/share/metainfo/{APP_ID}.metainfo.xml"] = 0o644
    for size in ICON_SIZES:
        files[f"usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"] = 0o644
    for page in MAN_PAGES:
        files[f"usr/share/man/man1/{page}.gz"] = 0o644
    files["usr/share/doc/lanque-portal/copyright"] = 0o644
    files["usr/share/doc/lanque-portal/changelog.gz"] = 0o644
    files["usr/share/lintian/overrides/lanque-portal"] = 0o644
    return files


def installed_files(root):
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root)] = stat.S_IMODE(os.lstat(path).st_mode)
    return found


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(26)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    width, height = struct.unpack(">II", head[16:24])
    return width, height, head[25]  # colour type 6 is RGBA


class Checker:
    def __init__(self):
        self.failures = []

    def check(self, condition, message):
        if not condition:
            self.failures.append(message)
        return condition


def check_layout(c, root, source):
    expected = expected_files(source)
    found = installed_files(root)
    for path in sorted(set(expected) - set(found)):
        c.check(False, f"missing: /{path}")
    for path in sorted(set(found) - set(expected)):
        c.check(False, f"not expected in the package: /{path}")
    for path in sorted(set(expected) & set(found)):
        c.check(found[path] == expected[path], f"/{path}: mode {found[path]:o}, expected {expected[path]:o}")

    links = {f"{PROGRAM_FOLDER}/{LAUNCHER}": "lanque-portal",
             "usr/bin/lanque-portal": f"../libexec/lanque-portal/lanque-portal"}
    for link, target in links.items():
        full = os.path.join(root, link)
        if os.path.lexists(full):
            c.check(os.path.islink(full) and os.readlink(full) == target and os.path.isfile(full),
                    f"/{link} is not a link to {target}")

    site = os.path.join(source, "tools", "demo-server", "site")
    for path in expected:
        prefix = "usr/share/lanque-portal/site/"
        if path.startswith(prefix) and path in found:
            with open(os.path.join(root, path), "rb") as a, open(os.path.join(site, path[len(prefix):]), "rb") as b:
                c.check(a.read() == b.read(), f"/{path} differs from the source site")

    for size in ICON_SIZES:
        path = os.path.join(root, f"usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png")
        if os.path.exists(path):
            c.check(png_size(path) == (size, size, 6), f"{path}: {png_size(path)}, expected {size}x{size} RGBA")

    for path in [f"usr/share/man/man1/{p}.gz" for p in MAN_PAGES] + ["usr/share/doc/lanque-portal/changelog.gz"]:
        full = os.path.join(root, path)
        if not os.path.exists(full):
            continue
        with open(full, "rb") as f:
            header = f.read(10)
        # No file name (flag bit 3) and no time stamp: the same bytes on every build.
        c.check(header[:2] == b"\x1f\x8b" and not header[3] & 0x08 and header[4:8] == b"\0\0\0\0",
                f"/{path}: not a reproducible gzip file")
        with gzip.open(full) as f:
            c.check(len(f.read()) > 0, f"/{path}: empty")


def check_desktop_entry(c, root):
    path = os.path.join(root, f"usr/share/applications/{APP_ID}.desktop")
    if not os.path.exists(path):
        return
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    group = entry["Desktop Entry"]
    # The entry must start what was installed and name the icon installed beside it.
    program = (group.get("Exec", "").split() or [""])[0]
    c.check(program in PROGRAMS and os.path.exists(os.path.join(root, "usr/bin", program)),
            f"Exec={group.get('Exec')} does not name an installed program")
    icon = group.get("Icon", "")
    for n in ICON_SIZES:
        c.check(os.path.exists(os.path.join(root, f"usr/share/icons/hicolor/{n}x{n}/apps/{icon}.png")),
                f"Icon={icon}: no {n}x{n} icon installed")


def run(c, command, label):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.stdout.strip():
        print(f"{label}:\n{result.stdout}")
    return result


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--source", required=True)
    parser.add_argument("--desktop-file-validate", default="")
    parser.add_argument("--appstreamcli", default="")
    args = parser.parse_args()

    c = Checker()
    with tempfile.TemporaryDirectory(prefix="lanque-install-") as root:
        env = dict(os.environ, DESTDIR=root)
        result = subprocess.run([args.cmake, "--install", args.build, "--prefix", "/usr"], env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0:
            print(result.stdout)
            print("cmake --install failed")
            return 1
        check_layout(c, root, args.source)
        check_desktop_entry(c, root)

        if c.check(bool(args.desktop_file_validate), "desktop-file-validate is not installed (desktop-file-utils)"):
            result = run(c, [args.desktop_file_validate, os.path.join(root, f"usr/share/applications/{APP_ID}.desktop")],
                         "desktop-file-validate")
            c.check(result.returncode == 0 and not result.stdout.strip(), "desktop-file-validate found problems")
        if c.check(bool(args.appstreamcli), "appstreamcli is not installed (appstream)"):
            # The whole tree: the metainfo file, the desktop entry it launches and the icons together.
            result = run(c, [args.appstreamcli, "validate-tree", "--no-net", "--no-color", "--strict",
                             APPSTREAM_OVERRIDES, root], "appstreamcli validate-tree")
            c.check(result.returncode == 0, "appstreamcli validate-tree failed")

    for failure in c.failures:
        print(f"FAIL: {failure}")
    return 1 if c.failures else 0


if __name__ == "__main__":
    sys.exit(main())
