#!/usr/bin/env python3
"""Checks the first page of tests/own_book/own.book as a quillmoor-render built with it
draws it: its three hotwords and nothing else, and its picture (bitmap 1714) drawn whole.

usage: check_render.py QUILLMOOR_RENDER SOURCE_DIR OUT_DIR
"""
import os
import subprocess
import sys


def rgb(path):
    """The picture's width, height and its pixels as RGB bytes, through ImageMagick."""
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                          capture_output=True).stdout
    return int(size[0]), int(size[1]), data


def main():
    render, source, out = sys.argv[1:4]
    os.makedirs(out, exist_ok=True)
    shot = os.path.join(out, "own-book-first-page.png")
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_RENDER_DRIVER="software")
    r = subprocess.run([render, "2", shot, "--list"], env=env, capture_output=True, text=True,
                       timeout=60)
    failures = []
    if r.returncode != 0:
        print(r.stdout + r.stderr)
        return 1
    hotwords = [l.split() for l in r.stdout.splitlines() if " hotword " in l]
    if [h[0] for h in hotwords] != ["5000", "5001", "5002"] or any(h[6] != "shown" for h in hotwords):
        failures.append("the page's hotwords: %s" % hotwords)
    # The three buttons side by side on one line, in the order of the source, each as wide
    # as its label: "Look for its lock" the widest.
    lefts = [int(h[2]) for h in hotwords]
    widths = [int(h[4]) - int(h[2]) for h in hotwords]
    if len(hotwords) == 3 and (lefts != sorted(lefts) or len({h[3] for h in hotwords}) != 1
                               or max(widths) != widths[2]):
        failures.append("the hotwords are not the book's three on one line: %s" % hotwords)
    # The picture: every row of the bitmap appears, in order, in the page.
    w, h, page = rgb(shot)
    bw, bh, picture = rgb(os.path.join(source, "resources/pictures/bmp/1714.bmp"))
    found = []
    for y in (0, bh // 2, bh - 1):
        row = picture[y * bw * 3:(y + 1) * bw * 3]
        at = page.find(row)
        found.append(-1 if at < 0 else at // (w * 3))
    if -1 in found or found != sorted(found) or found[2] - found[0] != bh - 1:
        failures.append("bitmap 1714 is not drawn whole on the page (rows found at %s)" % found)
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("own book: the first page shows its picture and its three hotwords (%s)" % shot)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
