// The desktop program's one reader: the book it carries over the SDL platform. The reader
// `quillmoor`, the page renderer and the benchmark all run it this way.
#pragma once

#include <cstdint>

#include "platform/sdl/sdl_platform.h"
#include "shell/reader.h"

namespace qm {

// The book this program carries.
const Book& desktopBook();

// Whether every word of the book is plain ASCII (then nothing a reader types needs more).
bool bookIsAscii(const Book& book);

// The one reader of the process, made on its first use over the given platform (which
// must live as long as the process).
Reader& desktopReader(SdlPlatform& platform);

// Start-up, the event loop until the core posts its quit, shutdown: the exit code (1 when
// the saved state could not be written). Should the display go away meanwhile, the state
// is written and the process ends at once.
int32_t runDesktopReader(SdlPlatform& platform);

} // namespace qm
