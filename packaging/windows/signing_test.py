"""scripts/package-windows --sign, checked with a throw-away certificate made
for the run: a CA of our own, a code-signing certificate under it (.pfx,
with a password) and a timestamp authority under it, served on the loopback.
Every signature is verified with osslsigncode against that CA.

- Signing (label static, no Wine): the program and the launcher of both
  architectures as the zips carry them, every PE file inside the installer
  (unpacked by 7z: the programs and NSIS's plug-ins), and the installer, each
  signed and timestamped; the installer's signature covering its payload (the data
  after the PE image); the build folders' files left unsigned; an unsigned
  run signing nothing; a wrong password, a missing one or a missing
  certificate refused with nothing written; the zips' folder and UTF-8 names.
- SignedInstall (in scripts/test-windows's Wine session): the signed
  installer installed silently, and the files it wrote, the uninstaller
  among them and the plug-ins inside it, each verified; then removed by that uninstaller.

    signing_test.py SOURCE_ROOT BUILD_DIR 64|32 [Signing|SignedInstall]

This build's programs are packed when built; the other architecture's, and
this one's when not built, are stand-ins: NSIS's stubs, PE files of that
architecture.
"""

import http.server
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

PROGRAM = "lanque-portal.exe"
# The plug-ins makensis packs for an installer of each architecture.
PLUGINS = pathlib.Path("/usr/share/nsis/Plugins")
LAUNCHER = "岚鹊软件启动.exe"
FOLDER = "岚鹊淘宝互刷软件"
PASSWORD = "zhèng shū 证书"
STUBS = pathlib.Path("/usr/share/nsis/Stubs")
root = build = bits = None


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True, capture_output=True)


def make_certificates(folder):
    """ca.crt, signer.pfx (codeSigning, PASSWORD), tsa.crt and tsa.key
    (timeStamping), valid for two days, in `folder`."""
    (folder / "leaf.cnf").write_text(
        "[signer]\nbasicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
        "extendedKeyUsage=codeSigning\nsubjectKeyIdentifier=hash\nauthorityKeyIdentifier=keyid\n"
        "[tsa]\nbasicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\n"
        "extendedKeyUsage=critical,timeStamping\n")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.crt", "-days", "2",
            "-subj", "/CN=Lanque Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=folder)
    for name, subject in (("signer", "/CN=Lanque Test Signer"), ("tsa", "/CN=Lanque Test Timestamps")):
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr",
                "-subj", subject, cwd=folder)
        openssl("x509", "-req", "-in", name + ".csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                "-days", "2", "-out", name + ".crt", "-extfile", "leaf.cnf", "-extensions", name, cwd=folder)
    openssl("pkcs12", "-export", "-inkey", "signer.key", "-in", "signer.crt", "-certfile", "ca.crt",
            "-out", "signer.pfx", "-passout", "pass:" + PASSWORD, cwd=folder)


class TimestampAuthority:
    """An RFC 3161 timestamp server on the loopback, answering through
    `openssl ts -reply`; counts the requests it answered."""

    def __init__(self, folder):
        self.folder = folder
        self.answered = 0
        (folder / "tsa-reply.cnf").write_text(
            "[tsa]\ndefault_tsa = test_tsa\n[test_tsa]\nserial = ./tsaserial\ncrypto_device = builtin\n"
            "signer_digest = sha256\ndefault_policy = 1.3.6.1.4.1.99999.1\ndigests = sha256, sha384, sha512, sha1\n"
            "accuracy = secs:1\nordering = no\ntsa_name = yes\ness_cert_id_chain = no\ness_cert_id_alg = sha256\n")
        authority = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                body = authority.reply(query)
                self.send_response(200 if body else 500)
                self.send_header("Content-Type", "application/timestamp-reply")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self._lock = threading.Lock()
        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._server.daemon_threads = True
        threading.Thread(target=self._server.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/" % self._server.server_address[1]

    def reply(self, query):
        with self._lock, tempfile.TemporaryDirectory(dir=self.folder) as scratch:
            (pathlib.Path(scratch) / "query.tsq").write_bytes(query)
            answer = subprocess.run(["openssl", "ts", "-reply", "-config", "tsa-reply.cnf", "-queryfile",
                                     scratch + "/query.tsq", "-inkey", "tsa.key", "-signer", "tsa.crt",
                                     "-chain", "ca.crt", "-out", scratch + "/reply.tsr"],
                                    cwd=self.folder, capture_output=True)
            if answer.returncode != 0:
                return b""
            self.answered += 1
            return (pathlib.Path(scratch) / "reply.tsr").read_bytes()

    def close(self):
        self._server.shutdown()
        self._server.server_close()


def pe_layout(path):
    """(end of the last section's data, offset and size of the certificate
    table) from the PE headers."""
    data = pathlib.Path(path).read_bytes()
    header = struct.unpack_from("<I", data, 0x3C)[0]
    if data[:2] != b"MZ" or data[header:header + 4] != b"PE\0\0":
        raise AssertionError("%s is no PE file" % path)
    sections, = struct.unpack_from("<H", data, header + 6)
    optional_size, = struct.unpack_from("<H", data, header + 20)
    optional = header + 24
    magic, = struct.unpack_from("<H", data, optional)
    directories = optional + (96 if magic == 0x10B else 112)
    certificates, certificates_size = struct.unpack_from("<II", data, directories + 4 * 8)
    end = 0
    for i in range(sections):
        raw_size, raw_offset = struct.unpack_from("<II", data, optional + optional_size + 40 * i + 16)
        end = max(end, raw_offset + raw_size)
    return end, certificates, certificates_size


def verify(path, ca_folder):
    """osslsigncode's verdict on the file's signature and its timestamp
    against the test CA: (ok, what it printed)."""
    ca = str(ca_folder / "ca.crt")
    answer = subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-TSA-CAfile", ca, "-in", str(path)],
                            capture_output=True, text=True, errors="replace")
    return answer.returncode == 0, answer.stdout + answer.stderr


def program_folders(scratch):
    """Folders with lanque-portal.exe and its launcher for 64 and 32 bits:
    this build's when built, stand-ins otherwise."""
    folders = {}
    for arch, stub in (("64", "zlib-amd64-unicode"), ("32", "zlib-x86-unicode")):
        built = pathlib.Path(build) / "src"
        if arch == bits and (built / PROGRAM).is_file() and (built / LAUNCHER).is_file():
            folders[arch] = built
            continue
        folder = scratch / ("stand-ins-" + arch)
        folder.mkdir()
        for name in (PROGRAM, LAUNCHER):
            shutil.copy(STUBS / stub, folder / name)
        folders[arch] = folder
    return folders


def package(folders, output, *options, env=None, installer64=False):
    """Runs scripts/package-windows --no-build; its completed process."""
    # The password only where a test gives one.
    environment = {k: v for k, v in os.environ.items() if k != "LANQUE_SIGN_PASSWORD"}
    environment.update(env or {})
    args = [str(pathlib.Path(root) / "scripts" / "package-windows"), "--no-build", "--program-folder",
            str(folders["64"]), "--program-folder-32", str(folders["32"]), "--output", str(output), *options]
    if installer64:
        args.append("--64-bit-installer")
    return subprocess.run(args, capture_output=True, text=True, env=environment, timeout=240)


def unpack_installer(installer, folder):
    """The files an NSIS installer (or uninstaller) carries, unpacked by 7z
    (both architectures' programs have the same names: numbered apart); the
    PE files among them, by path relative to `folder`."""
    subprocess.run(["7z", "x", "-y", "-aou", "-o" + str(folder), str(installer)], check=True, capture_output=True)
    return sorted(path.relative_to(folder).as_posix() for path in folder.rglob("*")
                  if path.is_file() and path.read_bytes()[:2] == b"MZ")


def unpack(zip_path, folder):
    with zipfile.ZipFile(zip_path) as archive:
        archive.extractall(folder)
    return folder / FOLDER


class SigningRun(unittest.TestCase):
    """A scratch folder with the certificates, the timestamp server and the
    programs to pack, shared by the class's tests."""

    @classmethod
    def setUpClass(cls):
        cls.scratch = pathlib.Path(tempfile.mkdtemp(prefix="lanque-signing-"))
        cls.keys = cls.scratch / "keys"
        cls.keys.mkdir()
        make_certificates(cls.keys)
        cls.authority = TimestampAuthority(cls.keys)
        cls.folders = program_folders(cls.scratch)
        cls.version = subprocess.run([pathlib.Path(root) / "scripts" / "project-version"], check=True,
                                     capture_output=True, text=True).stdout.strip()

    @classmethod
    def tearDownClass(cls):
        cls.authority.close()
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def package_signed(self, name, installer64=False):
        """Packs signed and timestamped into scratch/NAME; the installer."""
        installer = self.scratch / name / "lanque-portal-setup.exe"
        done = package(self.folders, installer, "--sign", str(self.keys / "signer.pfx"), "--timestamp",
                       self.authority.url, env={"LANQUE_SIGN_PASSWORD": PASSWORD}, installer64=installer64)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return installer

    def assert_signed(self, path):
        ok, said = verify(path, self.keys)
        self.assertTrue(ok, "%s: %s" % (path, said))
        self.assertIn("Signer's certificate", said)
        self.assertIn("/CN=Lanque Test Signer", said)
        self.assertIn("Timestamp Server Signature verification: ok", said, path)

    def assert_unsigned(self, path):
        self.assertEqual(pe_layout(path)[1:], (0, 0), "%s carries a signature" % path)


class Signing(SigningRun):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.build_files = {path: path.read_bytes() for folder in cls.folders.values()
                           for path in (folder / PROGRAM, folder / LAUNCHER)}
        installer = cls.scratch / "signed" / "lanque-portal-setup.exe"
        cls.signed = package(cls.folders, installer, "--sign", str(cls.keys / "signer.pfx"), "--timestamp",
                             cls.authority.url, env={"LANQUE_SIGN_PASSWORD": PASSWORD})
        cls.timestamps = cls.authority.answered
        cls.unsigned = package(cls.folders, cls.scratch / "unsigned" / "lanque-portal-setup.exe")

    def outputs(self, run):
        out = self.scratch / run
        return (out / "lanque-portal-setup.exe", out / ("lanque-portal-%s-win64.zip" % self.version),
                out / ("lanque-portal-%s-win32.zip" % self.version))

    def test_the_programs_and_launchers_of_both_architectures_are_signed_in_the_zips(self):
        self.assertEqual(self.signed.returncode, 0, self.signed.stdout + self.signed.stderr)
        _, *zips = self.outputs("signed")
        for zip_path in zips:
            folder = unpack(zip_path, self.scratch / ("unpacked-" + zip_path.stem))
            for name in (PROGRAM, LAUNCHER):
                with self.subTest(zip=zip_path.name, file=name):
                    self.assert_signed(folder / name)

    def test_the_installer_is_signed_and_its_signature_covers_the_payload(self):
        self.assertEqual(self.signed.returncode, 0, self.signed.stdout + self.signed.stderr)
        installer = self.outputs("signed")[0]
        self.assert_signed(installer)
        image_end, certificates, size = pe_layout(installer)
        # The payload (NSIS's header, the programs, the uninstaller) lies
        # between the PE image and the signature, which ends the file.
        self.assertGreater(certificates - image_end, 100000)
        self.assertEqual(certificates + size, installer.stat().st_size)
        data = installer.read_bytes()
        for where, offset in (("its first byte", image_end), ("its middle", (image_end + certificates) // 2),
                              ("its last byte", certificates - 1)):
            with self.subTest(payload_changed_at=where):
                changed = self.scratch / "changed.exe"
                changed.write_bytes(data[:offset] + bytes([data[offset] ^ 0x01]) + data[offset + 1:])
                ok, said = verify(changed, self.keys)
                self.assertFalse(ok, "a changed payload still verifies:\n" + said)

    def test_every_signed_file_took_a_timestamp_the_uninstaller_too(self):
        # Four programs, NSIS's plug-ins of the installer's architecture, the
        # uninstaller (makensis's !uninstfinalize) and the installer: one
        # timestamp each, by the signing command alone.
        self.assertEqual(self.signed.returncode, 0, self.signed.stdout + self.signed.stderr)
        plugins = len(list((PLUGINS / "x86-unicode").glob("*.dll")))
        self.assertEqual(self.timestamps, 6 + plugins)

    def test_every_program_inside_the_installer_is_signed_its_plugins_too(self):
        self.assertEqual(self.signed.returncode, 0, self.signed.stdout + self.signed.stderr)
        folder = self.scratch / "unpacked-installer"
        inside = unpack_installer(self.outputs("signed")[0], folder)
        # What the pages and ${RunningX64} load, both architectures'
        # programs, and the uninstaller the installer writes.
        for expected in ("$PLUGINSDIR/System.dll", "$PLUGINSDIR/nsDialogs.dll", "uninstall.exe"):
            self.assertIn(expected, inside)
        self.assertEqual(sum(1 for name in inside if name.endswith(".exe")), 5, inside)
        for name in inside:
            with self.subTest(file=name):
                self.assert_signed(folder / name)
        # Unsigned, the same plug-ins are makensis's own, as they came.
        unsigned = self.scratch / "unpacked-unsigned-installer"
        for name in unpack_installer(self.outputs("unsigned")[0], unsigned):
            with self.subTest(unsigned=name):
                self.assert_unsigned(unsigned / name)

    def test_the_build_folders_keep_unsigned_programs(self):
        self.assertEqual(self.signed.returncode, 0, self.signed.stdout + self.signed.stderr)
        for path, before in self.build_files.items():
            with self.subTest(file=str(path)):
                self.assertEqual(path.read_bytes(), before)
                self.assert_unsigned(path)

    def test_without_a_certificate_nothing_is_signed(self):
        self.assertEqual(self.unsigned.returncode, 0, self.unsigned.stdout + self.unsigned.stderr)
        installer, *zips = self.outputs("unsigned")
        self.assert_unsigned(installer)
        for zip_path in zips:
            folder = unpack(zip_path, self.scratch / ("unsigned-" + zip_path.stem))
            for name in (PROGRAM, LAUNCHER):
                with self.subTest(zip=zip_path.name, file=name):
                    self.assert_unsigned(folder / name)
                    arch = "64" if zip_path.stem.endswith("win64") else "32"
                    self.assertEqual((folder / name).read_bytes(), (self.folders[arch] / name).read_bytes())

    def test_a_signing_that_cannot_be_done_writes_nothing(self):
        out = self.scratch / "refused"
        out.mkdir()
        installer, *zips = (out / path.name for path in self.outputs("signed"))
        pfx = str(self.keys / "signer.pfx")
        cases = [
            # what is wrong, options, environment, what it says
            ("a wrong password", ["--sign", pfx], {"LANQUE_SIGN_PASSWORD": "wrong"}, "could not be signed"),
            ("no password", ["--sign", pfx], {}, "LANQUE_SIGN_PASSWORD"),
            ("no certificate file", ["--sign", str(self.keys / "missing.pfx")], {"LANQUE_SIGN_PASSWORD": PASSWORD},
             "missing.pfx is missing"),
            ("a timestamp without a certificate", ["--timestamp", self.authority.url], {}, "give --sign"),
        ]
        for what, options, env, message in cases:
            with self.subTest(what):
                # An earlier run's files must not pass for this one's.
                for path in (installer, *zips):
                    path.write_bytes(b"an earlier run's")
                done = package(self.folders, installer, *options, env=env)
                self.assertNotEqual(done.returncode, 0)
                self.assertIn(message, done.stderr)
                self.assertEqual([p.name for p in out.iterdir()], [])

    def test_each_zip_holds_one_folder_with_the_program_and_its_launcher_under_utf8_names(self):
        self.assertEqual(self.signed.returncode, 0, self.signed.stdout + self.signed.stderr)
        _, *zips = self.outputs("signed")
        for zip_path in zips:
            with self.subTest(zip=zip_path.name), zipfile.ZipFile(zip_path) as archive:
                entries = archive.infolist()
                self.assertEqual(sorted(e.filename for e in entries),
                                 sorted([FOLDER + "/", FOLDER + "/" + PROGRAM, FOLDER + "/" + LAUNCHER]))
                for entry in entries:
                    # Bit 11: the name is UTF-8, as Explorer then reads it.
                    self.assertTrue(entry.flag_bits & 0x800, entry.filename)
                self.assertIsNone(archive.testzip())
                # The names as stored, in the central directory.
                self.assertIn(FOLDER.encode("utf-8") + b"/" + LAUNCHER.encode("utf-8"), zip_path.read_bytes())


class SignedInstall(SigningRun):
    """Under Wine: what the signed installer writes is signed as it was."""

    def test_the_installed_programs_and_uninstaller_are_signed(self):
        prefix = os.environ.get("WINEPREFIX", "")
        if not prefix or not (pathlib.Path(prefix) / "drive_c").is_dir():
            self.skipTest("no Wine prefix of a test session: run through scripts/test-windows")
        # The installer is a 32-bit program: where Wine has no 32-bit half a
        # 64-bit one stands in, as in the installer's own test.
        wine32 = subprocess.run(["/usr/lib/wine/wine", "--version"], capture_output=True).returncode == 0
        installer = self.package_signed("signed", installer64=bits == "64" and not wine32)
        self.assert_signed(installer)
        # NSIS reads /D= only unquoted, and Wine quotes an argument with a space.
        target = self.scratch / ("安装" + FOLDER)
        windows_target = "Z:" + str(target).replace("/", "\\")
        installed = subprocess.run(["wine", str(installer), "/S", "/D=" + windows_target], capture_output=True,
                                   timeout=240)
        try:
            self.assertEqual(installed.returncode, 0)
            self.assertTrue((target / PROGRAM).is_file(), "nothing installed into " + windows_target)
            names = (PROGRAM, LAUNCHER, "uninstall.exe")
            for name in names:
                with self.subTest(file=name):
                    self.assert_signed(target / name)
            # The uninstaller unpacks and loads NSIS's plug-ins too: the signed copies.
            unpacked = self.scratch / "unpacked-uninstaller"
            inside = unpack_installer(target / "uninstall.exe", unpacked)
            self.assertIn("$PLUGINSDIR/System.dll", inside)
            for name in inside:
                with self.subTest(uninstaller_file=name):
                    self.assert_signed(unpacked / name)
            # The uninstaller that the installer wrote is the one signed at
            # packing: it removes what was installed.
            subprocess.run(["wine", str(target / "uninstall.exe"), "/S"], capture_output=True, timeout=240)
            end = time.monotonic() + 120
            while target.exists() and time.monotonic() < end:
                time.sleep(0.25)
            self.assertFalse(target.exists(), "the signed uninstaller did not remove the program")
        finally:
            if target.exists():
                shutil.rmtree(target, ignore_errors=True)


if __name__ == "__main__":
    root, build, bits = sys.argv[1:4]
    groups = sys.argv[4:] or ["Signing"]
    suite = unittest.TestSuite()
    for group in groups:
        suite.addTests(unittest.TestLoader().loadTestsFromTestCase(globals()[group]))
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
