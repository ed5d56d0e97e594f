#!/usr/bin/env bash
# Builds the release files into dist/, all of the version in CMakeLists.txt's project():
#
#   quillmoor_<version>_amd64.deb        the Debian package (CPack, in build-deb/, with
#                                        Debian's hardening build flags)
#   quillmoor-<version>-windows.zip      quillmoor.exe and bookc.exe, cross-built with
#                                        MinGW-w64 (build-win/), a README and the licences
#   quillmoor-<version>-web.tar.gz       the web reader's static site (build-web/site), a
#                                        README on serving it and the licences
#   SHA256SUMS                           the files' SHA-256 sums (sha256sum -c SHA256SUMS)
#
# usage: scripts/package.sh [deb] [windows] [web]   (default: all three)
# Only the files named are made again; SHA256SUMS always covers every release file of this
# version in dist/. The archives are the same byte for byte when nothing changed: their
# files' times are those of the last commit (or SOURCE_DATE_EPOCH).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${QM_JOBS:-$(nproc)}

kinds=("$@")
if [ ${#kinds[@]} -eq 0 ]; then
  kinds=(deb windows web)
fi
for kind in "${kinds[@]}"; do
  case "$kind" in
    deb | windows | web) ;;
    -h | --help) sed -n '2,17p' "$0" | sed -E 's/^# ?//'; exit 0 ;;
    *) echo "package: no kind \"$kind\" (deb, windows, web)" >&2; exit 2 ;;
  esac
done
for tool in cmake zip tar gzip sha256sum; do
  if ! command -v "$tool" >/dev/null; then
    echo "package: $tool is missing; run scripts/setup.sh" >&2
    exit 1
  fi
done

version=$(cmake -P cmake/version.cmake)
dist=$root/dist
mkdir -p "$dist"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH

# A folder's files, every time set to SOURCE_DATE_EPOCH and every mode to 644 or 755, so
# that the archives do not depend on when or by whom they were made.
normalise() {
  find "$1" -type d -exec chmod 755 {} +
  find "$1" -type f -exec chmod u+rw,go+r,go-w {} +
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

# A text file with the version filled in and CR LF line ends (for Windows) when asked.
text() {
  local source=$1 target=$2 ends=${3:-lf}
  sed "s/@VERSION@/$version/g" "$source" >"$target"
  if [ "$ends" = crlf ]; then
    sed -i 's/$/\r/' "$target"
  fi
}

# The licences: COPYRIGHT.txt (the package's copyright file), and LICENSE and NOTICE from
# the top of the tree where they are (as .txt, unless the folder has them already).
licences() {
  local stage=$1 ends=$2
  python3 packaging/make_copyright.py packaging/copyright.in LICENSE "$stage/COPYRIGHT.txt"
  text "$stage/COPYRIGHT.txt" "$stage/COPYRIGHT.txt.new" "$ends"
  mv "$stage/COPYRIGHT.txt.new" "$stage/COPYRIGHT.txt"
  for f in LICENSE NOTICE; do
    if [ -f "$f" ] && [ ! -f "$stage/$f" ]; then
      text "$f" "$stage/$f.txt" "$ends"
    fi
  done
}

make_deb() {
  local build=$root/build-deb
  local flags
  # Debian's build flags: fortified functions, stack protector, full RELRO with BIND_NOW.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  # (-fno-ident: no compiler notes in a .comment section of the programs)
  flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) -fno-ident"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQM_TESTS=OFF -DQM_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    >/dev/null
  cmake --build "$build" -j "$jobs" >/dev/null
  rm -rf "$build/packages"
  (cd "$build" && cpack -G DEB >/dev/null)
  local deb
  deb=$(ls "$build"/packages/quillmoor_"$version"_*.deb)
  cp "$deb" "$dist/"
  echo "package: dist/$(basename "$deb")"
}

make_windows() {
  bash scripts/build-windows.sh >/dev/null
  local name=quillmoor-$version-windows
  local stage=$root/build-win/release/$name
  rm -rf "$root/build-win/release"
  mkdir -p "$stage"
  cp build-win/platform/win32/quillmoor.exe build-win/tools/bookc/bookc.exe "$stage/"
  x86_64-w64-mingw32-strip "$stage/quillmoor.exe" "$stage/bookc.exe"
  text packaging/windows/README.txt "$stage/README.txt" crlf
  licences "$stage" crlf
  normalise "$stage"
  rm -f "$dist/$name.zip"
  (cd "$root/build-win/release" && find "$name" -print | LC_ALL=C sort |
    zip -q -X -9 "$dist/$name.zip" -@)
  echo "package: dist/$name.zip"
}

make_web() {
  bash scripts/build-web.sh >/dev/null
  local name=quillmoor-$version-web
  local stage=$root/build-web/release/$name
  rm -rf "$root/build-web/release"
  mkdir -p "$stage"
  cp -r build-web/site/. "$stage/"
  text packaging/web/README.txt "$stage/README.txt"
  licences "$stage" lf
  normalise "$stage"
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    -C "$root/build-web/release" -cf - "$name" | gzip -9n >"$dist/$name.tar.gz"
  echo "package: dist/$name.tar.gz"
}

for kind in "${kinds[@]}"; do
  "make_$kind"
done

(
  cd "$dist"
  files=()
  for f in quillmoor_"$version"_*.deb quillmoor-"$version"-windows.zip \
    quillmoor-"$version"-web.tar.gz; do
    [ -f "$f" ] && files+=("$f")
  done
  sha256sum "${files[@]}" >SHA256SUMS.new
  mv SHA256SUMS.new SHA256SUMS
)
echo "package: dist/SHA256SUMS"
