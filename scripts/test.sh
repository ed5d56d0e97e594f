#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer; then the Windows program, the web reader,
# the release files and fuzzing.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
# The end-to-end tests drive real programs on X servers of their own, many at once
# (tests/e2e/xharness.py); each wait polls for what it waits for, up to a deadline that
# QM_E2E_PATIENCE stretches for a loaded machine. A test that fails has found a fault: it
# is not run again.
(cd build && ctest --output-on-failure -j "$jobs" -LE e2e)
(cd build && ctest --output-on-failure -j "$jobs" -L e2e)

# The desktop program's renderer with a book of our own (-DQM_BOOK), its first page checked.
bash tests/own_book/run.sh

# The Debian package (scripts/package.sh), installed into a fresh minimal Debian 12 root and
# run from its desktop entry. It waits mostly on the network, so it runs beside the
# sanitizer build and the Windows and web tests; its output is shown when it ends. The root
# it makes is kept for this run only.
bash scripts/package.sh deb
rm -rf build-deb/test
mkdir -p build-deb/test
(
  code=0
  started=$(date +%s)
  QM_DEB_ROOT_CACHE=$PWD/build-deb/test/root-cache bash tests/release/deb_install_test.sh \
    "dist/quillmoor_$(cmake -P cmake/version.cmake)_amd64.deb" book/quillmoor.book \
    build-deb/test >build-deb/test/output.txt 2>&1 || code=$?
  echo "(the test took $(($(date +%s) - started)) s)" >>build-deb/test/output.txt
  echo $code >build-deb/test/status
) &
deb_test=$!

# The sanitizer build runs the unit tests (label "unit"); the desktop end-to-end tests run
# in the normal build only.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON -DQM_BENCH=OFF -DQM_SDL=OFF \
  >/dev/null
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" -L unit)

# The Windows program: cross-built, its tests under Wine, and an end-to-end run of the
# program unpacked from the Windows zip.
bash scripts/test-windows.sh

# The web reader: built with emscripten and driven in headless Chromium, the real book's
# site unpacked from the web bundle.
bash tests/web/run.sh

# The same page from the three backends side by side, kept with the Windows test's pictures.
bash scripts/side-by-side.sh

# The package test's result.
wait "$deb_test" || true
sed 's/^/deb install: /' build-deb/test/output.txt
status=$(cat build-deb/test/status 2>/dev/null || echo 1)
rm -rf build-deb/test/root-cache
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
  echo "test: the Debian package test failed (build-deb/test/deb-test.log)" >&2
  exit 1
fi

# The release files: lintian, desktop-file-validate, appstreamcli validate, the contents and
# the version of each.
bash tests/release/check_release.sh dist build/tools/bookc/bookc

# Fuzzing: every target for a bounded time, all at once.
bash scripts/fuzz.sh 60
