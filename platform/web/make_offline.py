#!/usr/bin/env python3
"""Makes a built web reader site installable and readable offline: writes its web app
manifest (quillmoor.webmanifest) and its service worker (sw.js, from sw.js.in beside this
script) with the list of the site's files and a cache name made from their contents, so
that a new build replaces the cache of the last one as a whole. The manifest carries the
program's version, CMakeLists.txt's project() (scripts/build-web.sh passes it); without
VERSION the site's manifest keeps the one it has.

usage: make_offline.py SITE_DIR [VERSION]
"""

import hashlib
import json
import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
MANIFEST = "quillmoor.webmanifest"
WORKER = "sw.js"


def write_manifest(site, version):
    data = {
        "name": "Quillmoor",
        "short_name": "Quillmoor",
        "description": "An interactive picture story book",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "any",
        "background_color": "#e6e1d6",
        "theme_color": "#23456e",
        "icons": [
            {"src": "icon-32.png", "sizes": "32x32", "type": "image/png"},
            {"src": "icon-256.png", "sizes": "256x256", "type": "image/png", "purpose": "any"},
        ],
    }
    if version:
        data["version"] = version
    (site / MANIFEST).write_text(json.dumps(data, indent=1) + "\n", encoding="utf-8")


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 2
    site = pathlib.Path(argv[1])
    version = argv[2] if len(argv) == 3 else None
    if version is None and (site / MANIFEST).is_file():
        version = json.loads((site / MANIFEST).read_text(encoding="utf-8")).get("version")
    write_manifest(site, version)
    files = sorted(
        p.relative_to(site).as_posix()
        for p in site.rglob("*")
        if p.is_file() and p.name != WORKER and p.name != "LICENSE"
    )
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode("utf-8") + b"\0")
        digest.update((site / name).read_bytes())
    worker = (HERE / "sw.js.in").read_text(encoding="utf-8")
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16])
    worker = worker.replace("@FILES@", json.dumps(["./"] + files, indent=1))
    (site / WORKER).write_text(worker, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
