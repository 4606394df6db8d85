#!/usr/bin/env python3
"""Each manual page as man(1) renders it (build/man/NAME.SECTION, made from
docs/man/NAME.SECTION.md) against its source: every section and subsection is
there, in order, and reads word for word as written (no markup lost or left
over, no text swallowed); no paragraph of running text holds a definition
list's marker or breaks off in the middle of a sentence, as text pasted into
another paragraph leaves it.

CORVANE_BUILD_DIR names the build folder (man/ holds the pages).
"""
import glob
import os
import re
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import helptext as ht  # noqa: E402

SOURCES = os.path.join(os.path.dirname(os.path.dirname(HERE)), "docs", "man")
BUILD = os.environ.get("CORVANE_BUILD_DIR", os.path.join(HERE, "..", "..", "build"))
MAN = os.path.join(BUILD, "man")

# A paragraph of running text ends as a sentence or a lead-in does.
SENTENCE_END = re.compile(r"[.:!?][)\"']*$|\)$")


def plain(text):
    """Markdown text as the reader sees it: emphasis marks gone, escapes resolved."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text) and not text[i + 1].isalnum():
            out.append(text[i + 1])
            i += 2
            continue
        if c != "*":
            out.append(c)
        i += 1
    return "".join(out)


def words(text):
    return text.split()


def render_unhyphenated(page):
    """The page as man(1) renders it, without the hyphens of broken words.

    groff of Debian 12 ignores man's -rHY=0, so a copy of the page turns
    hyphenation off itself; a line may still break after a hyphen of the text.
    """
    with open(page, encoding="utf-8") as f:
        roff = f.read()
    roff = re.sub(r"(?m)^\.hy.*$", ".nh", roff)
    roff = re.sub(r"(?m)^(\.TH .*)$", "\\1\n.nh", roff, count=1)
    with tempfile.NamedTemporaryFile("w", suffix="." + page.rsplit(".", 1)[-1], encoding="utf-8") as copy:
        copy.write(roff)
        copy.flush()
        return ht.render_page(copy.name)


def first_difference(got, want):
    """Where two texts without blanks part, with a little of each."""
    i = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
    return "rendered ...%s... where the source has ...%s..." % (got[max(0, i - 40):i + 40], want[max(0, i - 40):i + 40])


class Block:
    def __init__(self, kind, text):
        self.kind, self.text = kind, text  # kind: paragraph, synopsis, term, definition, code


def source_sections(path):
    """[(heading, level, [Block])] of a page's source."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = re.sub(r"\A---\n.*?\n---\n", "", text, flags=re.S)
    sections, lines = [], text.split("\n")
    chunks, current = [], []
    for line in lines:
        heading = re.match(r"^(#{1,2}) (.*)$", line)
        if heading:
            sections.append((heading.group(2), len(heading.group(1)), []))
            continue
        if not sections:
            continue
        sections[-1][2].append(line)
    out = []
    for heading, level, body in sections:
        blocks, chunk = [], []
        for line in body + [""]:
            if line.strip():
                chunk.append(line)
                continue
            if chunk:
                blocks.extend(split_block(chunk))
                chunk = []
        out.append((heading, level, blocks))
    return out


def split_block(chunk):
    """One blank-separated chunk of source as blocks."""
    if all(line.startswith("    ") for line in chunk):
        return [Block("code", "\n".join(line[4:] for line in chunk))]
    blocks, i = [], 0
    while i < len(chunk):
        if i + 1 < len(chunk) and chunk[i + 1].startswith(":   "):
            blocks.append(Block("term", chunk[i]))
            definition = [chunk[i + 1][4:]]
            i += 2
            while i < len(chunk) and chunk[i].startswith("    "):
                definition.append(chunk[i].strip())
                i += 1
            blocks.append(Block("definition", " ".join(definition)))
            continue
        if chunk[i].startswith(":   "):  # the definition of a term in the chunk before
            definition = [chunk[i][4:]] + [line.strip() for line in chunk[i + 1:]]
            blocks.append(Block("definition", " ".join(definition)))
            break
        text = " ".join(line.strip() for line in chunk[i:])
        if any(line.startswith(":   ") for line in chunk[i + 1:]):
            # A term is one line: below more, the marker stays in the text.
            blocks.append(Block("broken", text))
            break
        # A command line: a bold program name first, nothing but its arguments.
        kind = "synopsis" if re.match(r"^\*\*[a-z][a-z -]*\*\*( |$)", text) and not SENTENCE_END.search(
            plain(text)) else "paragraph"
        blocks.append(Block(kind, text))
        break
    return blocks


def rendered_sections(text):
    """[(heading, level, body text)] of a rendered page, without its header and footer lines."""
    lines = text.rstrip("\n").split("\n")[1:-1]
    sections = []
    for line in lines:
        if re.match(r"^\S", line):
            sections.append([line.strip(), 1, []])
        elif re.match(r"^   \S", line):
            sections.append([line.strip(), 2, []])
        elif sections:
            sections[-1][2].append(line)
    return [(h, level, "\n".join(body)) for h, level, body in sections]


class PagesReadAsWritten(unittest.TestCase):
    def pages(self):
        sources = sorted(glob.glob(os.path.join(SOURCES, "*.md")))
        self.assertTrue(sources, "no manual page sources in " + SOURCES)
        return [(os.path.basename(s)[:-3], s) for s in sources]

    def test_every_section_reads_as_written(self):
        for name, source in self.pages():
            with self.subTest(page=name):
                rendered, warnings = ht.render_page(os.path.join(MAN, name))
                self.assertEqual(warnings.strip(), "", "man -l %s warns" % name)
                rendered, _ = render_unhyphenated(os.path.join(MAN, name))
                want = source_sections(source)
                got = rendered_sections(rendered)
                self.assertEqual([(h, level) for h, level, _ in got], [(h, level) for h, level, _ in want],
                                 "the sections of %s" % name)
                for (heading, _, blocks), (_, _, body) in zip(want, got):
                    # Compared without blanks: a line may break after a hyphen.
                    expected = "".join(w for b in blocks for w in words(plain(b.text)))
                    actual = "".join(words(body))
                    self.assertTrue(actual == expected,
                                    "%s, section %s: %s" % (name, heading, first_difference(actual, expected)))

    def test_running_text_is_whole(self):
        for name, source in self.pages():
            for heading, _, blocks in source_sections(source):
                for block in blocks:
                    with self.subTest(page=name, section=heading, text=block.text[:60]):
                        self.assertNotEqual(block.kind, "broken", "a definition's marker inside a paragraph")
                # Their lines are names and command lines, not sentences.
                if heading in ("NAME", "SYNOPSIS", "SEE ALSO"):
                    continue
                for block in blocks:
                    if block.kind in ("paragraph", "definition"):
                        with self.subTest(page=name, section=heading, text=block.text[:60]):
                            self.assertRegex(plain(block.text), SENTENCE_END)


if __name__ == "__main__":
    unittest.main()
