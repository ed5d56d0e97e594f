#!/usr/bin/env bash
# The web reader's end-to-end test in headless Chromium.
#
# Builds the reader twice (with the test book tests/web/fixture.book and with the real
# book, the latter as the release's web bundle, unpacked), serves both sites on this
# machine, installs playwright-core and axe-core from the lock file if they are not there
# yet, and runs e2e.mjs (the reader driven at one size, the real book from the unpacked
# bundle), devices.mjs (four screen sizes with touch, axe-core, the site's weight,
# offline and bad input) and speech.mjs ("Read to me" with a recording stand-in for speech
# synthesis) side by side. Screenshots are kept in build-web/test-artefacts (or
# $QM_WEB_ARTEFACTS), with each run's log. Chromium is /usr/bin/chromium (or $QM_CHROMIUM).
#
# The last line of the output is always "N passed, M failed"; the exit status is 0 only
# when nothing failed.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
artefacts=${QM_WEB_ARTEFACTS:-$root/build-web/test-artefacts}
browser=${QM_CHROMIUM:-/usr/bin/chromium}
servers=()

stop_servers() {
  for pid in "${servers[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  servers=()
}
trap stop_servers EXIT

# A step that fails before the browser runs counts as one failed case.
give_up() {
  echo "web test: $1" >&2
  echo "0 passed, 1 failed"
  exit 1
}

[ -x "$browser" ] || give_up "no Chromium at $browser (scripts/setup.sh installs it)"
command -v node >/dev/null || give_up "node is missing (scripts/setup.sh installs it)"

scripts/build-web.sh --book tests/web/fixture.book --name test-site || give_up "building the test site failed"
# The real book's site is tested as it is released: the web bundle (scripts/package.sh,
# which builds build-web/site), unpacked.
scripts/package.sh web || give_up "making the web bundle failed"
version=$(cmake -P cmake/version.cmake)
bundle=build-web/bundle-test
rm -rf "$bundle"
mkdir -p "$bundle"
tar -C "$bundle" -xzf "dist/quillmoor-$version-web.tar.gz" || give_up "the web bundle did not unpack"

if [ ! -f tests/web/node_modules/playwright-core/package.json ] || [ ! -f tests/web/node_modules/axe-core/package.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) || give_up "npm ci failed"
fi

# Serves a site on a port the system chooses; its address goes into the variable named $2.
serve() {
  local log
  log=$(mktemp)
  scripts/serve-web.sh --port 0 --dir "$1" >"$log" 2>&1 &
  servers+=($!)
  for _ in $(seq 1 100); do
    if grep -q '^serving ' "$log"; then
      printf -v "$2" '%s' "$(sed -n 's/^serving .* at //p' "$log")"
      rm -f "$log"
      return 0
    fi
    sleep 0.1
  done
  cat "$log" >&2
  rm -f "$log"
  return 1
}

serve build-web/test-site test_url || give_up "the test site could not be served"
serve "$bundle/quillmoor-$version-web" book_url || give_up "the web bundle could not be served"

rm -rf "$artefacts"
mkdir -p "$artefacts/devices"
# The two runs side by side, each on its own servers (a service worker is kept per origin,
# and the device run's would otherwise answer the first run's reloads).
serve build-web/test-site device_url || give_up "the test site could not be served again"
serve build-web/site device_book_url || give_up "the site could not be served again"
# A copy of the test site that the device run builds anew, to see a new build replace the
# offline copy of the last.
rm -rf build-web/test-site-update
cp -r build-web/test-site build-web/test-site-update
serve build-web/test-site-update update_url || give_up "the copy of the test site could not be served"
serve build-web/test-site speech_url || give_up "the test site could not be served for the speech run"
started=$(date +%s)
# The desktop program's page renderer, where the host build made it: the real book's
# layout dumps are compared with it.
render=()
if [ -x build/platform/sdl/quillmoor-render ]; then
  render=(--render "$root/build/platform/sdl/quillmoor-render")
fi
node tests/web/e2e.mjs --url "$test_url" --book-url "$book_url" --artefacts "$artefacts" \
  --chromium "$browser" "${render[@]}" >"$artefacts/e2e.log" 2>&1 &
e2e=$!
node tests/web/devices.mjs --url "$device_url" --site build-web/test-site \
  --book-url "$device_book_url" --book-site build-web/site --artefacts "$artefacts/devices" \
  --update-url "$update_url" --update-site build-web/test-site-update \
  --chromium "$browser" >"$artefacts/devices.log" 2>&1 &
devices=$!
node tests/web/speech.mjs --url "$speech_url" --artefacts "$artefacts/speech" \
  --chromium "$browser" >"$artefacts/speech.log" 2>&1 &
speech=$!
wait $e2e
e2e_status=$?
wait $devices
devices_status=$?
wait $speech
speech_status=$?
total_passed=0
total_failed=0
for log in "$artefacts/e2e.log" "$artefacts/devices.log" "$artefacts/speech.log"; do
  sed '$d' "$log"
  last=$(tail -n 1 "$log")
  if [[ $last =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
    total_passed=$((total_passed + BASH_REMATCH[1]))
    total_failed=$((total_failed + BASH_REMATCH[2]))
  else
    echo "$last"
    total_failed=$((total_failed + 1))
  fi
done
echo "web test: screenshots in ${artefacts#"$root"/}; the browser runs took $(($(date +%s) - started)) s" >&2
echo "$total_passed passed, $total_failed failed"
[ $e2e_status -eq 0 ] && [ $devices_status -eq 0 ] && [ $speech_status -eq 0 ] && [ $total_failed -eq 0 ]
