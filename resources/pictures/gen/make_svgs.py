#!/usr/bin/python3
"""Writes every Quillmoor picture as an SVG file into ../svg/.

Run from anywhere: /usr/bin/python3 gen/make_svgs.py [id ...]
Needs python3-fonttools and fonts-ebgaramond (for the lettering outlines) only;
the SVG files it writes need no fonts to render.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from artlib import Doc  # noqa: E402
import scenes1  # noqa: E402
import scenes2  # noqa: E402
import scenes3  # noqa: E402
import small  # noqa: E402

STORY = {}
for mod in (scenes1, scenes2, scenes3):
    STORY.update(mod.SCENES)


def main(argv):
    out_dir = os.path.join(HERE, "..", "svg")
    os.makedirs(out_dir, exist_ok=True)
    wanted = set(argv) if argv else None
    pictures = {str(bmp): (320, 260, title, fn) for bmp, (title, fn) in STORY.items()}
    pictures.update(small.SMALL)
    for name, (w, h, title, fn) in sorted(pictures.items()):
        if wanted and name not in wanted:
            continue
        d = Doc(w, h, title)
        fn(d)
        with open(os.path.join(out_dir, f"{name}.svg"), "w", encoding="utf-8") as fh:
            fh.write(d.svg())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
