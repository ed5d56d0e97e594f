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
cmake -S . -B build -DQM_SDL=OFF >/dev/null
cmake --build build -j "$(nproc)" --target bookc >/dev/null
build/tools/bookc/bookc map "$book" -o docs/story-map.dot --svg docs/story-map.svg
echo "story-map: docs/story-map.dot and docs/story-map.svg drawn from $book"
