"""The manifest Windows reads out of each program we ship, read back from
the built files with wrestool (icoutils): common controls 6, per-monitor
display-scale awareness (v2, then per monitor, then system-aware), the
systems from 7 to 11, and no elevation.

    manifest_test.py PROGRAM.exe...
"""

import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPAT = "{urn:schemas-microsoft-com:compatibility.v1}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"
SYSTEMS = {
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
}
programs = []


def manifest(program):
    """The RT_MANIFEST resource number 1, the one a process starts with."""
    out = subprocess.run(["wrestool", "-x", "--raw", "--type=24", "--name=1", program], capture_output=True, check=True)
    return ElementTree.fromstring(out.stdout)


class Manifest(unittest.TestCase):
    def test_every_program_carries_the_manifest(self):
        for program in programs:
            with self.subTest(program=program):
                root = manifest(program)
                controls = [a.attrib for a in root.iter(ASM_V1 + "assemblyIdentity")
                            if a.get("name") == "Microsoft.Windows.Common-Controls"]
                self.assertEqual([c.get("version") for c in controls], ["6.0.0.0"])
                self.assertEqual(controls[0].get("publicKeyToken"), "6595b64144ccf1df")
                levels = [e.attrib for e in root.iter(ASM_V3 + "requestedExecutionLevel")]
                self.assertEqual(levels, [{"level": "asInvoker", "uiAccess": "false"}])
                systems = [e.get("Id") for e in root.iter(COMPAT + "supportedOS")]
                self.assertEqual(sorted(systems), sorted(SYSTEMS))
                # Windows 10 1607 on reads dpiAwareness and takes the first
                # value it knows; older systems read dpiAware, where "/pm"
                # means per monitor on 8.1 and is system-aware before.
                awareness = [e.text for e in root.iter(SETTINGS_2016 + "dpiAwareness")]
                self.assertEqual([[v.strip() for v in a.split(",")] for a in awareness],
                                 [["PerMonitorV2", "PerMonitor"]])
                self.assertEqual([e.text for e in root.iter(SETTINGS_2005 + "dpiAware")], ["true/pm"])


if __name__ == "__main__":
    programs = sys.argv[1:]
    sys.argv = sys.argv[:1]
    unittest.main(verbosity=2)
