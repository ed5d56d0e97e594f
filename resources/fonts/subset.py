#!/usr/bin/env python3
"""Makes the desktop program's copy of a font: the glyphs of every character that the
book and the reader's own screens hold, plus printable Latin-1 and the common typographic
marks (so that whatever a reader types in an answer field is drawn), with fontTools.

    subset.py FONT.ttf OUT.ttf TEXT...    TEXT: the files whose characters are kept

The tables that the page's measure reads (head, hhea, hmtx, cmap format 4) keep their
values for every glyph kept; the hinting and every layout feature (the kerning among them,
in GPOS) are kept too, so that a text is drawn as the whole font draws it. The old kern
table is left out as fontTools leaves it out by default: kept beside the GPOS one, it made
SDL_ttf kern pairs that the whole font does not ("AV", "To").
"""

import os
import sys

from fontTools import subset

# Printable Latin-1, the dashes, quotes, ellipsis and euro sign a keyboard gives, and the
# replacement character that SDL_ttf draws for what is not UTF-8.
EXTRA = "U+0020-007E,U+00A0-00FF,U+2013-2014,U+2018-2019,U+201C-201D,U+2026,U+20AC,U+FFFD"


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    source, out, texts = argv[1], argv[2], argv[3:]
    characters = set()
    for path in texts:
        with open(path, encoding="utf-8", errors="replace") as f:
            characters.update(f.read())
    characters.discard("\ufffd")
    text = "".join(sorted(c for c in characters if c.isprintable()))
    options = [
        source,
        "--text=" + text,
        "--unicodes=" + EXTRA,
        "--layout-features=*",
        "--drop-tables+=FFTM",  # the font editor's time stamps
        "--notdef-outline",
        "--name-IDs=*",
        "--name-languages=*",
        "--output-file=" + out + ".new",
    ]
    code = subset.main(options)
    if code:
        return code
    os.replace(out + ".new", out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
