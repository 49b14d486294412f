"""installer.nsi read as text (no makensis, no Wine): the installer runs
elevated, so nothing it starts may take its token. The only start of the
portal is the finish page's box, through `lanque-portal.exe --start-as-user`
(which hands it to the desktop's shell); every other start of the installed
program is one of its questions (--running, --end-running); a silent install
starts nothing. Each rule is also shown to catch the script it is there for.

    installer_script_test.py SOURCE_ROOT
"""

import pathlib
import re
import sys
import unittest

script = None

# The installed program's switches an installer may run it with.
QUESTIONS = ("--running", "--end-running")
START = "--start-as-user"
EXEC = re.compile(r"^\s*(Exec|ExecWait|ExecShell|ExecShellWait|nsExec::\w+|ExecDos::\w+|ShellExecAsUser::\w+)\b(.*)$",
                  re.I | re.M)
FUNCTION = re.compile(r"^\s*Function\s+(\S+)(.*?)^\s*FunctionEnd\b", re.I | re.M | re.S)


def problems(text):
    """What in an installer script could start the portal with the
    installer's token, or start it at all in silent mode: one line each."""
    found = []
    # NSIS reads no comment; neither does this.
    text = re.sub(r"^\s*[;#].*$", "", text, flags=re.M)
    run = re.search(r'^\s*!define\s+MUI_FINISHPAGE_RUN[ \t]+(\S.*)$', text, re.M | re.I)
    if run:
        found.append("the finish page runs %s itself, with the installer's token" % run.group(1).strip())
    function = re.search(r"^\s*!define\s+MUI_FINISHPAGE_RUN_FUNCTION\s+(\S+)", text, re.M | re.I)
    bodies = {m.group(1).lower(): m.group(2) for m in FUNCTION.finditer(text)}
    start_function = function.group(1).lower() if function else None
    if not re.search(r"^\s*!define\s+MUI_FINISHPAGE_RUN\s*$", text, re.M | re.I) or not function:
        found.append("the finish page has no box that starts the portal through a function")
    elif start_function not in bodies:
        found.append("the finish page's function %s is missing" % function.group(1))
    else:
        body = bodies[start_function]
        if not re.search(r"\$\{Silent\}", body) and not re.search(r"IfSilent", body, re.I):
            found.append("the finish page's function starts the portal in silent mode too")
        if not re.search(r"Exec(Wait)?\s+'\"\$INSTDIR\\\$\{PROGRAM\}\"\s+" + START + r"'", body, re.I):
            found.append("the finish page's function does not hand the start to %s" % START)
    # Which function each start sits in (None: a section or the top level).
    spans = [(m.start(), m.end(), m.group(1).lower()) for m in FUNCTION.finditer(text)]
    for m in EXEC.finditer(text):
        where = next((name for start, end, name in spans if start <= m.start() < end), None)
        command, rest = m.group(1), m.group(2)
        line = (command + rest).strip()
        if re.search(r"(ExecShell|nsExec|ExecDos|ShellExecAsUser)", command, re.I):
            found.append("started by another route than the program's own: " + line)
            continue
        if START in rest:
            if where != start_function:
                found.append("%s outside the finish page's function: %s" % (START, line))
            continue
        if not any(re.search(re.escape(q) + r"(?![\w-])", rest) for q in QUESTIONS):
            found.append("a start with the installer's token: " + line)
    if start_function and re.search(r"^\s*Call\s+" + re.escape(start_function) + r"\b", text, re.M | re.I):
        found.append("the finish page's function is called from elsewhere too")
    return found


def changed(old, new):
    """The script with one change; fails when `old` is not in it."""
    assert old in script, old
    return script.replace(old, new, 1)


class InstallerScript(unittest.TestCase):
    def test_the_script_starts_the_portal_only_through_the_users_shell(self):
        self.assertEqual(problems(script), [])

    def test_each_way_back_to_the_installers_token_is_caught(self):
        finish_run = "!define MUI_FINISHPAGE_RUN\n"
        start = "  ExecWait '\"$INSTDIR\\${PROGRAM}\" --start-as-user'\n"
        silent_guard = "  ${If} ${Silent}\n    Return\n  ${EndIf}\n  ExecWait '\"$INSTDIR\\${PROGRAM}\" --start"
        cases = [
            # what the script does, the script, what is said
            ("the finish page runs the launcher itself",
             changed(finish_run, '!define MUI_FINISHPAGE_RUN "$INSTDIR\\${LAUNCHER}"\n'), "the finish page runs"),
            ("no box on the finish page", changed(finish_run, ""), "no box"),
            ("the function runs the launcher", changed(start, "  Exec '\"$INSTDIR\\${LAUNCHER}\"'\n"),
             "does not hand the start"),
            ("the function starts in silent mode", changed(silent_guard, "  ExecWait '\"$INSTDIR\\${PROGRAM}\" --start"),
             "silent mode"),
            ("a section starts the program",
             changed("  WriteUninstaller", "  Exec '\"$INSTDIR\\${PROGRAM}\"'\n  WriteUninstaller"),
             "a start with the installer's token"),
            ("a section opens the launcher through the shell",
             changed("  WriteUninstaller", '  ExecShell "open" "$INSTDIR\\${LAUNCHER}"\n  WriteUninstaller'),
             "another route"),
            ("the start for the user outside the finish page",
             changed("  WriteUninstaller", start + "  WriteUninstaller"), "outside the finish page"),
            ("the finish page's function called from a section",
             changed("  WriteUninstaller", "  Call StartForUser\n  WriteUninstaller"), "called from elsewhere"),
            ("a question that is no question", changed("--running' $0", "--runningx' $0"),
             "a start with the installer's token"),
        ]
        for what, text, said in cases:
            with self.subTest(what):
                found = problems(text)
                self.assertTrue(any(said in line for line in found), found)


if __name__ == "__main__":
    script = (pathlib.Path(sys.argv[1]) / "packaging" / "windows" / "installer.nsi").read_text(encoding="utf-8")
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(
        unittest.TestLoader().loadTestsFromTestCase(InstallerScript))
    sys.exit(0 if result.wasSuccessful() else 1)
