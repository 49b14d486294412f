"""The programs we ship, read back from the built files without running
them: each is a Windows program of the build's architecture (32-bit x86 or
64-bit), stands on its own (no runtime DLL of the compiler beside it), and a
32-bit one may use more than 2 GB of addresses where Windows allows it.

    binaries_test.py OBJDUMP 32|64 PROGRAM.exe...
"""

import struct
import subprocess
import sys
import unittest

MACHINE = {"32": 0x014C, "64": 0x8664}
MAGIC = {"32": 0x010B, "64": 0x020B}
LARGE_ADDRESS_AWARE = 0x0020
objdump = None
bits = None
programs = []


def pe_header(program):
    """(machine, characteristics, optional header magic) from the PE headers."""
    with open(program, "rb") as f:
        data = f.read(4096)
    if data[:2] != b"MZ":
        raise AssertionError(f"{program}: no MZ header")
    offset = struct.unpack_from("<I", data, 0x3C)[0]
    if data[offset:offset + 4] != b"PE\0\0":
        raise AssertionError(f"{program}: no PE signature")
    machine, = struct.unpack_from("<H", data, offset + 4)
    characteristics, = struct.unpack_from("<H", data, offset + 22)
    magic, = struct.unpack_from("<H", data, offset + 24)
    return machine, characteristics, magic


def imported_dlls(program):
    out = subprocess.run([objdump, "-p", program], capture_output=True, text=True, check=True).stdout
    return [line.split(":", 1)[1].strip() for line in out.splitlines() if "DLL Name:" in line]


class Binaries(unittest.TestCase):
    def test_every_program_is_of_the_build_architecture(self):
        for program in programs:
            with self.subTest(program=program):
                machine, characteristics, magic = pe_header(program)
                self.assertEqual(hex(machine), hex(MACHINE[bits]))
                self.assertEqual(hex(magic), hex(MAGIC[bits]))
                if bits == "32":
                    self.assertTrue(characteristics & LARGE_ADDRESS_AWARE, "large address aware")

    def test_every_program_needs_only_system_dlls(self):
        for program in programs:
            with self.subTest(program=program):
                dlls = imported_dlls(program)
                self.assertIn("kernel32.dll", [d.lower() for d in dlls])
                # mingw's runtimes (libstdc++-6, libgcc_s_*, libwinpthread-1)
                # are all lib*.dll; Windows's own DLLs never are.
                self.assertEqual([d for d in dlls if d.lower().startswith("lib")], [])


if __name__ == "__main__":
    objdump, bits = sys.argv[1:3]
    programs = sys.argv[3:]
    sys.argv = sys.argv[:1]
    unittest.main(verbosity=2)
