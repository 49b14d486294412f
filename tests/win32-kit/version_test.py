"""The version resource each program we ship carries, read back from the
built files with wrestool (icoutils) and taken apart here: the numbers from
the project's version, and the texts Explorer shows, in Simplified Chinese
and in English.

    version_test.py VERSION PROGRAM.exe...
"""

import struct
import subprocess
import sys
import unittest

version = ""
programs = []
PRODUCT = "岚鹊淘宝互刷软件"


def node(data, at):
    """One VS_VERSIONINFO-style block at `at`: (key, value bytes, text value, children, end)."""
    length, value_length, kind = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_start = at + 6
    key_end = key_start
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[key_start:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_size = value_length * 2 if kind == 1 else value_length
    value = data[value_at:value_at + value_size]
    text = value.decode("utf-16-le").rstrip("\0") if kind == 1 else None
    children = []
    child = (value_at + value_size + 3) & ~3
    while child < end:
        children.append(node(data, child))
        child = (children[-1][4] + 3) & ~3
    return key, value, text, children, end


def version_info(program):
    out = subprocess.run(["wrestool", "-x", "--raw", "--type=16", "--name=1", program],
                         capture_output=True, check=True).stdout
    key, fixed, _, children, _ = node(out, 0)
    assert key == "VS_VERSION_INFO"
    strings = {}
    translations = []
    for child in children:
        if child[0] == "StringFileInfo":
            for table in child[3]:
                strings[table[0]] = {entry[0]: entry[2] for entry in table[3]}
        elif child[0] == "VarFileInfo":
            for var in child[3]:
                translations = list(struct.iter_unpack("<HH", var[1]))
    return fixed, strings, translations


class Version(unittest.TestCase):
    def test_every_program_says_what_it_is(self):
        numbers = [int(n) for n in version.split(".")] + [0]
        for program in programs:
            with self.subTest(program=program):
                fixed, strings, translations = version_info(program)
                signature, _, ms, ls, product_ms, product_ls = struct.unpack_from("<IIIIII", fixed)
                self.assertEqual(signature, 0xFEEF04BD)
                self.assertEqual([ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF], numbers)
                self.assertEqual((product_ms, product_ls), (ms, ls))
                self.assertEqual(sorted(strings), ["040904b0", "080404b0"])
                self.assertEqual(sorted(translations), [(0x409, 1200), (0x804, 1200)])
                for language, table in strings.items():
                    self.assertEqual(table["ProductName"], PRODUCT, language)
                    self.assertEqual(table["FileVersion"], version, language)
                    self.assertEqual(table["ProductVersion"], version, language)
                    self.assertTrue(table["FileDescription"], language)
                    self.assertIn("©", table["LegalCopyright"], language)
                self.assertEqual(strings["080404b0"]["FileDescription"], PRODUCT)


if __name__ == "__main__":
    version = sys.argv[1]
    programs = sys.argv[2:]
    sys.argv = sys.argv[:1]
    unittest.main(verbosity=2)
