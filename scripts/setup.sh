#!/usr/bin/env bash
# Installs every Debian package the project needs, skipping those already present.
# Run it as root (or with sudo) on a Debian 12 machine.
set -euo pipefail

packages=(
  # building and testing
  cmake make g++ clang clang-format libgtest-dev libgmock-dev libbenchmark-dev python3
  # fuzzing: libFuzzer and clang's sanitizer runtimes (only recommended by clang)
  libclang-rt-14-dev
  # the author's tools: the story map (bookc map --svg) and a look at it as PNG
  graphviz librsvg2-bin
  # the language server (bookc lsp): its protocol's JSON
  nlohmann-json3-dev
  # the sounds made again from their sources (resources/sounds/render.sh), and a second
  # opinion on their loudness (ffmpeg -af ebur128)
  abcmidi fluidsynth fluid-soundfont-gm sox ffmpeg
  # the desktop program and its end-to-end tests
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev fonts-dejavu-core xvfb xauth xdotool imagemagick
  # its sounds: Opus made from the WAVE sources at build time (opusenc, below), decoded with
  # libopusfile; its fonts: subsets made with fontTools (python3-fonttools, below)
  libopusfile-dev
  libx11-dev x11-utils openbox
  xfonts-base
  # "Read to me" on the desktop program: Speech Dispatcher's client library, and the service
  # with its espeak-ng voice for the end-to-end test
  libspeechd-dev speech-dispatcher speech-dispatcher-espeak-ng
  # the Windows program: cross-building and running under Wine
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
  # the web reader (WebAssembly) and its test in a headless browser
  emscripten chromium
  # the web reader's light site: pictures as WebP, sounds as Opus, fonts as WOFF2 subsets
  webp opus-tools python3-fonttools python3-brotli
  # the release files (scripts/package.sh) and their checks: the Debian package (CPack's
  # DEB generator with dpkg-shlibdeps and file), the Windows zip, the man pages, lintian,
  # appstreamcli, desktop-file-validate, and a minimal Debian root for the install test
  dpkg-dev file zip unzip man-db lintian appstream desktop-file-utils debootstrap
)
# Node and npm run the browser test; a node installed from elsewhere (which brings its own
# npm) is kept.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is installed"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: these packages are missing: ${missing[*]}"
  echo "setup: run this command to install them:"
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
