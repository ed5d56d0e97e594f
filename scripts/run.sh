#!/usr/bin/env bash
# Builds the reader and runs it in the reader's data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/platform/sdl/quillmoor ]; then
  # Started as the installed command starts it: in $XDG_DATA_HOME/quillmoor (by default
  # ~/.local/share/quillmoor), where it keeps its saved state, not in the source tree.
  QUILLMOOR_PROGRAM=$PWD/build/platform/sdl/quillmoor exec resources/desktop/quillmoor-launcher.sh
fi
# Until the desktop program exists: the opening page of the placeholder book, as text.
exec build/tools/bookc/bookc page book/placeholder.book 2
