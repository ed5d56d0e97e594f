// The Windows program: one reader over the compiled-in book, on the Win32 platform.

// The core's headers come first: <windows.h> defines macros (IDC_HELP among them) that
// would otherwise rewrite the core's own names.
#include "shell/reader.h"
#include "tools/bookc/book_symbol.h"

#include "platform/win32/win32_platform.h"

QM_DECLARE_BOOK(QM_BOOK_SYMBOL)

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    static qm::Win32Platform platform(instance, showCommand);
    static qm::Reader reader(qm::QM_BOOK_SYMBOL, platform);
    platform.setEventSink(&reader);
    int32_t exitCode = 0;
    if (!qm::startUp(reader, &exitCode)) {
        return exitCode;
    }
    platform.runMessageLoop();
    return qm::shutDown(reader);
}
