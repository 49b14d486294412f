#!/usr/bin/env python3
"""Runs portal-settings on fixture documents and checks output and exit codes.

usage: portal_settings_test.py PORTAL_SETTINGS DEMO_SITE_DIR
"""
import json
import os
import subprocess
import sys
import tempfile

TOOL, SITE = sys.argv[1], sys.argv[2]
# A proxy of the caller's shell must not catch the loopback download.
ENVIRONMENT = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}

KEYS = ["标题3网址", "广告网址", "公告网址", "标题公告", "任务大厅", "发布任务", "接手任务", "购买碎银",
        "单号工具", "淘宝小号", "标题文字1", "标题文字3", "网页网址", "快递查询网址", "单号生成器"]
CAPTIONS = {"标题文字1", "标题文字3"}


def gbk(text):
    return text.encode("gbk")


# Five keys present: a value with a tab and a backslash, a caption over two
# lines, an address of the wrong kind, an empty value, a caption holding a
# pair that code page 936 leaves unassigned. Everything after the NUL is not read.
PARTIAL = (gbk("说明\r\n网页网址[http://a.test/x\ty\\z]网页网址\r\n")
           + gbk("标题文字1[第一行\r\n第二行]标题文字1 广告网址[ftp://bad.test/]广告网址\n")
           + gbk("公告网址[]公告网址 标题文字3[客") + b"\xa2\xe3" + gbk("服]标题文字3")
           + b"\0" + gbk("任务大厅[http://hidden.test/]任务大厅"))

PARTIAL_VALUES = {
    "网页网址": "http://a.test/x\ty\\z",
    "标题文字1": "第一行\r\n第二行",
    "广告网址": "ftp://bad.test/",
    "公告网址": "",
    "标题文字3": "客\ufffd服",
}


def escape_line(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def table(values):
    return "".join(f"{key}\t{escape_line(values.get(key, ''))}\n" for key in KEYS).encode()


def demo_values():
    values = {key: "" for key in KEYS}
    with open(os.path.join(SITE, "kelpwing", "en.txt"), "rb") as f:
        text = f.read().decode("gbk")
    for key in KEYS:
        start = text.index(key + "[") + len(key) + 1
        values[key] = text[start:text.index("]" + key, start)]
    return values


def check_json(stdout):
    parsed = json.loads(stdout.decode("utf-8"))
    assert list(parsed) == KEYS, list(parsed)
    assert parsed == {key: PARTIAL_VALUES.get(key, "") for key in KEYS}, parsed


def check_demo(stdout):
    assert stdout == table(demo_values()), stdout.decode()
    values = demo_values()
    assert values["标题文字1"] == "岚鹊任务平台" and values["标题文字3"] == "联系客服", values
    # The demo server fills in its own host and port for {{host}}.
    assert all(values[key].startswith("http://{{host}}/") for key in KEYS if key not in CAPTIONS), values


def missing_warnings(present):
    return [f"key {key} is missing" for key in KEYS if key not in present]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        partial = os.path.join(tmp, "partial.txt")
        empty = os.path.join(tmp, "empty.txt")
        with open(partial, "wb") as f:
            f.write(PARTIAL)
        open(empty, "wb").close()
        demo = os.path.join(SITE, "kelpwing", "en.txt")

        # name, arguments, stdin, exit code, stdout (bytes or a checker), stderr must hold, stderr must not hold
        cases = [
            ("demo document", [demo], None, 0, check_demo, [], ["warning"]),
            ("partial document", [partial], None, 0, table(PARTIAL_VALUES),
             missing_warnings(PARTIAL_VALUES) + ["广告网址 is not an http or https address",
                                                 "公告网址 is not an http or https address"],
             ["key 公告网址 is missing", "网页网址 is not", "标题文字1 is not", "标题文字3 is not"]),
            ("partial document as JSON", ["--json", partial], None, 0, check_json, [], []),
            ("standard input", ["-"], PARTIAL, 0, table(PARTIAL_VALUES), [], []),
            ("empty document", [empty], None, 0, table({}), missing_warnings({}), []),
            ("extract a value", ["--extract", "网页网址[", "]网页网址", partial], None, 0,
             b"http://a.test/x\ty\\z", [], []),
            ("extract keeps code page 936 bytes", ["--extract", "标题文字1[", "]", partial], None, 0,
             gbk("第一行\r\n第二行"), [], []),
            ("extract ignores case", ["--extract", "HTTP://A.TEST/", "\t", partial], None, 0, b"x", [], []),
            ("extract case-sensitive", ["--extract", "HTTP://A.TEST/", "\t", "--case-sensitive", partial], None, 0,
             b"", [], []),
            ("extract from a start position", ["--extract", "[", "]", "--start", "7", partial], None, 0,
             b"http://a.test/x\ty\\z", [], []),
            # Starting on the second byte of 页 shifts the pairs so that the
            # first "[" becomes the second byte of one.
            ("extract from the middle of a character", ["--extract", "[", "]", "--start", "10", partial], None, 0,
             gbk("第一行\r\n第二行"), [], []),
            ("extract with a quote token", ["--extract", "a#引号", "#引号", "-"], b'xa"b"', 0, b"b", [], []),
            ("extract finds nothing", ["--extract", "nothing[", "]", partial], None, 0, b"", [], []),
            ("no such file", [os.path.join(tmp, "missing.txt")], None, 1, b"", ["cannot read"], []),
            ("a folder is not a document", [tmp], None, 1, b"", ["cannot read"], []),
            ("download gives nothing", ["http://127.0.0.1:1/kelpwing/en.txt"], None, 1, b"", ["cannot read"], []),
            ("unknown option", ["--verbose", partial], None, 2, b"", ["usage:"], []),
            ("two sources", [partial, partial], None, 2, b"", ["usage:"], []),
            ("extract needs two markers", ["--extract", "a"], None, 2, b"", ["usage:"], []),
            ("start needs extract", ["--start", "3", partial], None, 2, b"", ["usage:"], []),
            ("case flag needs extract", ["--case-sensitive", partial], None, 2, b"", ["usage:"], []),
            ("start must be a number", ["--extract", "a", "b", "--start", "x", partial], None, 2, b"", ["usage:"], []),
            ("json and extract together", ["--json", "--extract", "a", "b", partial], None, 2, b"", ["usage:"], []),
        ]
        for name, arguments, stdin, code, expected, must, must_not in cases:
            result = subprocess.run([TOOL] + arguments, input=stdin if stdin is not None else b"",
                                    capture_output=True, timeout=60, env=ENVIRONMENT)
            stderr = result.stderr.decode("utf-8", "replace")
            problems = []
            if result.returncode != code:
                problems.append(f"exit code {result.returncode}, expected {code}")
            try:
                if callable(expected):
                    expected(result.stdout)
                elif result.stdout != expected:
                    problems.append(f"stdout {result.stdout!r}, expected {expected!r}")
            except AssertionError as error:
                problems.append(f"stdout check failed: {error}")
            problems += [f"stderr lacks {text!r}" for text in must if text not in stderr]
            problems += [f"stderr has {text!r}" for text in must_not if text in stderr]
            if code == 2 and stderr.count("\n") != 1:
                problems.append("usage message is not one line")
            if problems:
                failures += 1
                print(f"FAIL {name}:\n  " + "\n  ".join(problems) + f"\n  stderr: {stderr!r}")
            else:
                print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
