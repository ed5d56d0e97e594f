// A reader's click on the page's first hotword, as the desktop program's benchmark and tests
// make it: found among the window's controls (scrolled into view if need be) and queued as
// SDL mouse events.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "page/page.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/reader.h"

namespace qm {

// The window coordinates of the centre of the first visible, enabled hotword button (an
// owner-drawn button with an identifier of 5000 or more); false when the page has none.
inline bool firstHotwordCentre(SdlPlatform& platform, int32_t* x, int32_t* y) {
    for (Handle h : platform.controls()) {
        SdlControlInfo info;
        if (platform.controlInfo(h, &info) && info.id >= kHotwordButtonIdBase && info.visible &&
            info.enabled &&
            (info.kind == ControlKind::BorderedOwnerDrawButton ||
             info.kind == ControlKind::OwnerDrawButton)) {
            *x = (info.rect.left + info.rect.right) / 2;
            *y = (info.rect.top + info.rect.bottom) / 2 + platform.clientTop();
            return true;
        }
    }
    return false;
}

// Scrolls the page down a window at a time, as a reader would, until a hotword button shows
// (the page drawn and the loop idle after each scroll), and gives the centre of the first;
// false when the page has none in view at its bottom.
inline bool scrollToFirstHotword(SdlPlatform& platform, Reader& r, int32_t* x, int32_t* y) {
    for (int32_t scrolls = 0; !firstHotwordCentre(platform, x, y); ++scrolls) {
        int32_t position = platform.getScrollInfo().position;
        if (scrolls == 20) {
            return false;
        }
        r.onVScroll(kScrollPageDown);
        platform.pumpUntilPresented(1000);
        platform.pumpUntilIdle(1000);
        if (platform.getScrollInfo().position == position) {
            return false; // at the bottom
        }
    }
    return true;
}

// A left click at window coordinates (x, y), pressed and let go, queued for the next pump.
inline void pushClick(int32_t x, int32_t y) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
    e.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&e);
}

} // namespace qm
