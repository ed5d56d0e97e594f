#!/usr/bin/env bash
# Puts the same page from the three real backends side by side, so that a look shows they
# agree: the Windows program under Wine and the desktop program at the same client size
# (both from the Windows end-to-end test, scripts/test-windows.sh) and the web reader in
# Chromium (from its end-to-end test, tests/web/run.sh). Writes
# build-win/e2e-artefacts/side-by-side-27.png; a backend whose picture is missing is left out.
set -euo pipefail
cd "$(dirname "$0")/.."
page=27
wine=build-win/e2e-artefacts
web=${QM_WEB_ARTEFACTS:-build-web/test-artefacts}
panels=()
for panel in "$wine/page-$page-win32.png:Windows (Wine)" "$wine/page-$page-sdl.png:Linux (SDL)" \
  "$web/page-$page-web.png:Web (Chromium)"; do
  file=${panel%%:*}
  label=${panel#*:}
  if [ -f "$file" ]; then
    panels+=("(" "$file" -background white -gravity north -splice 0x22 -pointsize 14 \
      -annotate +0+3 "$label" -bordercolor '#808080' -border 1 -bordercolor '#e6e1d6' -border 4 ")")
  fi
done
if [ ${#panels[@]} -eq 0 ]; then
  echo "side-by-side: no pictures of page $page yet (run the end-to-end tests first)" >&2
  exit 1
fi
mkdir -p "$wine"
convert "${panels[@]}" -background '#e6e1d6' +append \
  "$wine/side-by-side-$page.png"
echo "side-by-side: $wine/side-by-side-$page.png"
