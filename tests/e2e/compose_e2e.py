#!/usr/bin/env python3
"""End-to-end test of Compose sequences and dead keys in an answer field of the desktop
reader: the real program under an X server, driven with xdotool, watched through
screenshots; an X server of its own (xharness.XServer). The program starts without the locale's Compose table and opens the input
method that has it when the answer field first has the keyboard.

    compose_e2e.py CASE PROGRAM BOOK_SOURCE ARTEFACT_DIR

Cases:
    accents  on the first answer page: a dead key (dead_acute, e) and a Compose sequence
             (Multi_key, apostrophe, a) each give one accented letter, drawn where the
             plain letter is with an accent above it; then the book's own (plain) answer
             is typed and entered and leads where it should
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from reader_e2e import (SKIP, check, le16, on_answer_page, read_state,  # noqa: E402
                        run_case, the_answer_field)


def ink(shot, field):
    """(top, width) of the letters' ink inside the field: the topmost dark row and the
    number of dark columns. The caret (a column dark over most of the field's height)
    is left out, whether it is shown or not."""
    left, top, right, bottom = field
    rows = range(top + 2, bottom - 1)
    highest = None
    columns = 0
    for x in range(left + 2, right - 1):
        dark = [y for y in rows if sum(shot.at(x, y)) < 300]
        if not dark or len(dark) > 0.6 * len(rows):
            continue
        columns += 1
        highest = dark[0] if highest is None else min(highest, dark[0])
    return highest, columns


def accents(program, book, folder, artefacts):
    started = on_answer_page(program, book, folder, artefacts)
    if started is None:
        return SKIP
    r, page, text, target = started
    try:
        _, box = the_answer_field(r, page)
        for plain, sequence, name in (("e", ("dead_acute", "e"), "dead-acute"),
                                      ("a", ("Multi_key", "apostrophe", "a"), "compose")):
            r.keys(plain)
            base = ink(r.wait_for(name + "-plain", lambda s: ink(s, box)[0] is not None,
                                  "the plain %r does not show in the field" % plain), box)
            r.keys("BackSpace", *sequence)
            accented = ink(r.wait_for(name + "-accented", lambda s: ink(s, box)[0] is not None,
                                      "%s: nothing shows in the field" % " ".join(sequence)),
                           box)
            check(accented[0] <= base[0] - 2,
                  "%s: no accent above the %r (ink from row %d, the plain letter's from %d)"
                  % (" ".join(sequence), plain, accented[0], base[0]))
            check(abs(accented[1] - base[1]) <= 2,
                  "%s: %d columns of ink where one letter has %d: not one accented letter"
                  % (" ".join(sequence), accented[1], base[1]))
            r.keys("BackSpace")
            r.wait_for(name + "-taken-out", lambda s: ink(s, box)[0] is None,
                       "one BackSpace did not take the accented letter out")
        # The book's answers are plain ASCII: typed and entered, one leads on as before.
        r.type(text.upper())
        r.keys("Return")
        r.shot("answer-entered")
        r.keys("alt+m", "e")
        code = r.wait_exit()
        check(code == 0, "Exit ended with %s" % code)
        state = read_state(folder)
        check(le16(state, 0) == target,
              "the answer %r led to paragraph %d, not %d" % (text, le16(state, 0), target))
    finally:
        r.stop()


def main():
    return run_case({"accents": accents}, __doc__,
                    ("xdotool", "import", "convert", "xwininfo"), label="compose")


if __name__ == "__main__":
    sys.exit(main())
