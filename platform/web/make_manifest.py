#!/usr/bin/env python3
"""Writes the web reader's resource manifest: a small script that names every picture the
site carries (with its size, read from its bitmap, and the title of its drawing, for
assistive technology: the book's description of it where its picture table gives one) and
every sound, and the files' extensions on the site.

The sizes let the reader lay out a page before its pictures have arrived: a picture is
fetched only when a page asks for it. With --book and --bookc it also lists, for each page,
the pictures of the pages one choice away (from the book compiler's story map and its page
previews), which the reader fetches while the page is read.

usage: make_manifest.py [--book BOOK --bookc BOOKC] PICTURES_BMP_DIR PICTURES_SVG_DIR
                        SOUNDS_WAV_DIR OUT.js
"""

import html
import json
import pathlib
import re
import struct
import subprocess
import sys

TITLE = re.compile(r"<title>(.*?)</title>", re.S)
EDGE = re.compile(r"^\s*p(\d+) -> p(\d+) ", re.M)
NODE = re.compile(r"^\s*p(\d+) \[label=", re.M)
PAGE_PICTURE = re.compile(r"\bpicture (\d+)\b", re.I)
DESCRIBED_ROW = re.compile(r'^@picture\s+\d+\s+(\d+)\s+\d+\s+\d+\s+"([^"]*)"', re.M)


def book_descriptions(book):
    """The descriptions of the book's picture table, by bitmap id (the first row's wins)."""
    found = {}
    text = pathlib.Path(book).read_text(encoding="utf-8", errors="replace")
    for bitmap, description in DESCRIBED_ROW.findall(text):
        description = " ".join(description.split())
        if description:
            found.setdefault(str(int(bitmap)), description)
    return found


def pictures_ahead(bookc, book):
    """For each paragraph of the book's story map, the pictures of the pages it leads to."""
    story_map = subprocess.run(
        [bookc, "map", book], check=True, capture_output=True, text=True
    ).stdout
    shown = {}
    for p in sorted({int(n) for n in NODE.findall(story_map)}):
        preview = subprocess.run(
            [bookc, "page", book, str(p)], capture_output=True, text=True
        ).stdout
        shown[p] = sorted({int(n) for n in PAGE_PICTURE.findall(preview)})
    ahead = {}
    for source, target in EDGE.findall(story_map):
        source, target = int(source), int(target)
        if source != target:
            ahead.setdefault(source, set()).update(shown.get(target, []))
    return {str(p): sorted(ids - set(shown.get(p, []))) for p, ids in sorted(ahead.items()) if ids}


def bitmap_size(path):
    """The width and height of a BMP file, from its header (a height below 0 is top-down)."""
    head = path.read_bytes()[:26]
    if len(head) < 26 or head[:2] != b"BM":
        return None
    width, height = struct.unpack("<ii", head[18:26])
    return [abs(width), abs(height)]


def main(argv):
    args = argv[1:]
    book = bookc = None
    while len(args) > 4 and args[0] in ("--book", "--bookc"):
        if args[0] == "--book":
            book = args[1]
        else:
            bookc = args[1]
        args = args[2:]
    if len(args) != 4 or (book is None) != (bookc is None):
        print(__doc__, file=sys.stderr)
        return 2
    bmp_dir, svg_dir, wav_dir, out = (pathlib.Path(a) for a in args)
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
    # The book's own descriptions of its pictures, which "Read to me" reads too, come first.
    if book:
        titles.update(
            {k: v for k, v in book_descriptions(book).items() if int(k) in pictures})
    sounds = sorted(p.stem for p in wav_dir.glob("*.wav"))
    ahead = pictures_ahead(bookc, book) if book else {}
    data = {
        "ahead": ahead,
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
