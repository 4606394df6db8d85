#!/usr/bin/env python3
"""Each manual page (docs/man/*.md, made into build/man/) against its program's
help: every verb, command, option and environment variable the help names must
appear in the page. A new option in a help text fails here until the page
describes it.

corvane's help names its two options and the display's variables.

CORVANE_BUILD_DIR names the build folder (bin/ holds the programs, man/ the pages).
"""
import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import helptext as ht  # noqa: E402

BUILD = os.environ.get("CORVANE_BUILD_DIR", os.path.join(os.path.dirname(__file__), "..", "..", "build"))
BIN = os.path.join(BUILD, "bin")
MAN = os.path.join(BUILD, "man")


class HelpFollowedByPages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The programs print their help without a device; keep them off the user's anyway.
        cls.scratch = tempfile.TemporaryDirectory(prefix="corvane-help-")
        s = cls.scratch.name
        cls.env = dict(os.environ, CORVANE_ROOT=os.path.join(s, "device"), XDG_CONFIG_HOME=os.path.join(s, "config"),
                       XDG_DATA_HOME=os.path.join(s, "data"), XDG_RUNTIME_DIR=s)
        for name in ("CORVANE_AUTOMATION_PID", "FLOWMARK_ARGS", "CORVANE_BUNDLE", "CORVANE_FLOWMARK"):
            cls.env.pop(name, None)

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def page(self, name):
        text, warnings = ht.render_page(os.path.join(MAN, name))
        self.assertEqual(warnings.strip(), "", "man -l %s warns" % name)
        return text

    def help(self, *argv):
        text = ht.run_help([os.path.join(BIN, argv[0]), *argv[1:]], self.env)
        return text

    def assertDocumented(self, page_name, missing):
        self.assertFalse(missing, "%s does not describe: %s (add them to docs/man/%s.md)"
                         % (page_name, ", ".join(sorted(missing)), page_name))

    @staticmethod
    def missing_words(page, help_texts):
        """The options and environment variables of the help texts the page lacks, and the options."""
        options, names = set(), set()
        for text in help_texts:
            options |= ht.options_in(text)
            names |= ht.env_names_in(text)
        return {w for w in options | names if not ht.has_word(page, w)}, options

    def test_corvane_ctl(self):
        page = self.page("corvane-ctl.1")
        top = self.help("corvane-ctl", "--help")
        self.assertIsNotNone(top, "corvane-ctl --help printed no usage")
        verbs = ht.commands_in(top, "corvane-ctl")
        self.assertIn("device", verbs, "no verbs read from corvane-ctl --help:\n" + top)
        texts = [top]
        missing = set()
        for verb in sorted(verbs):
            # A verb's part of the page: its heading line, or "corvane-ctl VERB".
            if not (re.search(r"(?m)^\s*%s\s*$" % re.escape(verb), page) or "corvane-ctl %s" % verb in page):
                missing.add(verb)
            verb_help = self.help("corvane-ctl", verb, "--help")
            self.assertIsNotNone(verb_help, "corvane-ctl %s --help printed no usage" % verb)
            texts.append(verb_help)
            for command in sorted(ht.commands_in(verb_help, "corvane-ctl", verb)):
                if not (re.search(r"(?m)^\s*%s(\s|$)" % re.escape(command), page)
                        or re.search(r"corvane-ctl %s( \[[^]]*\])* %s" % (re.escape(verb), re.escape(command)), page)):
                    missing.add("%s %s" % (verb, command))
                command_help = self.help("corvane-ctl", verb, command, "--help")
                if command_help and command_help != verb_help:
                    texts.append(command_help)
        missing_words, options = self.missing_words(page, texts)
        self.assertDocumented("corvane-ctl.1", missing | missing_words)
        self.assertIn("--from", options)

    def test_corvane(self):
        page = self.page("corvane.1")
        usage = self.help("corvane", "--help")
        self.assertIsNotNone(usage, "corvane --help printed no usage")
        missing, options = self.missing_words(page, [usage])
        self.assertDocumented("corvane.1", missing)
        self.assertTrue({"--help", "--version"} <= options, options)

    def test_flowmark(self):
        page = self.page("flowmark.1")
        usage = self.help("flowmark", "-?")
        self.assertIsNotNone(usage, "flowmark -? printed no usage")
        missing, options = self.missing_words(page, [usage])
        if not ht.has_word(page, "FLOWMARK_ARGS"):
            missing.add("FLOWMARK_ARGS")
        self.assertDocumented("flowmark.1", missing)
        self.assertTrue({"-b", "-n", "-h"} <= options, options)

    def test_flowmark_collector(self):
        page = self.page("flowmark-collector.1")
        usage = self.help("flowmark-collector", "--help")
        self.assertIsNotNone(usage, "flowmark-collector --help printed no usage")
        texts = [usage]
        commands = set(re.findall(r"flowmark-collector ([a-z][a-z0-9-]*)", usage))
        missing = set()
        for command in sorted(commands):
            if not (ht.has_word(page, "flowmark-collector " + command) or
                    re.search(r"(?m)^\s*%s(\s|$)" % re.escape(command), page)):
                missing.add(command)
            command_help = self.help("flowmark-collector", command, "--help")
            if command_help and command_help != usage:
                texts.append(command_help)
        missing_words, options = self.missing_words(page, texts)
        self.assertDocumented("flowmark-collector.1", missing | missing_words)
        self.assertTrue({"--listen", "--db"} <= options, options)


if __name__ == "__main__":
    unittest.main()
