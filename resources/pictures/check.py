#!/usr/bin/env python3
"""Checks the rendered pictures: the set of bitmap ids, each BMP's size and depth, the
program icon's images, and that every picture has a drawing behind it.

    python3 check.py        (from anywhere; standard library only)

Prints one line per problem and a closing "N passed, N failed" line; exits 1 on any problem.
"""

import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

STORY = [1703, 1704, 1707, 1708, 1709, 1710, 1711, 1712, 1713, 1714, 1715, 1716, 1717, 1718,
         1720, 1721, 1722, 1723, 1724, 1726, 1727, 1728, 1729, 1730, 1731, 1732, 1733, 1734,
         1735, 1736, 1737, 1738, 1739, 1740, 1741, 1742, 1743, 1744, 1745, 1746, 1747, 1748,
         1749, 1750, 1751, 1752]

# id: (width, height, bits per pixel, fewest distinct colours a real drawing has)
EXPECTED = {
    1100: (159, 134, 8, 64),
    1705: (225, 150, 24, 64),
    1706: (227, 184, 24, 64),
    1725: (16, 9, 8, 4),
    1719: (22, 22, 24, 8),
}
EXPECTED.update({i: (320, 260, 24, 200) for i in STORY})
# icon-bar faces: grey (or white, disabled) face, bevel and glyph
EXPECTED.update({i: (40, 22, 24, 3) for i in range(1107, 1116)})

ICON_SIZES = [32, 16]
PNG_SIZES = {"quillmoor-16.png": 16, "quillmoor-32.png": 32, "quillmoor-256.png": 256}


class Checker:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what):
        if ok:
            self.passed += 1
        else:
            self.failed += 1
            print(f"FAIL {what}")
        return ok


def bmp_info(data):
    """Header fields of a BMP and the colours of its pixels."""
    if data[:2] != b"BM":
        raise ValueError("no BM signature")
    fsize, _, _, off = struct.unpack_from("<IHHI", data, 2)
    hsize, w, h, planes, bpp, comp, _, _, _, used, _ = struct.unpack_from("<IiiHHIIiiII", data, 14)
    info = {"file_size": fsize, "offset": off, "header": hsize, "width": w, "height": h,
            "planes": planes, "bpp": bpp, "compression": comp, "used": used}
    if hsize < 40 or comp != 0 or bpp not in (8, 24) or h == 0 or w <= 0:
        return info, None
    stride = ((w * bpp + 31) // 32) * 4
    need = off + stride * abs(h)
    info["pixel_end"] = need
    if len(data) < need:
        return info, None
    colours = set()
    if bpp == 8:
        ncol = used or 256
        pal_off = 14 + hsize
        info["palette"] = ncol
        if pal_off + 4 * ncol > off:
            return info, None
        pal = [data[pal_off + 4 * i: pal_off + 4 * i + 3] for i in range(ncol)]
        bad = 0
        for r in range(abs(h)):
            row = data[off + r * stride: off + r * stride + w]
            for idx in row:
                if idx >= ncol:
                    bad += 1
                else:
                    colours.add(pal[idx])
        info["bad_index"] = bad
    else:
        for r in range(abs(h)):
            row = data[off + r * stride: off + r * stride + 3 * w]
            for x in range(0, 3 * w, 3):
                colours.add(row[x:x + 3])
    return info, colours


def check_bmps(c):
    bmp_dir = os.path.join(HERE, "bmp")
    found = sorted(os.listdir(bmp_dir)) if os.path.isdir(bmp_dir) else []
    want = sorted(f"{i}.bmp" for i in EXPECTED)
    c.check(found == want, f"bmp/ holds exactly the {len(want)} bitmaps "
            f"(missing {sorted(set(want) - set(found))}, extra {sorted(set(found) - set(want))})")
    for bmp_id, (w, h, bpp, min_colours) in sorted(EXPECTED.items()):
        name = f"bmp/{bmp_id}.bmp"
        c.check(os.path.isfile(os.path.join(HERE, "svg", f"{bmp_id}.svg")), f"svg/{bmp_id}.svg exists")
        path = os.path.join(HERE, name)
        if not c.check(os.path.isfile(path), f"{name} exists"):
            continue
        with open(path, "rb") as fh:
            data = fh.read()
        try:
            info, colours = bmp_info(data)
        except ValueError as e:
            c.check(False, f"{name}: {e}")
            continue
        c.check(info["file_size"] == len(data), f"{name}: file size field {info['file_size']} is the size {len(data)}")
        c.check(info["header"] == 40, f"{name}: BITMAPINFOHEADER (40 bytes), not {info['header']}")
        c.check((info["width"], info["height"]) == (w, h),
                f"{name}: {w}x{h} bottom-up, not {info['width']}x{info['height']}")
        c.check(info["planes"] == 1, f"{name}: one plane")
        c.check(info["bpp"] == bpp, f"{name}: {bpp} bits per pixel, not {info['bpp']}")
        c.check(info["compression"] == 0, f"{name}: uncompressed")
        if colours is None:
            c.check(False, f"{name}: pixel data is complete and readable")
            continue
        if bpp == 8:
            c.check(1 <= info["palette"] <= 256, f"{name}: a palette of 1 to 256 colours")
            c.check(info["bad_index"] == 0, f"{name}: every pixel indexes the palette")
        c.check(len(colours) >= min_colours,
                f"{name}: at least {min_colours} distinct colours (a real drawing), has {len(colours)}")


def check_ico(c):
    name = "icon/quillmoor.ico"
    path = os.path.join(HERE, name)
    if not c.check(os.path.isfile(path), f"{name} exists"):
        return
    with open(path, "rb") as fh:
        data = fh.read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    c.check((reserved, kind) == (0, 1), f"{name}: an icon directory (reserved 0, type 1)")
    if not c.check(count == len(ICON_SIZES), f"{name}: {len(ICON_SIZES)} images, not {count}"):
        return
    sizes = []
    for i in range(count):
        w, h, ncol, _, planes, bpp, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        w, h = w or 256, h or 256
        sizes.append(w)
        what = f"{name} image {i} ({w}x{h})"
        c.check(w == h, f"{what}: square")
        c.check((planes, bpp) == (1, 8), f"{what}: directory says 1 plane, 8 bits per pixel")
        if not c.check(offset + length <= len(data), f"{what}: its data lies inside the file"):
            continue
        hsize, bw, bh, bplanes, bbpp, comp = struct.unpack_from("<IiiHHI", data, offset)
        c.check(hsize == 40, f"{what}: BITMAPINFOHEADER")
        c.check((bw, bh) == (w, 2 * h), f"{what}: bitmap {w}x{2 * h} (colour and mask), not {bw}x{bh}")
        c.check((bplanes, bbpp, comp) == (1, 8, 0), f"{what}: 8 bits per pixel, palette, uncompressed")
        expect_len = 40 + 256 * 4 + ((w + 3) & ~3) * h + (((w + 31) // 32) * 4) * h
        c.check(length == expect_len, f"{what}: {expect_len} bytes of image data, not {length}")
        pix = data[offset + 40 + 1024: offset + 40 + 1024 + ((w + 3) & ~3) * h]
        c.check(len(set(pix)) >= 8, f"{what}: a real drawing (at least 8 palette entries used)")
    c.check(sorted(sizes, reverse=True) == ICON_SIZES, f"{name}: images of {ICON_SIZES}, not {sizes}")


def check_pngs(c):
    for fname, size in sorted(PNG_SIZES.items()):
        name = f"icon/{fname}"
        path = os.path.join(HERE, name)
        if not c.check(os.path.isfile(path), f"{name} exists"):
            continue
        with open(path, "rb") as fh:
            data = fh.read(33)
        c.check(data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR", f"{name}: a PNG file")
        w, h, depth, ctype = struct.unpack_from(">IIBB", data, 16)
        c.check((w, h) == (size, size), f"{name}: {size}x{size}, not {w}x{h}")
        c.check(ctype == 6, f"{name}: RGBA (transparent corners), colour type {ctype}")


def main():
    c = Checker()
    check_bmps(c)
    check_ico(c)
    check_pngs(c)
    print(f"{c.passed} passed, {c.failed} failed")
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
