/*
 * Puts a reader into its starting state, over which start-up then lays the saved place and
 * settings. Records are cleared before their non-zero defaults are written, since a later memset
 * would wipe them.
 */
#include "shell/reader.h"

#include <cstring>

namespace qm {

Reader::Reader(const Book& bookTables, Platform& platformServices)
    : book(bookTables), platform(platformServices) {
    initStoryState(story, book);
    std::memset(&scanner, 0, sizeof scanner);
    scanner.state = kBetweenWords;
    scanner.lastCondition = 1;
    std::memset(&conditions, 0, sizeof conditions);
    std::memset(&hotwords, 0, sizeof hotwords);
    std::memset(paragraphText, 0, sizeof paragraphText);
    clearTextCache(textCache);
    // Zeroed after the clear, so the counts start at 0 whatever the clear does to them.
    textCache.emptied = 0;
    textCache.kept = 0;

    std::memset(&displayList, 0, sizeof displayList);
    std::memset(&textPool, 0, sizeof textPool);
    buildBold = 0;
    std::memset(&controls, 0, sizeof controls);
    std::memset(&layout, 0, sizeof layout);
    layout.leftMargin = kLeftMargin;
    layout.currentX = kLeftMargin;
    layout.tabUnit = 10; // until the first rebuild measures the font
    std::memset(&pending, 0, sizeof pending);
    std::memset(&layoutMemo, 0, sizeof layoutMemo);
    clearKeptFits(keptFits);
    keptFits.emptied = 0;
    keptFits.taken = 0;
    keptFits.scriptsAdopted = 0;
    std::memset(&passScript, 0, sizeof passScript);
    std::memset(&scroll, 0, sizeof scroll);
    scroll.scrollMaximum = 400;
    std::memset(&layoutDump, 0, sizeof layoutDump); // off until a test entry asks for it

    std::memset(&state, 0, sizeof state);
    // Start-up overwrites this with a valid saved paragraph; a state file shorter than 72 bytes
    // restores nothing, so this one stands.
    state.currentParagraph = kBeginningParagraph;
    state.returnParagraph = kBeginningParagraph;
    state.inStory = 1;
    state.pendingScreen = kScreenPresents;
    state.rebuildRequested = 1;
    std::memset(&random, 0, sizeof random);
    std::memset(&lookAhead, 0, sizeof lookAhead);
    // Leaves byte 2, the sound setting, off; start-up sets it to 1 when no state file exists yet.
    std::memset(&saved, 0, sizeof saved);
    std::memset(&window, 0, sizeof window);
    window.pageFontPoints = 16.0f;
    window.zoom = kZoomDefault;
    window.screenDpi = kBaseDpi;
    window.iconBarHeight = ICON_BAR_HEIGHT;
    std::memset(&focus, 0, sizeof focus);
    std::memset(&screens, 0, sizeof screens);
    std::memset(&speech, 0, sizeof speech);
    // Button indexes start at 0, so the zero from the memset would name a real button; setReadToMe
    // skips the tick when this is negative.
    screens.readToMeCheckBox = -1;
    for (int16_t& id : screens.inventoryButtons) {
        id = -1;
    }
}

} // namespace qm
