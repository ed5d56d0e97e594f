// The SDL backend's input: keys and typed text, the mouse and its wheel.

#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"

namespace qm {

using namespace sdl;

namespace {

bool isButtonKind(ControlKind kind) {
    return kind != ControlKind::EditField;
}

} // namespace

// ---- Keyboard -------------------------------------------------------------------------------

void SdlPlatform::handleKey(const SDL_KeyboardEvent& e) {
    SDL_Keycode key = e.keysym.sym;
    uint16_t mod = e.keysym.mod;
    bool isAlt = key == SDLK_LALT || key == SDLK_RALT;
    if (e.type == SDL_KEYUP) {
        // Alt pressed and released on its own selects the menu bar, as F10 does.
        if (isAlt && altAlone_) {
            altAlone_ = false;
            if (menu_.open) {
                closeMenu();
            } else {
                menu_.barArmed = !menu_.barArmed;
            }
            dirty_ = true;
        }
        return;
    }
    if (window_ == nullptr) {
        return;
    }
    suppressText_ = false;
    if (isAlt) {
        altAlone_ = e.repeat == 0;
        return;
    }
    altAlone_ = false;
    if ((mod & KMOD_ALT) != 0 || (mod & KMOD_CTRL) != 0) {
        suppressText_ = true; // no letters are typed with Alt or Ctrl held
    }
    if ((mod & KMOD_ALT) != 0 && key == SDLK_F4) {
        postClose();
        return;
    }
    if (menuKey(key, mod)) {
        suppressText_ = true;
        return;
    }
    if ((mod & KMOD_ALT) != 0) {
        return; // no other Alt combination means anything here
    }
    int32_t vk = virtualKey(key, mod);
    // The core sees the modifiers with the key: Shift+Tab, Ctrl with Plus, Minus or 0.
    int32_t modifiers =
        ((mod & KMOD_SHIFT) != 0 ? kKeyShift : 0) | ((mod & KMOD_CTRL) != 0 ? kKeyControl : 0);
    Handle focused = focus_;
    Control* f = live(focused);
    if (f != nullptr && f->kind == ControlKind::EditField && f->enabled) {
        // The core sees each key first; what it uses, the field does not.
        if (vk != 0 && events_ != nullptr && events_->onEditKey(f->id, vk | modifiers)) {
            suppressText_ = true;
            return;
        }
        if (live(focused) != nullptr) {
            editKey(focused, key, mod);
        }
        return;
    }
    if (f != nullptr && isButtonKind(f->kind) && key == SDLK_SPACE) {
        clickControl(focused);
        suppressText_ = true;
        return;
    }
    if (vk != 0 && events_ != nullptr) {
        events_->onKeyDown(vk | modifiers);
    }
}

void SdlPlatform::handleText(const char* utf8) {
    if (suppressText_) {
        suppressText_ = false;
        return;
    }
    if (menu_.open || menu_.barArmed || window_ == nullptr) {
        return;
    }
    Control* f = live(focus_);
    if (f != nullptr && f->kind == ControlKind::EditField) {
        editInsert(focus_, utf8);
    }
}

void SdlPlatform::editFieldFocused() {
    if (composeDeferred_ && !inputMethodTried_ && window_ != nullptr) {
        inputMethodPending_ = true; // once the frame that shows the field is on the screen
    }
}

void SdlPlatform::openInputMethod() {
    inputMethodPending_ = false;
    if (inputMethodTried_ || window_ == nullptr) {
        return;
    }
    inputMethodTried_ = true; // one try: a display without the method is not asked again
    if (!sdl::InputMethod::wanted() || !inputMethod_.open(window_)) {
        return;
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_SetEventFilter(eventFilter, this);
    eventFilterSet_ = true;
}

int SdlPlatform::eventFilter(void* self, SDL_Event* event) {
    auto* platform = static_cast<SdlPlatform*>(self);
    bool active = false;
    if (event->type == SDL_SYSWMEVENT) {
        // On the event thread, as X's events are: the keys go through the sequences while an
        // answer field has the keyboard (and no menu has it).
        const Control* f = platform->live(platform->focus_);
        active = f != nullptr && f->kind == ControlKind::EditField && f->enabled &&
                 !platform->menu_.open && !platform->menu_.barArmed;
    }
    return platform->inputMethod_.filter(event, active) ? 1 : 0;
}

// ---- Mouse ----------------------------------------------------------------------------------

void SdlPlatform::handleMouseDown(int32_t x, int32_t y, int32_t clicks) {
    altAlone_ = false;
    if (window_ == nullptr) {
        return;
    }
    if (menu_.barArmed && !menu_.open) {
        menu_.barArmed = false;
        dirty_ = true;
    }
    SDL_Rect title{0, 0, menuTitleWidth(), kMenuBarHeight};
    if (menu_.open) {
        if (contains(menuPopupRect(), x, y)) {
            menu_.selected = menuItemAt(x, y);
            dirty_ = true;
            return;
        }
        closeMenu(); // a click elsewhere only closes the menu
        return;
    }
    if (y < kMenuBarHeight) {
        if (contains(title, x, y)) {
            openMenu(false);
        }
        return;
    }
    if (contains(scrollBarRect(), x, y)) {
        ScrollPart part = scrollPartAt(x, y);
        if (part != ScrollPart::None) {
            scrollPress(part, y);
        }
        return;
    }
    int32_t cx = x;
    int32_t cy = y - kMenuBarHeight;
    Handle handle = controlAt(cx, cy);
    Control* c = live(handle);
    if (c == nullptr || !c->enabled) {
        return;
    }
    if (c->kind == ControlKind::EditField) {
        focus_ = handle;
        editFieldFocused();
        editCaretFromX(*c, cx);
        caretOn_ = true;
        caretToggle_ = SDL_GetTicks() + kCaretBlinkMs;
        dirty_ = true;
        return;
    }
    // The second press of a double click does not reach a button that was not there for
    // the first one (a page that has just turned under the mouse).
    if (clicks >= 2 && handle != lastPressed_) {
        return;
    }
    lastPressed_ = handle;
    captured_ = handle;
    c->pressed = true;
    dirty_ = true;
}

void SdlPlatform::handleMouseUp(int32_t x, int32_t y) {
    if (window_ == nullptr) {
        return;
    }
    if (drag_.part != ScrollPart::None) {
        ScrollPart part = drag_.part;
        drag_ = ScrollDrag{};
        dirty_ = true;
        if (events_ != nullptr) {
            if (part == ScrollPart::Thumb) {
                events_->onVScroll(kScrollThumbPosition);
            }
            if (window_ != nullptr) {
                events_->onVScroll(kScrollEnd);
            }
        }
        return;
    }
    if (menu_.open) {
        if (contains(menuPopupRect(), x, y)) {
            int32_t item = menuItemAt(x, y);
            if (item >= 0) {
                chooseMenuItem(item);
            }
        }
        return;
    }
    if (captured_ != 0) {
        Handle handle = captured_;
        captured_ = 0;
        Control* c = live(handle);
        if (c == nullptr) {
            return;
        }
        bool inside = c->visible && contains(toSdl(c->rect), x, y - kMenuBarHeight);
        c->pressed = false;
        dirty_ = true;
        if (inside) {
            clickControl(handle);
        }
    }
}

void SdlPlatform::handleMouseMove(int32_t x, int32_t y) {
    if (window_ == nullptr) {
        return;
    }
    if (drag_.part == ScrollPart::Thumb) {
        scrollDragTo(y);
        return;
    }
    if (drag_.part != ScrollPart::None) {
        drag_.mouseY = y;
        drag_.over = scrollPartAt(x, y) == drag_.part ||
                     ((drag_.part == ScrollPart::PageUp || drag_.part == ScrollPart::PageDown) &&
                      contains(scrollBarRect(), x, y));
        return;
    }
    SDL_Rect title{0, 0, menuTitleWidth(), kMenuBarHeight};
    bool hot = contains(title, x, y);
    if (hot != menu_.barHot) {
        menu_.barHot = hot;
        dirty_ = true;
    }
    if (menu_.open) {
        int32_t item = contains(menuPopupRect(), x, y) ? menuItemAt(x, y) : -1;
        if (item != menu_.selected && (item >= 0 || menu_.mouseOpened)) {
            menu_.selected = item;
            dirty_ = true;
        }
        return;
    }
    if (captured_ != 0) {
        if (Control* c = live(captured_)) {
            bool inside = c->visible && contains(toSdl(c->rect), x, y - kMenuBarHeight);
            if (inside != c->pressed) {
                c->pressed = inside;
                dirty_ = true;
            }
        }
        return;
    }
    bool overText = false;
    if (y >= kMenuBarHeight && x < clientWidth_) {
        const Control* c = live(controlAt(x, y - kMenuBarHeight));
        overText = c != nullptr && c->kind == ControlKind::EditField && c->enabled;
    }
    if (overText != textCursorShown_) {
        textCursorShown_ = overText;
        // The two cursors are read from the cursor theme when the pointer first needs one,
        // not at the start.
        if (arrowCursor_ == nullptr) {
            arrowCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
            textCursor_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
        }
        SDL_SetCursor(overText ? textCursor_ : arrowCursor_);
    }
}

void SdlPlatform::handleWheel(int32_t dy) {
    if (window_ == nullptr || menu_.open || events_ == nullptr || dy == 0 || !scroll_.canScroll()) {
        return;
    }
    int32_t request = dy > 0 ? kScrollLineUp : kScrollLineDown;
    int32_t lines = (dy > 0 ? dy : -dy) * kWheelLinesPerNotch;
    for (int32_t i = 0; i < lines && window_ != nullptr; ++i) {
        events_->onVScroll(request);
    }
    if (window_ != nullptr) {
        events_->onVScroll(kScrollEnd);
    }
}

} // namespace qm
