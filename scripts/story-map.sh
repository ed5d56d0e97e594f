#!/usr/bin/env bash
# Draws the story map of the book again: docs/story-map.dot and docs/story-map.svg, with
# bookc map (built here) and Graphviz's dot. Run it after an edit of the book, and commit
# both files; the tests compare docs/story-map.dot with the book.
# usage: scripts/story-map.sh [BOOK]   (default book/quillmoor.book)
set -euo pipefail
cd "$(dirname "$0")/.."
book=${1:-book/quillmoor.book}
if ! command -v dot >/dev/null; then
  echo "story-map: Graphviz's dot is missing (scripts/setup.sh installs graphviz)" >&2
  exit 1
fi
# bookc is built in a folder of its own, so that the options of the main build (the
# desktop program, the tests) are left as they are.
cmake -S . -B build-map -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_SDL=OFF -DQM_TESTS=OFF \
  -DQM_BENCH=OFF >/dev/null
cmake --build build-map -j "${QM_JOBS:-$(nproc)}" --target bookc >/dev/null
build-map/tools/bookc/bookc map "$book" -o docs/story-map.dot --svg docs/story-map.svg
echo "story-map: docs/story-map.dot and docs/story-map.svg drawn from $book"
