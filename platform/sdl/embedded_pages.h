// The embedded files' memory pages. The pictures and sounds the program carries are
// read-only data of its own file: once a file has been decoded (a picture) or played (a
// sound), the pages that lie wholly within its bytes are handed back to the system, and
// read again from the program file if they are touched again. So the resident set holds
// what is on show and playing, not every file the reader has met.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace qm::sdl {

// Gives back the pages wholly within [data, data + size); the pages at either end, which
// the file shares with its neighbours, are kept. Nothing happens for a null or empty file.
inline void releaseEmbeddedPages(const uint8_t* data, int32_t size) {
    if (data == nullptr || size <= 0) {
        return;
    }
    static const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    auto from = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    auto to = (reinterpret_cast<uintptr_t>(data) + static_cast<uintptr_t>(size)) / page * page;
    if (to > from) {
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
    }
}

} // namespace qm::sdl
