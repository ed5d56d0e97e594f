#!/usr/bin/env python3
"""Writes the release's copyright file, in Debian's machine-readable format, from
packaging/copyright.in (the pictures', sounds' and fonts' licences) and the licence of the
program's own code: the LICENSE file at the top of the tree. An MIT licence there is
Debian's "Expat", whose text the template already holds; any other is written out in full
as "Quillmoor-code". Without a LICENSE the code's licence is named as not yet stated.

usage: make_copyright.py TEMPLATE LICENSE OUT   (LICENSE may be a missing file)
"""

import pathlib
import sys


def licence_paragraph(name, text):
    """A stand-alone License paragraph: the text indented by one space, blank lines as " ."."""
    lines = [" " + line.rstrip() if line.strip() else " ." for line in text.strip().splitlines()]
    return "License: %s\n%s\n\n" % (name, "\n".join(lines))


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    template, licence, out = (pathlib.Path(a) for a in argv[1:])
    if licence.is_file():
        text = licence.read_text(encoding="utf-8")
        if text.lstrip().startswith("MIT License"):
            name, paragraph = "Expat", ""
        else:
            name, paragraph = "Quillmoor-code", licence_paragraph("Quillmoor-code", text)
    else:
        name = "Quillmoor-code"
        paragraph = licence_paragraph(
            name, "The Quillmoor authors have not yet stated the licence of the program's own\n"
            "code in this release; ask them at quillmoor@example.org.")
    result = (template.read_text(encoding="utf-8")
              .replace("@CODE_LICENSE@", name).replace("@CODE_LICENSE_TEXT@", paragraph))
    out.parent.mkdir(parents=True, exist_ok=True)
    if not out.is_file() or out.read_text(encoding="utf-8") != result:
        out.write_text(result, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
