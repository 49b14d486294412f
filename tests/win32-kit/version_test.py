"""The version resource each program we ship carries (the installer and the
uninstaller too), read back from the built files with wrestool (icoutils)
and taken apart here: the numbers from the project's version, and the texts
Explorer shows, in Simplified Chinese and in English.

    version_test.py VERSION PROGRAM.exe...
"""

import re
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
    """The fixed part, the string tables by language and code page, and the
    translations, over every version resource of the file: our programs
    carry one with both languages, an NSIS installer one per language."""
    listing = subprocess.run(["wrestool", "-l", "--type=16", program], capture_output=True, check=True).stdout
    languages = re.findall(rb"--language=(\d+)", listing)
    fixed, strings, translations = None, {}, []
    for language in languages:
        out = subprocess.run(["wrestool", "-x", "--raw", "--type=16", "--name=1", "--language=" + language.decode(),
                              program], capture_output=True, check=True).stdout
        key, this_fixed, _, children, _ = node(out, 0)
        assert key == "VS_VERSION_INFO"
        assert fixed in (None, this_fixed), "the versions of the languages differ"
        fixed = this_fixed
        for child in children:
            if child[0] == "StringFileInfo":
                for table in child[3]:
                    strings[table[0]] = {entry[0]: entry[2] for entry in table[3]}
            elif child[0] == "VarFileInfo":
                for var in child[3]:
                    translations += [t for t in struct.iter_unpack("<HH", var[1]) if t not in translations]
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
                # English and Simplified Chinese, in UTF-16 (1200) or, as NSIS
                # writes them, each in its language's code page.
                self.assertEqual(sorted(strings), sorted("%04x%04x" % t for t in translations))
                self.assertEqual(sorted(language for language, _ in translations), [0x409, 0x804])
                for language, page in translations:
                    self.assertIn(page, (1200, {0x409: 1252, 0x804: 936}[language]))
                for language, table in strings.items():
                    self.assertEqual(table["ProductName"], PRODUCT, language)
                    self.assertEqual(table["FileVersion"], version, language)
                    self.assertEqual(table["ProductVersion"], version, language)
                    self.assertTrue(table["FileDescription"], language)
                    self.assertIn("©", table["LegalCopyright"], language)
                # The program itself, or what of it the file is ("… 安装程序").
                chinese = next(table for name, table in strings.items() if name.startswith("0804"))
                self.assertTrue(chinese["FileDescription"].startswith(PRODUCT))


if __name__ == "__main__":
    version = sys.argv[1]
    programs = sys.argv[2:]
    sys.argv = sys.argv[:1]
    unittest.main(verbosity=2)
