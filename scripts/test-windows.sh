#!/usr/bin/env bash
# Builds the Windows program and the core's tests with MinGW-w64, runs the tests under
# Wine, and drives the program under Wine and Xvfb. Needs the host build (build/) for the
# book compiler that the end-to-end test asks for the page's hotword, and for the desktop
# program's page renderer whose layout dumps it compares with the Windows program's.
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEPREFIX="$PWD/build-win/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
bash scripts/build-windows.sh
# Wine's output lines end in CR LF; strip them before anything reads a result line.
(cd build-win && ctest --output-on-failure 2>&1 | tr -d '\r')
xvfb-run -a -s "-screen 0 1024x768x24" python3 tests/wine/e2e.py \
  build-win/platform/win32/quillmoor.exe build/tools/bookc/bookc book/quillmoor.book \
  build-win/e2e-artefacts build/platform/sdl/quillmoor-render 2>&1 | tr -d '\r' | grep -v '^ALSA lib'
wineserver -k 2>/dev/null || true
