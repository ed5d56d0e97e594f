#!/usr/bin/env python3
"""Builds a Windows icon file from 8-bit palette BMPs and their transparency masks.

    python3 build_ico.py OUT.ico IMAGE.bmp MASK.pgm [IMAGE.bmp MASK.pgm ...]

Each IMAGE is an uncompressed 8-bit palette BMP; each MASK a binary (P5) PGM of the
same size whose dark pixels (below half) are transparent. Every icon image is stored
as a BMP-style entry: a BITMAPINFOHEADER of doubled height, a 256-colour palette, the
8-bit colour rows and a 1-bit AND mask, bottom row first. Transparent pixels are set
to black in the colour rows, as the AND/XOR drawing of an icon expects.
"""

import struct
import sys


def read_bmp8(path):
    with open(path, "rb") as fh:
        data = fh.read()
    off = struct.unpack_from("<I", data, 10)[0]
    hsize, w, h, _, bpp, comp, _, _, _, used, _ = struct.unpack_from("<IiiHHIIiiII", data, 14)
    if data[:2] != b"BM" or hsize != 40 or bpp != 8 or comp != 0 or h <= 0:
        raise SystemExit(f"build_ico.py: {path} is not an uncompressed bottom-up 8-bit BMP")
    ncol = used or 256
    pal = [tuple(data[54 + 4 * i: 54 + 4 * i + 3]) for i in range(ncol)]   # (b, g, r)
    stride = (w + 3) & ~3
    rows = [list(data[off + r * stride: off + r * stride + w]) for r in range(h)]  # bottom row first
    return w, h, pal, rows


def read_pgm(path):
    with open(path, "rb") as fh:
        data = fh.read()
    fields = []
    i = 0
    while len(fields) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b"#":
            while data[i:i + 1] not in (b"\n", b""):
                i += 1
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        fields.append(data[i:j])
        i = j
    i += 1
    if fields[0] != b"P5":
        raise SystemExit(f"build_ico.py: {path} is not a binary PGM")
    w, h, maxval = int(fields[1]), int(fields[2]), int(fields[3])
    if maxval > 255:
        raise SystemExit(f"build_ico.py: {path} has 16-bit samples")
    px = data[i:i + w * h]
    return w, h, [[px[y * w + x] * 2 >= maxval for x in range(w)] for y in range(h)]  # top row first


def icon_image(bmp_path, mask_path):
    w, h, pal, rows = read_bmp8(bmp_path)
    mw, mh, opaque = read_pgm(mask_path)
    if (mw, mh) != (w, h):
        raise SystemExit(f"build_ico.py: {mask_path} is {mw}x{mh}, {bmp_path} is {w}x{h}")
    if (0, 0, 0) in pal:
        black = pal.index((0, 0, 0))
    elif len(pal) < 256:
        black = len(pal)
        pal.append((0, 0, 0))
    else:
        raise SystemExit(f"build_ico.py: {bmp_path} has a full palette and no black")
    pal += [(0, 0, 0)] * (256 - len(pal))
    xor = bytearray()
    andm = bytearray()
    stride = (w + 3) & ~3
    mstride = ((w + 31) // 32) * 4
    for r in range(h):                       # bottom row first
        y = h - 1 - r
        row = bytearray(stride)
        mrow = bytearray(mstride)
        for x in range(w):
            if opaque[y][x]:
                row[x] = rows[r][x]
            else:
                row[x] = black
                mrow[x // 8] |= 0x80 >> (x % 8)
        xor += row
        andm += mrow
    info = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 8, 0, len(xor) + len(andm), 0, 0, 256, 0)
    palette = b"".join(bytes((b, g, r, 0)) for b, g, r in pal)
    return w, h, info + palette + bytes(xor) + bytes(andm)


def main(argv):
    if len(argv) < 3 or len(argv) % 2 == 0:
        print(__doc__, file=sys.stderr)
        return 2
    out = argv[0]
    images = [icon_image(argv[i], argv[i + 1]) for i in range(1, len(argv), 2)]
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    blobs = b""
    for w, h, blob in images:
        entries += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 8, len(blob), offset + len(blobs))
        blobs += blob
    with open(out, "wb") as fh:
        fh.write(head + entries + blobs)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
