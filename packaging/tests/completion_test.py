#!/usr/bin/env python3
"""The bash completion of corvane-ctl (packaging/corvane-ctl.bash-completion),
loaded in bash with bash-completion, against the built corvane-ctl: each verb
and command offers its own options, and only its arguments complete (file
names for a FILE, folders for a DIR, nothing for a NAME or once all are given).

CORVANE_BUILD_DIR names the build folder (bin/ holds the programs).
"""
import os
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(os.path.dirname(HERE), "corvane-ctl.bash-completion")
BUILD = os.environ.get("CORVANE_BUILD_DIR", os.path.join(HERE, "..", "..", "build"))
BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"

# What bash does on a TAB at the end of the line, as `complete -F` calls the function.
PROGRAM = r"""
source %s
source "$SCRIPT"
complete -p corvane-ctl >/dev/null || exit 3
COMP_LINE="$1"; COMP_POINT=${#COMP_LINE}
read -ra COMP_WORDS <<<"$COMP_LINE"
[[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
_corvane_ctl corvane-ctl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%%s\n' "${COMPREPLY[@]}"
""" % BASH_COMPLETION


SYNC_OPTIONS = {"--force", "--cacert", "--connect-timeout", "--timeout"}


class Among:
    """What a line offers when a command may gain options: these, and none of not_these."""

    def __init__(self, these, not_these):
        self.these, self.not_these = these, not_these


class CompletionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix="corvane-complete-")
        s = cls.scratch.name
        cls.cwd = os.path.join(s, "work")
        os.makedirs(os.path.join(cls.cwd, "bundle-a"))
        open(os.path.join(cls.cwd, "bundle-notes.txt"), "w").close()
        cls.env = dict(os.environ, PATH=os.path.join(BUILD, "bin") + os.pathsep + os.environ.get("PATH", ""),
                       SCRIPT=SCRIPT, CORVANE_ROOT=os.path.join(s, "device"), XDG_CONFIG_HOME=os.path.join(s, "config"),
                       XDG_DATA_HOME=os.path.join(s, "data"), XDG_RUNTIME_DIR=s)
        cls.env.pop("CORVANE_AUTOMATION_PID", None)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def offered(self, line):
        r = subprocess.run(["bash", "-c", PROGRAM, "complete", line], env=self.env, cwd=self.cwd,
                           capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stderr, "", line)
        return {w.rstrip("/") for w in r.stdout.split("\n") if w}

    def test_prerequisites(self):
        self.assertTrue(os.path.isfile(BASH_COMPLETION), "bash-completion is not installed (scripts/setup)")
        self.assertTrue(os.access(os.path.join(BUILD, "bin", "corvane-ctl"), os.X_OK), "no corvane-ctl in " + BUILD)

    def test_each_verb_and_command_completes_its_own(self):
        files = {"bundle-a", "bundle-notes.txt"}
        cases = [
            # verbs and commands
            ("corvane-ctl re", {"reg"}),
            ("corvane-ctl reg ", {"import", "export", "get", "set", "delete"}),
            ("corvane-ctl ui --pid 42 t", {"tree", "type"}),
            # a command's options, not its verb's other commands'
            ("corvane-ctl phonebook sync --", SYNC_OPTIONS),
            ("corvane-ctl phonebook manifest pub --", Among({"--key", "--version"}, SYNC_OPTIONS)),
            ("corvane-ctl phonebook keygen --", set()),
            ("corvane-ctl tapi probe --", {"--timeout-ms", "--total-ms", "--write"}),
            ("corvane-ctl tapi lines --", set()),
            ("corvane-ctl ras dial NomraConnect --h", {"--hold"}),
            ("corvane-ctl ras entry --", set()),
            ("corvane-ctl ui wait Dlg --", {"--timeout"}),
            ("corvane-ctl ui --", {"--pid"}),
            ("corvane-ctl device init dev --f", {"--force", "--from"}),
            ("corvane-ctl log --", {"--json", "--call"}),
            # arguments: none where the verb takes none
            ("corvane-ctl log --json ", {"--call"}),
            ("corvane-ctl log ", {"--json", "--call"}),
            ("corvane-ctl log --call ", set()),              # N
            ("corvane-ctl settings --json ", set()),
            ("corvane-ctl tapi lines ", set()),
            ("corvane-ctl ras entry ", set()),               # NAME
            ("corvane-ctl reg export ", set()),              # KEY
            ("corvane-ctl post 0x1 ", set()),                # MSG
            # file names for files, folders for folders
            ("corvane-ctl reg import ", files),
            ("corvane-ctl reg import x.reg ", set()),        # the one FILE is given
            ("corvane-ctl phonebook keygen pub ", files),    # SECRET-FILE
            ("corvane-ctl phonebook manifest ", {"bundle-a"}),
            ("corvane-ctl phonebook manifest bundle-a ", Among({"--key", "--version"}, SYNC_OPTIONS)),
            ("corvane-ctl phonebook manifest bundle-a --key ", files),
            ("corvane-ctl phonebook manifest bundle-a --version ", set()),
            ("corvane-ctl phonebook sync --cacert ", files),
            ("corvane-ctl phonebook sync --timeout ", set()),
            ("corvane-ctl device init ", {"bundle-a"}),
            ("corvane-ctl device init dev --from bundle-", {"bundle-a"}),
            ("corvane-ctl device init dev --password ", {"-"}),
            ("corvane-ctl device init dev --user ", set()),
            ("corvane-ctl ui --pid ", set()),
            ("corvane-ctl ui shot Dlg ", files),
            ("corvane-ctl ras new-entry E --script ", files),
            ("corvane-ctl ras new-entry E --device ", set()),
            ("corvane-ctl linux install --ppp-dir ", {"bundle-a"}),
            ("corvane-ctl mobile ", {"providers"}),
            ("corvane-ctl mobile providers de --", {"--json", "--no-bundle", "--database"}),
            ("corvane-ctl mobile providers --database ", files),
        ]
        for line, expected in cases:
            with self.subTest(line=line):
                offered = self.offered(line)
                if isinstance(expected, Among):
                    self.assertLessEqual(expected.these, offered)
                    self.assertFalse(offered & expected.not_these, offered)
                else:
                    self.assertEqual(offered, expected)


if __name__ == "__main__":
    unittest.main()
