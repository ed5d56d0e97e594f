// The SDL backend's menu bar and its one popup menu, by mouse and by keyboard.

#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"

namespace qm {

using namespace sdl;

namespace {

// Keeps the menu in one of three states held in menu_: closed, bar armed, or popup open. Keys come
// through menuKey, which moves between the states and steps the selection. A choice ends in
// chooseMenuItem, which closes the menu, presents the window and then hands the item's id to
// events_. Hit testing and drawing both take their geometry from menuPopupRect, so a row answers
// where it is drawn. Changes of state set dirty_ to have the window shown again.
constexpr int32_t kMenuItemHeight = 19;
constexpr int32_t kMenuTextIndent = 18;
constexpr int32_t kMenuTitlePadding = 7;

// The letter after the first single '&', in upper case: "E&xit" gives 'X'. A doubled "&&" stands
// for a plain ampersand and is skipped as a pair. Without a marked letter the result is '\0',
// which callers must not match against a key that has no letter.
char mnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            char c = text[i + 1];
            return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return '\0';
}

} // namespace

// ---- Menu -----------------------------------------------------------------------------------

int32_t SdlPlatform::menuTitleWidth() {
    std::string shown;
    for (size_t i = 0; i < menu_.title.size(); ++i) {
        // Drops the marker but keeps the character after it, so "&&" is measured as one '&'. A
        // lone '&' at the end stays.
        if (menu_.title[i] == '&' && i + 1 < menu_.title.size()) {
            ++i;
        }
        shown += menu_.title[i];
    }
    int w = 0;
    int h = 0;
    if (!shown.empty()) {
        TTF_SizeUTF8(uiFont_, toUtf8(shown.c_str(), -1), &w, &h);
    }
    return w + 2 * kMenuTitlePadding;
}

// In window coordinates, hanging directly under the bar. The 6 added to each side length is a
// border of 3 pixels all round: four items give a height of 4 * 19 + 6 = 82.
SDL_Rect SdlPlatform::menuPopupRect() {
    int32_t widest = 0;
    for (const std::string& text : menu_.texts) {
        std::string shown;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '&' && i + 1 < text.size()) {
                ++i;
            }
            shown += text[i];
        }
        int w = 0;
        int h = 0;
        if (!shown.empty()) {
            TTF_SizeUTF8(uiFont_, toUtf8(shown.c_str(), -1), &w, &h);
        }
        widest = std::max(widest, w);
    }
    int32_t width = widest + 2 * kMenuTextIndent + 6;
    int32_t height = static_cast<int32_t>(menu_.items.size()) * kMenuItemHeight + 6;
    return SDL_Rect{0, kMenuBarHeight, width, height};
}

int32_t SdlPlatform::menuItemAt(int32_t x, int32_t y) {
    SDL_Rect popup = menuPopupRect();
    if (!contains(popup, x, y)) {
        return -1;
    }
    int32_t index = (y - popup.y - 3) / kMenuItemHeight;
    // The test for a negative offset is needed because division truncates towards zero: in the top
    // border, y = 22 gives -1 / 19 = 0, which would pass for the first item.
    if (y - popup.y - 3 < 0 || index >= static_cast<int32_t>(menu_.items.size())) {
        return -1;
    }
    return index;
}

void SdlPlatform::openMenu(bool byKeyboard) {
    if (menu_.items.empty()) {
        return;
    }
    menu_.open = true;
    menu_.barArmed = false;
    menu_.mouseOpened = !byKeyboard;
    // The keyboard needs a row to start from; the mouse starts with none selected.
    menu_.selected = byKeyboard ? 0 : -1;
    captured_ = 0;
    dirty_ = true;
}

void SdlPlatform::closeMenu() {
    // With nothing open or armed this does nothing, so closeWindow can call it in whatever state
    // the menu is.
    if (!menu_.open && !menu_.barArmed) {
        return;
    }
    menu_.open = false;
    menu_.barArmed = false;
    menu_.selected = -1;
    dirty_ = true;
}

void SdlPlatform::chooseMenuItem(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(menu_.items.size())) {
        return;
    }
    // The id is read out first, so nothing here touches menu_ once the command runs.
    int32_t id = menu_.items[static_cast<size_t>(index)].id;
    closeMenu();
    present(); // the menu is gone from the screen before the command runs
    if (events_ != nullptr) {
        events_->onCommand(static_cast<uint32_t>(id), 0);
    }
}

// True means the menu has used the key. The early return for an empty menu also keeps the count
// nonzero for the wrap-around below.
bool SdlPlatform::menuKey(SDL_Keycode key, uint16_t mod) {
    auto count = static_cast<int32_t>(menu_.items.size());
    if (count == 0) {
        return false;
    }
    char titleLetter = mnemonicOf(menu_.title);
    bool altHeld = (mod & KMOD_ALT) != 0;
    // Upper case, to compare with mnemonicOf: SDLK_c gives 'A' + 2 = 'C'.
    char letter = key >= SDLK_a && key <= SDLK_z   ? static_cast<char>('A' + (key - SDLK_a))
                  : key >= SDLK_0 && key <= SDLK_9 ? static_cast<char>('0' + (key - SDLK_0))
                                                   : '\0';
    if (!menu_.open && !menu_.barArmed) {
        if (key == SDLK_F10) {
            menu_.barArmed = true;
            dirty_ = true;
            return true;
        }
        if (altHeld && letter != '\0' && letter == titleLetter) {
            openMenu(true);
            return true;
        }
        return false;
    }
    // openMenu clears barArmed, so armed and open never hold together. Each case here returns, and
    // a key that means nothing to the bar disarms it and is swallowed.
    if (menu_.barArmed) {
        switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_DOWN:
        case SDLK_UP:
        case SDLK_SPACE:
            openMenu(true);
            return true;
        case SDLK_ESCAPE:
        case SDLK_F10:
            closeMenu();
            return true;
        default:
            if (letter != '\0' && letter == titleLetter) {
                openMenu(true);
            } else {
                closeMenu();
            }
            return true;
        }
    }
    // The popup is open.
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_F10:
        closeMenu();
        return true;
    case SDLK_DOWN:
        // Wraps at the end: with four items, 3 goes to (3 + 1) % 4 = 0.
        menu_.selected = menu_.selected < 0 ? 0 : (menu_.selected + 1) % count;
        dirty_ = true;
        return true;
    case SDLK_UP:
        // Both the first row and no selection (-1) go to the last row.
        menu_.selected = menu_.selected <= 0 ? count - 1 : menu_.selected - 1;
        dirty_ = true;
        return true;
    case SDLK_HOME:
        menu_.selected = 0;
        dirty_ = true;
        return true;
    case SDLK_END:
        menu_.selected = count - 1;
        dirty_ = true;
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        // After opening by mouse there may be no selection; Enter then just closes the menu.
        if (menu_.selected >= 0) {
            chooseMenuItem(menu_.selected);
        } else {
            closeMenu();
        }
        return true;
    default:
        break;
    }
    if (letter != '\0') {
        // The underlined letters: one item with it is chosen at once; with several, the
        // selection steps through them.
        int32_t first = -1;
        int32_t matches = 0;
        int32_t next = -1;
        for (int32_t i = 0; i < count; ++i) {
            if (mnemonicOf(menu_.texts[static_cast<size_t>(i)]) == letter) {
                ++matches;
                if (first < 0) {
                    first = i;
                }
                // The first match below the selection. If rows 1 and 3 share a letter, row 1 leads
                // to 3; from 3 there is no next, and the selection returns to first, row 1.
                if (next < 0 && i > menu_.selected) {
                    next = i;
                }
            }
        }
        if (matches == 1) {
            chooseMenuItem(first);
        } else if (matches > 1) {
            menu_.selected = next >= 0 ? next : first;
            dirty_ = true;
        }
    }
    return true; // every key belongs to the open menu
}

void SdlPlatform::drawMenuBar(SDL_Surface* target) {
    fill(target, SDL_Rect{0, 0, windowWidth_, kMenuBarHeight}, kFace);
    SDL_Rect title{0, 0, menuTitleWidth(), kMenuBarHeight};
    if (menu_.open) {
        frame(target, SDL_Rect{title.x, title.y + 1, title.w, title.h - 2}, kShadow, kWhite);
    } else if (menu_.barArmed || menu_.barHot) {
        frame(target, SDL_Rect{title.x, title.y + 1, title.w, title.h - 2}, kWhite, kShadow);
    }
    // The open title has its frame colours swapped and its label moved one pixel right and down,
    // so that it looks pressed in.
    int32_t offset = menu_.open ? 1 : 0;
    drawLabel(target, menu_.title, SDL_Rect{title.x + offset, title.y + offset, title.w, title.h},
              kBlack, nullptr, true, false);
}

void SdlPlatform::drawMenuPopup(SDL_Surface* target) {
    SDL_Rect popup = menuPopupRect();
    fill(target, popup, kFace);
    frame(target, popup, kFace, kDarkShadow);
    frame(target, SDL_Rect{popup.x + 1, popup.y + 1, popup.w - 2, popup.h - 2}, kWhite, kShadow);
    for (size_t i = 0; i < menu_.items.size(); ++i) {
        // The same 3 pixel border and row height as in menuItemAt, and they must change together:
        // row 2 starts at 20 + 3 + 38 = 61, which menuItemAt maps back to 38 / 19 = 2.
        SDL_Rect row{popup.x + 3, popup.y + 3 + static_cast<int32_t>(i) * kMenuItemHeight,
                     popup.w - 6, kMenuItemHeight};
        bool selected = static_cast<int32_t>(i) == menu_.selected;
        if (selected) {
            fill(target, row, kMenuHighlight);
        }
        drawLabel(target, menu_.texts[i],
                  SDL_Rect{row.x + kMenuTextIndent, row.y, row.w - kMenuTextIndent, row.h},
                  selected ? kWhite : kBlack, &row, false, false);
    }
}

} // namespace qm
