#include "platform/sdl/desktop.h"

#include "tools/bookc/book_symbol.h"

QM_DECLARE_BOOK(QM_BOOK_SYMBOL)

namespace qm {

const Book& desktopBook() {
    return QM_BOOK_SYMBOL;
}

Reader& desktopReader(SdlPlatform& platform) {
    // The reader's records are large and live as long as the program: static storage.
    static Reader reader(desktopBook(), platform);
    return reader;
}

int32_t runDesktopReader(SdlPlatform& platform) {
    Reader& reader = desktopReader(platform);
    int32_t exitCode = 0;
    if (!startUp(reader, &exitCode)) {
        return exitCode; // a second copy, or no saved-state file and no window
    }
    int32_t loopCode = platform.run();
    shutDown(reader); // writes the saved state back and closes the file
    return loopCode;
}

} // namespace qm
