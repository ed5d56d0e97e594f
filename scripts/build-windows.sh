#!/usr/bin/env bash
# Cross-builds the Windows program (build-win/platform/win32/quillmoor.exe) and the core's
# tests for Windows with MinGW-w64. The book compiler runs under Wine during the build.
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEPREFIX="${WINEPREFIX:-$PWD/build-win/wineprefix}" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DQM_BENCH=OFF >/dev/null
cmake --build build-win -j "$(nproc)" --target quillmoor quillmoor_tests
echo "built build-win/platform/win32/quillmoor.exe"
