#!/usr/bin/env python3
"""Makes sure a BMP written by ImageMagick has the bits per pixel asked for.

ImageMagick writes a palette picture of 16 colours or fewer with 4 (or 1) bits per
pixel; the book wants 8. Such a file is rewritten in place as an uncompressed
8-bit palette BMP with the same pixels. Any other mismatch is an error.

    python3 bmp8.py FILE.bmp BITS
"""

import struct
import sys


def read_bmp(data):
    if data[:2] != b"BM":
        raise ValueError("not a BMP file")
    off = struct.unpack_from("<I", data, 10)[0]
    hsize, w, h, planes, bpp, comp, _, _, _, used, _ = struct.unpack_from("<IiiHHIIiiII", data, 14)
    if hsize != 40 or comp != 0:
        raise ValueError(f"want a plain BITMAPINFOHEADER, uncompressed (header {hsize}, compression {comp})")
    return off, w, h, bpp, used


def widen_to_8(data):
    off, w, h, bpp, used = read_bmp(data)
    ncol = used or (1 << bpp)
    palette = data[54:54 + 4 * ncol]
    stride_in = ((w * bpp + 31) // 32) * 4
    stride_out = (w + 3) & ~3
    rows = []
    for r in range(abs(h)):
        row = data[off + r * stride_in: off + (r + 1) * stride_in]
        out = bytearray(stride_out)
        for x in range(w):
            bit = x * bpp
            byte = row[bit // 8]
            shift = 8 - bpp - (bit % 8)
            out[x] = (byte >> shift) & ((1 << bpp) - 1)
        rows.append(bytes(out))
    pixels = b"".join(rows)
    new_off = 54 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels), 2835, 2835, ncol, ncol)
    head = struct.pack("<2sIHHI", b"BM", new_off + len(pixels), 0, 0, new_off)
    return head + info + palette + pixels


def main(path, bits):
    with open(path, "rb") as fh:
        data = fh.read()
    _, _, _, bpp, _ = read_bmp(data)
    if bpp == bits:
        return 0
    if bits == 8 and bpp in (1, 4):
        with open(path, "wb") as fh:
            fh.write(widen_to_8(data))
        return 0
    print(f"bmp8.py: {path} has {bpp} bits per pixel, wanted {bits}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], int(sys.argv[2])))
