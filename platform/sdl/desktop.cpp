#include "platform/sdl/desktop.h"

#include "tools/bookc/book_symbol.h"

QM_DECLARE_BOOK(QM_BOOK_SYMBOL)

namespace qm {

const Book& desktopBook() {
    return QM_BOOK_SYMBOL;
}

bool bookIsAscii(const Book& book) {
    for (int16_t i = 0; i < book.text.segmentCount; ++i) {
        const Segment& segment = book.text.segments[i];
        for (int32_t k = 0; k < segment.dictionarySize; ++k) {
            if (static_cast<unsigned char>(segment.dictionary[k]) >= 0x80) {
                return false;
            }
        }
    }
    return true;
}

Reader& desktopReader(SdlPlatform& platform) {
    // The reader's records are large and live as long as the program: static storage.
    static Reader reader(desktopBook(), platform);
    return reader;
}

namespace {

Reader* gRunning = nullptr;  // the reader whose session the display's loss must end
bool gShutDownBegun = false; // its saved state is being written the usual way

int32_t endOnDisplayLost(void*) {
    if (gRunning == nullptr || gShutDownBegun) {
        return 1;
    }
    gShutDownBegun = true;
    return shutDown(*gRunning); // 0 when the place in the book was kept
}

} // namespace

int32_t runDesktopReader(SdlPlatform& platform) {
    Reader& reader = desktopReader(platform);
    // Until the reader has started there is nothing of this session to keep: the file,
    // if this copy holds it, still has what it had.
    platform.setDisplayLostHook(endOnDisplayLost, nullptr);
    int32_t exitCode = 0;
    if (!startUp(reader, &exitCode)) {
        return exitCode; // a second copy, or no saved-state file and no window
    }
    gRunning = &reader;
    int32_t loopCode = platform.run();
    gShutDownBegun = true;
    int32_t saveCode = shutDown(reader); // writes the saved state back and closes the file
    gRunning = nullptr;
    return loopCode != 0 ? loopCode : saveCode;
}

} // namespace qm
