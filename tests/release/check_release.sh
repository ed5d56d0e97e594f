#!/usr/bin/env bash
# Checks the release files in dist/ (scripts/package.sh makes them) without installing
# them: the Debian package with lintian (no error), its desktop entry with
# desktop-file-validate and its metainfo with appstreamcli validate, its contents (every
# command with its man page, the icon at every hicolor size, the machine-readable
# copyright), the Windows zip's contents and the DLLs its programs import, the web
# bundle's contents, the SHA-256 sums, and that every one of them carries the version of
# CMakeLists.txt's project(), as do the reader's about screen and the Windows VERSIONINFO.
#
# usage: tests/release/check_release.sh [DIST] [BOOKC]
#   DIST   the folder of release files (default dist)
#   BOOKC  a bookc of this machine, to show the about screen (default build/tools/bookc/bookc)
# The last line is "N passed, M failed"; the exit status is 0 only when nothing failed.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
dist=$(readlink -f "${1:-dist}")
bookc=${2:-build/tools/bookc/bookc}
version=$(cmake -P cmake/version.cmake)
work=$(mktemp -d "${TMPDIR:-/tmp}/quillmoor-release-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}
has_tool() {
  if ! command -v "$1" >/dev/null; then
    echo "FAILED: $1 is missing (scripts/setup.sh installs it)"
    failed=$((failed + 1))
    return 1
  fi
}

deb=$dist/quillmoor_${version}_amd64.deb
zip=$dist/quillmoor-$version-windows.zip
web=$dist/quillmoor-$version-web.tar.gz

# ---- The version, everywhere ---------------------------------------------------------------
about=$("$bookc" play book/quillmoor.book about 2>/dev/null | sed -n '/^screen about/,$p')
check "the about screen shows v$version" grep -qx "Text \"v$version\"" <<<"$about"
for f in "$deb" "$zip" "$web"; do
  check "dist holds $(basename "$f")" test -f "$f"
done

# ---- The Debian package --------------------------------------------------------------------
if [ -f "$deb" ] && has_tool dpkg-deb; then
  tree=$work/deb
  dpkg-deb -x "$deb" "$tree"
  check "the package's version is $version" \
    test "$(dpkg-deb -f "$deb" Version)" = "$version"
  depends=$(dpkg-deb -f "$deb" Depends)
  check "the package depends on SDL2, SDL2_ttf and SDL2_image (dpkg-shlibdeps): $depends" \
    grep -q "libsdl2-2.0-0.*libsdl2-image.*libsdl2-ttf" <<<"$depends"
  check "the package depends on libopusfile0, the sounds' decoder (dpkg-shlibdeps)" \
    grep -q "libopusfile0" <<<"$depends"
  if has_tool lintian; then
    lintian --display-info "$deb" >"$work/lintian.txt" 2>&1
    sed 's/^/lintian: /' "$work/lintian.txt" | grep -v "running with root privileges"
    check "lintian finds no error" bash -c "! grep -q '^E: ' '$work/lintian.txt'"
  fi
  desktop=$tree/usr/share/applications/org.example.Quillmoor.desktop
  metainfo=$tree/usr/share/metainfo/org.example.Quillmoor.metainfo.xml
  if has_tool desktop-file-validate; then
    check "desktop-file-validate accepts the desktop entry" desktop-file-validate "$desktop"
  fi
  if has_tool appstreamcli; then
    check "appstreamcli validate accepts the metainfo" \
      appstreamcli validate --no-net --no-color "$metainfo"
  fi
  check "the metainfo names release $version" grep -q "<release version=\"$version\"" "$metainfo"
  check "the metainfo has screenshots and a description" \
    bash -c "grep -q '<screenshot type=\"default\">' '$metainfo' && grep -q '<description>' '$metainfo'"
  check "the desktop entry starts the launcher" grep -qx "Exec=quillmoor" "$desktop"
  for command in quillmoor:6 bookc:1 quillmoor-preview:1; do
    name=${command%:*}
    section=${command#*:}
    check "/usr/bin/$name is installed" test -x "$tree/usr/bin/$name"
    page=$tree/usr/share/man/man$section/$name.$section.gz
    check "$name has its man page" test -f "$page"
    if [ -f "$page" ] && command -v man >/dev/null; then
      warnings=$(zcat "$page" | LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 - 2>&1 >/dev/null)
      check "$name.$section renders without a warning: $warnings" test -z "$warnings"
    fi
  done
  for size in 16 22 24 32 36 48 64 72 96 128 192 256 512; do
    icon=$tree/usr/share/icons/hicolor/${size}x${size}/apps/quillmoor.png
    check "the ${size}x${size} icon is $size pixels square" \
      test "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}"
  done
  check "the scalable icon is installed" test -f "$tree/usr/share/icons/hicolor/scalable/apps/quillmoor.svg"
  copyright=$tree/usr/share/doc/quillmoor/copyright
  check "the copyright is in Debian's machine-readable format" \
    grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" "$copyright"
  check "the copyright names the pictures', sounds' and fonts' licences" \
    bash -c "grep -q '^License: CC0-1.0' '$copyright' && grep -q '^License: bitstream-vera' '$copyright'"
  # Every Files paragraph has its licence, and every licence it names has its text.
  check "every licence named in the copyright has its text" python3 - "$copyright" <<'EOF'
import re, sys
paragraphs = open(sys.argv[1]).read().split("\n\n")
named, given = set(), set()
for p in paragraphs:
    m = re.search(r"^License: (.+)$", p, re.M)
    if p.startswith("Files:"):
        if not m:
            sys.exit(1)
        named.update(x.strip() for x in re.split(r" and | or ", m.group(1)))
        if "\n " in p[m.end():m.end() + 2]:
            given.add(m.group(1).strip())
    elif m and p.startswith("License:"):
        given.add(m.group(1).strip())
sys.exit(0 if named <= given else 1)
EOF
fi

# ---- The Windows zip -----------------------------------------------------------------------
if [ -f "$zip" ] && has_tool unzip; then
  unzip -q "$zip" -d "$work/win"
  folder=$work/win/quillmoor-$version-windows
  listing=$(cd "$work/win" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
  for f in quillmoor.exe bookc.exe README.txt COPYRIGHT.txt; do
    check "the zip holds quillmoor-$version-windows/$f ($listing)" test -f "$folder/$f"
  done
  check "the zip holds no DLL" bash -c "! find '$work/win' -iname '*.dll' | grep -q ."
  if has_tool x86_64-w64-mingw32-objdump; then
    for exe in quillmoor.exe bookc.exe; do
      dlls=$(x86_64-w64-mingw32-objdump -p "$folder/$exe" | sed -n 's/^\s*DLL Name: //p' |
        tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
      # Only DLLs that every Windows has: no C++ runtime, no threads library.
      foreign=""
      for dll in $dlls; do
        case $dll in
          kernel32.dll | user32.dll | gdi32.dll | winmm.dll | msvcrt.dll | advapi32.dll) ;;
          shell32.dll | comctl32.dll | comdlg32.dll | ole32.dll | ws2_32.dll) ;;
          *) foreign="$foreign $dll" ;;
        esac
      done
      check "$exe imports only Windows' own DLLs ($dlls)" test -z "$foreign"
    done
  fi
  # The version resource (VS_FIXEDFILEINFO and the ProductVersion string).
  check "quillmoor.exe's VERSIONINFO says $version" python3 - "$folder/quillmoor.exe" "$version" <<'EOF'
import re, struct, sys
data = open(sys.argv[1], "rb").read()
want = [int(x) for x in sys.argv[2].split(".")]
at = data.find(struct.pack("<I", 0xFEEF04BD))
if at < 0:
    sys.exit(1)
file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<4I", data, at + 8)
got = [file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16]
# The string table's value follows its key, padded to four bytes.
key = "ProductVersion\0".encode("utf-16-le")
value = (sys.argv[2] + "\0").encode("utf-16-le")
strings = re.search(re.escape(key) + b"(?:\0\0)?" + re.escape(value), data)
sys.exit(0 if got == want and [product_ms >> 16, product_ms & 0xFFFF, product_ls >> 16] == want
         and strings else 1)
EOF
  check "the zip's README has Windows line ends" grep -q $'\r$' "$folder/README.txt"
fi

# ---- The web bundle ------------------------------------------------------------------------
if [ -f "$web" ]; then
  mkdir -p "$work/web"
  tar -C "$work/web" -xzf "$web"
  site=$work/web/quillmoor-$version-web
  for f in index.html quillmoor.js quillmoor.wasm README.txt COPYRIGHT.txt fonts/LICENSE; do
    check "the web bundle holds quillmoor-$version-web/$f" test -f "$site/$f"
  done
  check "the web bundle's README says how to serve it" grep -q "static" "$site/README.txt"
  # The web app manifest, where the site has one, carries the version.
  for manifest in "$site"/*.webmanifest "$site"/manifest.json; do
    [ -f "$manifest" ] || continue
    check "$(basename "$manifest") carries version $version" python3 -c \
      "import json,sys; sys.exit(json.load(open('$manifest')).get('version') != '$version')"
  done
fi

# ---- The sums ------------------------------------------------------------------------------
check "SHA256SUMS lists the three files" test "$(wc -l <"$dist/SHA256SUMS" 2>/dev/null)" = 3
check "SHA256SUMS matches the files" bash -c "cd '$dist' && sha256sum --quiet -c SHA256SUMS"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
