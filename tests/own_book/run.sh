#!/usr/bin/env bash
# Builds the desktop program's renderer with a book of our own (tests/own_book/own.book,
# through scripts/build-desktop.sh --book, that is -DQM_BOOK) in build-ownbook/, renders
# the book's first page and checks it.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=${1:-build-ownbook}
mkdir -p "$out"
bash scripts/build-desktop.sh --book tests/own_book/own.book --out "$out" quillmoor-render \
  >"$out/build.log" 2>&1 || { cat "$out/build.log" >&2; exit 1; }
python3 tests/own_book/check_render.py "$out/platform/sdl/quillmoor-render" "$PWD" \
  "$out/own-book-artefacts"
