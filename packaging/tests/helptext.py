"""What a program's help lists, and what a rendered manual page says.

The rules are those of the help texts: a verb or command is the first word of a
line indented by two blanks, or follows "PROGRAM VERB " in a usage line; an
option is a word starting with "-" and a letter (or "-?"); an environment
variable is an upper-case name with an underscore. The bash completion of
corvane-ctl reads the help by the same rules.
"""
import os
import re
import subprocess

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z?][\w-]*)")
ENV_NAME = re.compile(r"(?<![\w$])\$?([A-Z][A-Z0-9]*_[A-Z0-9_]+)\b")
INDENTED_WORD = re.compile(r"^  ([a-z][a-z0-9-]*)(?:\s|$)", re.M)


def run_help(argv, env, timeout=20):
    """The help text argv prints, or None when it prints none."""
    r = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=timeout)
    text = r.stdout
    if r.returncode not in (0, 1) or "usage" not in text.lower():
        return None
    return text


def commands_in(text, program, verb=None):
    """The verbs (verb None) or a verb's commands a help text lists."""
    found = set(INDENTED_WORD.findall(text))
    if verb is not None:
        found |= set(re.findall(r"%s %s ([a-z][a-z0-9-]*)" % (re.escape(program), re.escape(verb)), text))
    found.discard(program)
    found.discard(verb)
    return found


def options_in(text):
    return set(OPTION.findall(text))


def env_names_in(text):
    return set(ENV_NAME.findall(text))


def render_page(path):
    """The page as man(1) shows it: plain text, long lines, no hyphenation."""
    env = dict(os.environ, MANWIDTH="250", MANROFFOPT="-rHY=0", LC_ALL="C.UTF-8")
    env.pop("MAN_KEEP_FORMATTING", None)
    r = subprocess.run(["man", "--warnings", "-l", path], env=env, capture_output=True, text=True, timeout=60)
    if r.returncode != 0:
        raise AssertionError("man -l %s: exit %d: %s" % (path, r.returncode, r.stderr))
    text = re.sub(r".\x08", "", r.stdout)
    for dash in ("\u2010", "\u2011", "\u2012", "\u2013", "\u2212"):
        text = text.replace(dash, "-")
    return text, r.stderr


def has_word(text, word):
    return re.search(r"(?<![\w-])%s(?![\w-])" % re.escape(word), text) is not None

