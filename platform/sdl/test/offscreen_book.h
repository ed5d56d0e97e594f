// The options of a test that runs the desktop program with the real book on SDL's
// offscreen driver: the software renderer, no audio, the saved state kept in memory, no
// lock on a single running copy, no message boxes (their text goes to standard error),
// and a screen 768 pixels high, so that the window has the size a reader's has.
#pragma once

#include "platform/sdl/desktop.h"

namespace qm {

inline SdlOptions offscreenBookOptions(const char* className) {
    SdlOptions options;
    options.className = className;
    options.videoDriver = "offscreen";
    options.renderDriver = "software";
    options.audio = false;
    options.memoryStateFile = true;
    options.singleInstance = false;
    options.messageBoxes = false;
    options.screenHeight = 768;
    return options;
}

} // namespace qm
