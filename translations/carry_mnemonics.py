#!/usr/bin/env python3
"""Fills the unfinished messages of the .ts files whose source is a finished
source with a mnemonic marker added ("&Connect" beside "Connect"): the same
translation, with the marker on its first letter, or, for Japanese, the
source's letter in brackets after it ("接続(&C)"), as Japanese programs show
it. Run after `cmake --build build --target translations_update` when texts
gained mnemonics, then that target once more (it writes lupdate's own layout);
what it cannot carry stays unfinished.

    python3 translations/carry_mnemonics.py translations/corvane_*.ts
"""
import re
import sys
import xml.etree.ElementTree as ET


def plain(text):
    return re.sub(r"&(.)", r"\1", text or "")


def marked(translation, source, language):
    letter = re.search(r"&(.)", source).group(1)
    if language.startswith("ja"):
        end = re.search(r"(\.\.\.|…|:)?$", translation).start()
        return "%s(&%s)%s" % (translation[:end], letter.upper(), translation[end:])
    for i, c in enumerate(translation):
        if c.isalpha():
            return translation[:i] + "&" + translation[i:]
    return translation


def carry(path):
    tree = ET.parse(path)
    root = tree.getroot()
    language = root.get("language", "")
    finished = {}
    for message in root.iter("message"):
        translation = message.find("translation")
        if translation.get("type") is None and translation.text:
            finished.setdefault(message.find("source").text, translation.text)
    carried = 0
    for message in root.iter("message"):
        source = message.find("source").text or ""
        translation = message.find("translation")
        if translation.get("type") != "unfinished" or "&" not in source:
            continue
        known = finished.get(plain(source))
        if known is None:
            continue
        translation.text = marked(known, source, language)
        del translation.attrib["type"]
        carried += 1
    with open(path, "wb") as f:
        f.write(b'<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n')
        tree.write(f, encoding="utf-8", xml_declaration=False)
        f.write(b"\n")
    print("%s: %d carried" % (path, carried))


if __name__ == "__main__":
    for p in sys.argv[1:]:
        carry(p)
