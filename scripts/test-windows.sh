#!/usr/bin/env bash
# Builds the Windows program and the core's tests with MinGW-w64, runs the tests under
# Wine, makes the Windows zip, and drives the program unpacked from it under Wine and Xvfb.
# Needs the host build (build/) for the book compiler that the end-to-end test asks for the
# page's hotword, and for the desktop program's page renderer whose layout dumps it compares
# with the Windows program's.
set -euo pipefail
cd "$(dirname "$0")/.."
export WINEPREFIX="$PWD/build-win/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
bash scripts/build-windows.sh
# Wine's output lines end in CR LF; strip them before anything reads a result line. The
# backend's own tests make windows, so the tests run on an X server.
(cd build-win && xvfb-run -a -s "-screen 0 1024x768x24" ctest --output-on-failure 2>&1 | tr -d '\r')
# The end-to-end run is of the release: the Windows zip (scripts/package.sh), unpacked.
bash scripts/package.sh windows
version=$(cmake -P cmake/version.cmake)
unpacked=build-win/zip-test
rm -rf "$unpacked"
mkdir -p "$unpacked"
unzip -q "dist/quillmoor-$version-windows.zip" -d "$unpacked"
program=$unpacked/quillmoor-$version-windows
# The zip's book compiler checks the book, under Wine, with no DLL beside it.
if ! wine "$program/bookc.exe" check book/quillmoor.book >build-win/bookc-check.log 2>&1; then
  tr -d '\r' <build-win/bookc-check.log
  echo "test-windows: the zip's bookc.exe did not check the book" >&2
  exit 1
fi
echo "test-windows: the zip's bookc.exe checked the book"
xvfb-run -a -s "-screen 0 1024x768x24" python3 tests/wine/e2e.py \
  "$program/quillmoor.exe" build/tools/bookc/bookc book/quillmoor.book \
  build-win/e2e-artefacts build/platform/sdl/quillmoor-render 2>&1 | tr -d '\r' | grep -v '^ALSA lib'
# Keyboard play: the same walk as the desktop program's, on an X server of its own. Beside
# it, on its own X server and Wine prefix, Read to me and the sounds (ALSA's null device
# gives Wine a wave output device), with Wine's own voice and then with a stand-in.
rm -rf build-win/wineprefix-speech
WINEPREFIX="$PWD/build-win/wineprefix-speech" python3 tests/wine/speech_e2e.py \
  build-win/platform/win32/quillmoor.exe build-win/tests/standin_voice.dll \
  platform/win32/test/alsa-null.conf resources/sounds/wav/THEME_OPENING.wav \
  build-win/e2e-artefacts >build-win/speech-e2e.log 2>&1 &
speech=$!
keys_status=0
python3 tests/wine/keys_e2e.py build-win/platform/win32/quillmoor.exe build/tools/bookc/bookc \
  book/quillmoor.book build-win/e2e-artefacts 2>&1 | tr -d '\r' | grep -v '^ALSA lib' || keys_status=$?
speech_status=0
wait $speech || speech_status=$?
tr -d '\r' <build-win/speech-e2e.log | grep -v '^ALSA lib'
wineserver -k 2>/dev/null || true
[ $keys_status -eq 0 ] && [ $speech_status -eq 0 ]
