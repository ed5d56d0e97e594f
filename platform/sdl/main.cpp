// quillmoor: the reader on the Linux desktop. It takes no arguments and no settings; its
// one file is the saved state, Tavrel3Quillmoor.dat, in the current directory.

#include <cstdio>

#include "platform/sdl/desktop.h"

int main() {
    qm::SdlOptions options;
    options.className = qm::kWindowClassName;
    static qm::SdlPlatform platform(options);
    if (!platform.ready()) {
        std::fprintf(stderr, "quillmoor: %s\n", platform.error());
        return 1;
    }
    return qm::runDesktopReader(platform);
}
