#!/usr/bin/env bash
# Builds the web reader into a folder of static files (build-web/site by default):
#
#   index.html       the page
#   quillmoor.js     the script: the compiled core's loader and the page's own layer
#   quillmoor.wasm   the core and the web backend, with the book's tables inside
#   fonts/           DejaVu Sans and DejaVu Sans Bold (Debian's fonts-dejavu-core) as WOFF2,
#                    and as TrueType for the core's text measuring (the book's characters)
#                    subsets of the characters the book and the reader's screens use
#   pictures/        the book's bitmaps as near-lossless WebP files, decoded by the browser
#   sounds/          the sounds as Opus in Ogg
#   icon-*.png       the program's icon
#   quillmoor.webmanifest, sw.js
#                    the web app manifest and the service worker that keeps the site for
#                    reading offline (its cache is named by the build's contents)
#
# usage: scripts/build-web.sh [--book BOOK] [--name NAME] [--out DIR]
#   --book BOOK  the book source to compile in (default book/quillmoor.book), as the
#                CMake option QM_BOOK does for the desktop and Windows programs
#   --name NAME  the site's folder inside the build folder (default site)
#   --out DIR    the build folder (default build-web)
# QM_JOBS=N sets the number of parallel build jobs (default: every core).
#
# Nothing is downloaded: the host's bookc (built here with CMake) makes the book's
# tables, and Debian's emscripten compiles them with the core.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

book=book/quillmoor.book
name=site
out=build-web
while [ $# -gt 0 ]; do
  case "$1" in
    --book) book=$2; shift 2 ;;
    --name) name=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h|--help) sed -n '2,21p' "$0" | sed -E 's/^# ?//'; exit 0 ;;
    *) echo "build-web: unknown argument $1" >&2; exit 2 ;;
  esac
done
case "$out" in /*) ;; *) out=$root/$out ;; esac
case "$book" in /*) ;; *) book=$root/$book ;; esac
case "$name" in ''|*/*|.*) echo "build-web: --name takes a plain folder name" >&2; exit 2 ;; esac
if [ ! -f "$book" ]; then
  echo "build-web: no book at $book" >&2
  exit 1
fi
for tool in emcmake em++ cmake python3 convert cwebp opusenc; do
  if ! command -v "$tool" >/dev/null; then
    echo "build-web: $tool is missing; run scripts/setup.sh" >&2
    exit 1
  fi
done
fonts=/usr/share/fonts/truetype/dejavu
for face in DejaVuSans DejaVuSans-Bold; do
  if [ ! -f "$fonts/$face.ttf" ]; then
    echo "build-web: $fonts/$face.ttf is missing; run scripts/setup.sh" >&2
    exit 1
  fi
done
# fontTools is Debian's (python3-fonttools and python3-brotli), whatever python3 is first.
fontpython=/usr/bin/python3
if ! "$fontpython" -c 'import fontTools.subset, brotli' 2>/dev/null; then
  echo "build-web: fontTools with brotli is missing; run scripts/setup.sh" >&2
  exit 1
fi
# Emscripten's JavaScript optimiser needs acorn, which Debian keeps in /usr/share/nodejs;
# Debian's own node looks there, a node from elsewhere must be told.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# QM_JOBS caps the parallel jobs (as in build-desktop.sh); the machine's cores otherwise.
jobs=${QM_JOBS:-$(nproc)}

# 1. The host's book compiler.
cmake -S "$root" -B "$out/host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_SDL=OFF -DQM_TESTS=OFF \
  -DQM_BENCH=OFF -DQM_BOOK="$book" >/dev/null
cmake --build "$out/host" --target bookc -j "$jobs" >/dev/null
bookc=$out/host/tools/bookc/bookc

# 2. The book's tables (rewritten only when they change, so that nothing is rebuilt for
#    nothing), and the manifest of the pictures and sounds.
generated=$out/generated-$name
mkdir -p "$generated"
tables=$generated/book_tables.cpp
(cd "$root" && "$bookc" compile "$book" "$tables.new" kWebBook)
if cmp -s "$tables.new" "$tables"; then
  rm "$tables.new"
else
  mv "$tables.new" "$tables"
fi
manifest=$generated/manifest.js
python3 platform/web/make_manifest.py --book "$book" --bookc "$bookc" resources/pictures/bmp \
  resources/pictures/svg resources/sounds/wav "$manifest"

# 3. The core and the web backend, to WebAssembly.
wasm=$out/wasm-$name
mkdir -p "$wasm"
if ! emcmake cmake -S platform/web -B "$wasm" -DCMAKE_BUILD_TYPE=Release \
  -DQM_BOOK_TABLES="$tables" -DQM_MANIFEST="$manifest" >"$wasm/configure.log" 2>&1; then
  cat "$wasm/configure.log" >&2
  echo "build-web: configuring the WebAssembly build failed" >&2
  exit 1
fi
if ! cmake --build "$wasm" -j "$jobs" >"$wasm/build.log" 2>&1; then
  cat "$wasm/build.log" >&2
  echo "build-web: the WebAssembly build failed" >&2
  exit 1
fi

# 4. The media, made from the project's own files and kept between builds: a file is made
#    again only when its source is newer.
media=$out/media
mkdir -p "$media/pictures" "$media/sounds" "$media/fonts"
for bmp in resources/pictures/bmp/*.bmp; do
  n=$(basename "$bmp" .bmp)
  webp=$media/pictures/$n.webp
  if [ ! -f "$webp" ] || [ "$bmp" -nt "$webp" ]; then
    # Near-lossless: only smooth areas change, by at most a step or two of each colour; the
    # small pictures (icons) stay exact.
    size=$(identify -format '%w' "$bmp")
    level=60
    [ "$size" -le 64 ] && level=100
    convert "$bmp" "png24:$media/pictures/$n.png"
    cwebp -quiet -lossless -near_lossless "$level" -z 6 -metadata none \
      "$media/pictures/$n.png" -o "$webp.new"
    rm "$media/pictures/$n.png"
    mv "$webp.new" "$webp"
  fi
done
for wav in resources/sounds/wav/*.wav; do
  n=$(basename "$wav" .wav)
  ogg=$media/sounds/$n.ogg
  if [ ! -f "$ogg" ] || [ "$wav" -nt "$ogg" ]; then
    opusenc --quiet --bitrate 32 --discard-comments "$wav" "$ogg.new"
    mv "$ogg.new" "$ogg"
  fi
done
# The typeface holds the printable ASCII characters and every other character of the book
# and of the reader's own screens.
chars=$generated/characters.txt
cat "$book" book/*.cpp interpreter/*.cpp page/*.cpp navigation/*.cpp shell/*.cpp \
  screens/*.cpp >"$chars.new"
printf '%s' ' !"#$%&'"'"'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_`abcdefghijklmnopqrstuvwxyz{|}~' >>"$chars.new"
if cmp -s "$chars.new" "$chars"; then rm "$chars.new"; else mv "$chars.new" "$chars"; fi
for face in DejaVuSans DejaVuSans-Bold; do
  woff=$generated/$face.woff2
  if [ ! -f "$woff" ] || [ "$chars" -nt "$woff" ]; then
    "$fontpython" -m fontTools.subset "$fonts/$face.ttf" --text-file="$chars" --flavor=woff2 \
      --output-file="$woff.new" 2>/dev/null
    mv "$woff.new" "$woff"
  fi
  # The same characters as a plain TrueType file, whose tables (advances, character map)
  # the core measures the page's text with, as the desktop program does with the whole
  # font: the advances of the characters kept are the font's own.
  ttf=$generated/$face.ttf
  if [ ! -f "$ttf" ] || [ "$chars" -nt "$ttf" ]; then
    "$fontpython" -m fontTools.subset "$fonts/$face.ttf" --text-file="$chars" \
      --output-file="$ttf.new" 2>/dev/null
    mv "$ttf.new" "$ttf"
  fi
done

# 5. The site.
site=$out/$name
rm -rf "$site.new"
mkdir -p "$site.new/fonts" "$site.new/pictures" "$site.new/sounds"
cp platform/web/site/index.html "$site.new/"
cp LICENSE NOTICE "$site.new/"
cp "$wasm/quillmoor.js" "$wasm/quillmoor.wasm" "$site.new/"
cp "$generated/DejaVuSans.woff2" "$generated/DejaVuSans-Bold.woff2" "$site.new/fonts/"
cp "$generated/DejaVuSans.ttf" "$generated/DejaVuSans-Bold.ttf" "$site.new/fonts/"
if [ -f /usr/share/doc/fonts-dejavu-core/copyright ]; then
  cp /usr/share/doc/fonts-dejavu-core/copyright "$site.new/fonts/LICENSE"
fi
cp "$media"/pictures/*.webp "$site.new/pictures/"
cp resources/pictures/icon/quillmoor-32.png "$site.new/icon-32.png"
cp resources/pictures/icon/quillmoor-256.png "$site.new/icon-256.png"
cp "$media"/sounds/*.ogg "$site.new/sounds/"
# The web app manifest and the service worker; the manifest carries the version of
# CMakeLists.txt's project().
python3 platform/web/make_offline.py "$site.new" "$(cmake -P cmake/version.cmake)"
rm -rf "$site"
mv "$site.new" "$site"
echo "build-web: the site is in ${site#"$root"/} ($(du -sb "$site" | cut -f1) bytes), with ${book#"$root"/}"
