#!/usr/bin/env python3
"""Writes the web reader's resource manifest: a small script that names every picture the
site carries (with the title of its drawing, for assistive technology) and every sound.

usage: make_manifest.py PICTURES_BMP_DIR PICTURES_SVG_DIR SOUNDS_WAV_DIR OUT.js
"""

import html
import json
import pathlib
import re
import sys

TITLE = re.compile(r"<title>(.*?)</title>", re.S)


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    bmp_dir, svg_dir, wav_dir, out = (pathlib.Path(a) for a in argv[1:])
    pictures = sorted(int(p.stem) for p in bmp_dir.glob("*.bmp") if p.stem.isdigit())
    titles = {}
    for picture in pictures:
        svg = svg_dir / f"{picture}.svg"
        if svg.is_file():
            found = TITLE.search(svg.read_text(encoding="utf-8", errors="replace"))
            if found:
                title = " ".join(html.unescape(found.group(1)).split())
                if title:
                    titles[str(picture)] = title
    sounds = sorted(p.stem for p in wav_dir.glob("*.wav"))
    data = {"pictures": pictures, "titles": titles, "sounds": sounds}
    text = (
        "// The site's pictures (with the titles of their drawings) and sounds; made by\n"
        "// platform/web/make_manifest.py.\n"
        "var QM_MANIFEST = " + json.dumps(data, indent=1, sort_keys=True) + ";\n"
    )
    out.parent.mkdir(parents=True, exist_ok=True)
    # Rewritten only when it changes, so that the site is not linked again for nothing.
    if not out.is_file() or out.read_text(encoding="utf-8") != text:
        out.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
