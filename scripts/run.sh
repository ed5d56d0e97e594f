#!/usr/bin/env bash
# Builds the reader and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
if [ -x build/platform/sdl/quillmoor ]; then
  exec build/platform/sdl/quillmoor
fi
# Until the desktop program exists: the opening page of the placeholder book, as text.
exec build/tools/bookc/bookc page book/placeholder.book 2
