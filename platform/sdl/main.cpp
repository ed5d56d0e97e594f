// quillmoor: the reader on the Linux desktop. It takes no arguments. Its files are the
// saved state, Tavrel3Quillmoor.dat, in the current directory, and the settings (the
// zoom) in $XDG_CONFIG_HOME/quillmoor/settings.ini (~/.config when it is not set).

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/sdl/desktop.h"

int main() {
    qm::SdlOptions options;
    options.className = qm::kWindowClassName;
    static const std::string settings = qm::defaultSettingsPath();
    options.settingsPath = settings.c_str();
    options.composeTable = !qm::bookIsAscii(qm::desktopBook());
    static qm::SdlPlatform platform(options);
    if (!platform.ready()) {
        std::fprintf(stderr, "quillmoor: %s\n", platform.error());
        return 1;
    }
    int code = qm::runDesktopReader(platform);
    // The speech service's connection goes first: its reading thread holds its stream,
    // which the flush below would wait for.
    platform.closeSpeech();
    // The saved state is written and its file closed, the window is gone: nothing is left
    // that the system does not close with the process. SDL is not torn down, as its
    // teardown talks to the display once more, and would report there what no longer
    // matters (a message that reached a window already destroyed) by ending with status 1.
    std::fflush(nullptr);
    _exit(code);
}
