#!/usr/bin/python3
"""Asks one text field of a running program, over AT-SPI, for the words,
sentences, lines and characters at, just before and just past the end of its
text, as a screen reader moving by words does. Exits 0 when every query is
answered, 1 when one is not (the program hangs or does not reply in time).

Usage: text_queries.py APPLICATION FIELD_NAME"""
import sys

import pyatspi
from gi.repository import Atspi

# A reply later than this counts as none.
Atspi.set_timeout(5000, 15000)

application, field_name = sys.argv[1], sys.argv[2]
desktop = pyatspi.Registry.getDesktop(0)
apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
app = next(a for a in apps if a is not None and a.name == application)


def fields(node):
    if node.getRole() in (pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT) and node.name == field_name \
       and node.getState().contains(pyatspi.STATE_SHOWING):
        yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from fields(child)


field = next(fields(app))
text = field.queryText()
length = text.characterCount
print("text field %r holds %r" % (field_name, text.getText(0, -1)))
boundaries = [pyatspi.TEXT_BOUNDARY_CHAR, pyatspi.TEXT_BOUNDARY_WORD_START, pyatspi.TEXT_BOUNDARY_WORD_END,
              pyatspi.TEXT_BOUNDARY_SENTENCE_START, pyatspi.TEXT_BOUNDARY_SENTENCE_END,
              pyatspi.TEXT_BOUNDARY_LINE_START, pyatspi.TEXT_BOUNDARY_LINE_END]
for boundary in boundaries:
    for offset in sorted({0, max(0, length - 1), length, length + 1}):
        for query in (text.getTextAtOffset, text.getTextBeforeOffset, text.getTextAfterOffset):
            try:
                query(offset, boundary)
            except Exception as error:  # GLib's error when no reply came in time
                print("no answer to %s(%d, %s): %s" % (query.__name__, offset, boundary, error))
                sys.exit(1)
print("every query answered")
