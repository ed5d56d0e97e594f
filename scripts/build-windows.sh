#!/usr/bin/env bash
# Cross-builds the Windows program (build-win/platform/win32/quillmoor.exe), the book
# compiler (build-win/tools/bookc/bookc.exe) and the core's tests for Windows with MinGW-w64.
#
# usage: scripts/build-windows.sh [--book BOOK]
#   --book BOOK  the book source to compile in (default book/quillmoor.book); the CMake
#                option QM_BOOK
# QM_JOBS=N sets the number of parallel build jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
book=book/quillmoor.book
while [ $# -gt 0 ]; do
  case "$1" in
    --book) book=$2; shift 2 ;;
    -h|--help) sed -n '2,9p' "$0" | sed -E 's/^# ?//'; exit 0 ;;
    *) echo "build-windows: unknown argument $1" >&2; exit 2 ;;
  esac
done
case "$book" in /*) ;; *) book=$PWD/$book ;; esac
if [ ! -f "$book" ]; then
  echo "build-windows: no book at $book" >&2
  exit 1
fi
export WINEPREFIX="${WINEPREFIX:-$PWD/build-win/wineprefix}" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The book compiler of the host build makes the book's tables.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${QM_JOBS:-$(nproc)}" --target bookc
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DQM_BENCH=OFF -DQM_HOST_BOOKC="$PWD/build/tools/bookc/bookc" -DQM_BOOK="$book" >/dev/null
cmake --build build-win -j "${QM_JOBS:-$(nproc)}" --target quillmoor bookc quillmoor_tests quillmoor_win32_tests \
  quillmoor_standin_voice
echo "built build-win/platform/win32/quillmoor.exe"
