#!/usr/bin/env bash
# Cross-builds the Windows program (build-win/platform/win32/quillmoor.exe) and the core's
# tests for Windows with MinGW-w64.
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEPREFIX="${WINEPREFIX:-$PWD/build-win/wineprefix}" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# The book compiler of the host build makes the book's tables.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target bookc
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DQM_BENCH=OFF -DQM_HOST_BOOKC="$PWD/build/tools/bookc/bookc" >/dev/null
cmake --build build-win -j "$(nproc)" --target quillmoor quillmoor_tests
echo "built build-win/platform/win32/quillmoor.exe"
