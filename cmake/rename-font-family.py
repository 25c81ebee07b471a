#!/usr/bin/env python3
"""Renames a font's family in place: rename-font-family.py FONT OLD NEW.

A font we ship may carry a family name of its own, so that the text
engine never takes an installed font of the same name (a different
version, or a compressed web font) for it.
"""
import sys

from fontTools.ttLib import TTFont

FAMILY_NAMES = (1, 3, 4, 16)  # family, unique ID, full name, typographic family
POSTSCRIPT_NAME = 6


def main():
    path, old, new = sys.argv[1:4]
    font = TTFont(path)
    for record in font["name"].names:
        text = record.toUnicode()
        if record.nameID in FAMILY_NAMES:
            renamed = text.replace(old, new)
        elif record.nameID == POSTSCRIPT_NAME:
            renamed = text.replace(old.replace(" ", ""), new.replace(" ", ""))
        else:
            continue
        record.string = renamed
    font.save(path)


if __name__ == "__main__":
    main()
