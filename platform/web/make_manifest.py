#!/usr/bin/env python3
"""Writes the web reader's resource manifest: a small script that names every picture the
site carries (with its size, read from its bitmap, and the title of its drawing, for
assistive technology) and every sound, and the files' extensions on the site.

The sizes let the reader lay out a page before its pictures have arrived: a picture is
fetched only when a page asks for it.

usage: make_manifest.py PICTURES_BMP_DIR PICTURES_SVG_DIR SOUNDS_WAV_DIR OUT.js
"""

import html
import json
import pathlib
import re
import struct
import sys

TITLE = re.compile(r"<title>(.*?)</title>", re.S)


def bitmap_size(path):
    """The width and height of a BMP file, from its header (a height below 0 is top-down)."""
    head = path.read_bytes()[:26]
    if len(head) < 26 or head[:2] != b"BM":
        return None
    width, height = struct.unpack("<ii", head[18:26])
    return [abs(width), abs(height)]


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    bmp_dir, svg_dir, wav_dir, out = (pathlib.Path(a) for a in argv[1:])
    pictures = []
    sizes = {}
    for path in sorted(bmp_dir.glob("*.bmp")):
        if not path.stem.isdigit():
            continue
        size = bitmap_size(path)
        if size is None:
            print(f"make_manifest: {path} is not a BMP file; left out", file=sys.stderr)
            continue
        pictures.append(int(path.stem))
        sizes[str(int(path.stem))] = size
    pictures.sort()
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
    data = {
        "pictures": pictures,
        "sizes": sizes,
        "titles": titles,
        "sounds": sounds,
        "pictureFile": "pictures/%s.webp",
        "soundFile": "sounds/%s.ogg",
    }
    text = (
        "// The site's pictures (with their sizes and the titles of their drawings) and sounds;\n"
        "// made by platform/web/make_manifest.py.\n"
        "var QM_MANIFEST = " + json.dumps(data, indent=1, sort_keys=True) + ";\n"
    )
    out.parent.mkdir(parents=True, exist_ok=True)
    # Rewritten only when it changes, so that the site is not linked again for nothing.
    if not out.is_file() or out.read_text(encoding="utf-8") != text:
        out.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
