#!/usr/bin/env bash
# Builds the desktop program (DIR/platform/sdl/quillmoor) and its page renderer
# (quillmoor-render) with a book of your choice compiled in.
#
# usage: scripts/build-desktop.sh [--book BOOK] [--out DIR] [TARGET...]
#   --book BOOK  the book source to compile in (default book/quillmoor.book)
#   --out DIR    the build folder (default build)
#   TARGET...    what to build (default: everything)
#
# The book is the CMake option QM_BOOK: the same as
#   cmake -S . -B DIR -DQM_BOOK=BOOK && cmake --build DIR
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

book=book/quillmoor.book
out=build
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --book) book=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h|--help) sed -n '2,12p' "$0" | sed -E 's/^# ?//'; exit 0 ;;
    -*) echo "build-desktop: unknown argument $1" >&2; exit 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
case "$book" in /*) ;; *) book=$root/$book ;; esac
if [ ! -f "$book" ]; then
  echo "build-desktop: no book at $book" >&2
  exit 1
fi
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_BOOK="$book" >/dev/null
if [ ${#targets[@]} -eq 0 ]; then
  cmake --build "$out" -j "${QM_JOBS:-$(nproc)}"
else
  cmake --build "$out" -j "${QM_JOBS:-$(nproc)}" --target "${targets[@]}"
fi
echo "build-desktop: built in ${out} with ${book#"$root"/}"
