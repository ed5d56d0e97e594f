#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

# The desktop program's renderer with a book of our own (-DQM_BOOK), its first page checked.
bash tests/own_book/run.sh

# The sanitizer build runs the unit tests (label "unit"); the desktop end-to-end tests run
# in the normal build only.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_BENCH=OFF -DQM_SDL=OFF \
  >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" -L unit)

# The Windows program: cross-built, its tests under Wine, and an end-to-end run.
bash scripts/test-windows.sh

# The web reader: built with emscripten and driven in headless Chromium.
bash tests/web/run.sh

# The same page from the three backends side by side, kept with the Windows test's pictures.
bash scripts/side-by-side.sh

# Fuzzing: every target for a bounded time, all at once.
bash scripts/fuzz.sh 60
