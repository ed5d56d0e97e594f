#!/usr/bin/env python3
"""The size of the desktop program as it is shipped (strip --strip-all), and its parts.

    binary_size_test.py PROGRAM MANIFEST [LIMIT_BYTES]

MANIFEST is resources' embedded_files.txt: one line per embedded file, its kind and its
path. Prints the stripped size and what the pictures, sounds, fonts and icons take of it
(the rest is code, the book's tables and data); fails when the stripped program is bigger
than LIMIT_BYTES (5,000,000 unless told).
"""

import os
import shutil
import subprocess
import sys
import tempfile

KINDS = [("Bitmap", "pictures"), ("Wave", "sounds"), ("Font", "fonts"), ("Icon", "icons")]


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    program, manifest = argv[1], argv[2]
    limit = int(argv[3]) if len(argv) == 4 else 5_000_000
    strip = shutil.which("strip")
    if strip is None:
        print("binary_size_test: strip (binutils) is missing")
        return 1
    with tempfile.TemporaryDirectory() as folder:
        stripped = os.path.join(folder, "quillmoor")
        subprocess.run([strip, "--strip-all", "-o", stripped, program], check=True)
        total = os.path.getsize(stripped)
    parts = {kind: [0, 0, set()] for kind, _ in KINDS}
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            kind, _, path = line.rstrip("\n").partition("\t")
            if kind in parts:
                parts[kind][0] += os.path.getsize(path)
                parts[kind][1] += 1
                parts[kind][2].add(os.path.splitext(path)[1].lstrip(".").upper())
    print(f"stripped {os.path.basename(program)}: {total:,} bytes ({total / 1e6:.2f} MB), "
          f"limit {limit:,} bytes")
    rest = total
    for kind, label in KINDS:
        size, count, formats = parts[kind]
        rest -= size
        print(f"  {label:9} {size:>10,} bytes  {size / 1e6:5.2f} MB  "
              f"{count:3} files as {'/'.join(sorted(formats)) or '-'}")
    print(f"  {'the rest':9} {rest:>10,} bytes  {rest / 1e6:5.2f} MB  "
          "code, the book's tables and data")
    if total > limit:
        print(f"binary_size_test: {total:,} bytes is over the limit by {total - limit:,}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
