// The Windows program: one reader over the compiled-in book, on the Win32 platform.

#include <windows.h>

#include "platform/win32/win32_platform.h"
#include "shell/reader.h"
#include QM_BOOK_HEADER

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    static qm::Win32Platform platform(instance, showCommand);
    static qm::Reader reader(QM_BOOK_SYMBOL, platform);
    platform.setEventSink(&reader);
    int32_t exitCode = 0;
    if (!qm::startUp(reader, &exitCode)) {
        return exitCode;
    }
    platform.runMessageLoop();
    return qm::shutDown(reader);
}
