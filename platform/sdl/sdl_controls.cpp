// The SDL backend's child controls, menu bar, scroll bar and input, and the composing of
// the window for presenting.

#include <SDL_image.h>

#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"

namespace qm {

using namespace sdl;

namespace {

constexpr uint32_t kCaretBlinkMs = 530;
constexpr uint32_t kRepeatDelayMs = 400;
constexpr uint32_t kRepeatIntervalMs = 50;
constexpr int32_t kMinThumb = 8;
constexpr int32_t kMenuItemHeight = 19;
constexpr int32_t kMenuTextIndent = 18;
constexpr int32_t kMenuTitlePadding = 7;
constexpr int32_t kEditMargin = 2;
constexpr int32_t kCheckBoxSize = 13;
constexpr int32_t kWheelLines = 3;
constexpr int32_t kEditDefaultLimit = 30000;

bool isPrintable(unsigned char c) {
    return c >= 0x20 && c < 0x7F;
}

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

bool isButtonKind(ControlKind kind) {
    return kind != ControlKind::EditField;
}

} // namespace

// ---- Controls -------------------------------------------------------------------------------

SdlPlatform::Control* SdlPlatform::live(Handle handle) {
    if (handle <= 0 || handle > static_cast<Handle>(controls_.size())) {
        return nullptr;
    }
    return controls_[static_cast<size_t>(handle - 1)].get();
}

const SdlPlatform::Control* SdlPlatform::live(Handle handle) const {
    if (handle <= 0 || handle > static_cast<Handle>(controls_.size())) {
        return nullptr;
    }
    return controls_[static_cast<size_t>(handle - 1)].get();
}

Handle SdlPlatform::createControl(ControlKind kind, int32_t id, const char* text, Rect area) {
    if (window_ == nullptr || closing_) {
        lastError_ = 1400; // no parent window
        return 0;
    }
    auto c = std::make_unique<Control>();
    c->kind = kind;
    c->id = id;
    c->rect = area;
    if (text != nullptr) {
        for (const char* p = text; *p != '\0'; ++p) {
            if (kind != ControlKind::EditField || isPrintable(static_cast<unsigned char>(*p))) {
                c->text += *p;
            }
        }
    }
    c->caret = static_cast<int32_t>(c->text.size());
    controls_.push_back(std::move(c));
    lastError_ = 0;
    dirty_ = true;
    return static_cast<Handle>(controls_.size());
}

void SdlPlatform::destroyControl(Handle handle) {
    Control* c = live(handle);
    if (c == nullptr) {
        return;
    }
    if (c->surface != nullptr) {
        SDL_FreeSurface(c->surface);
    }
    controls_[static_cast<size_t>(handle - 1)].reset();
    if (focus_ == handle) {
        focus_ = 0; // the main window has the keyboard again
    }
    if (captured_ == handle) {
        captured_ = 0;
    }
    if (hover_ == handle) {
        hover_ = 0;
    }
    dirty_ = true;
}

void SdlPlatform::showControl(Handle handle, bool visible) {
    Control* c = live(handle);
    if (c == nullptr || c->visible == visible) {
        return;
    }
    c->visible = visible;
    if (!visible && captured_ == handle) {
        captured_ = 0;
        c->pressed = false;
    }
    dirty_ = true;
}

void SdlPlatform::moveControl(Handle handle, Rect area, bool repaint) {
    (void)repaint; // a control here is drawn afresh whenever the window is presented
    Control* c = live(handle);
    if (c == nullptr) {
        return;
    }
    if (area.right - area.left != c->rect.right - c->rect.left ||
        area.bottom - area.top != c->rect.bottom - c->rect.top) {
        c->needsDraw = true;
    }
    c->rect = area;
    dirty_ = true;
}

void SdlPlatform::focusControl(Handle handle) {
    Control* c = live(handle);
    if (c == nullptr || !c->enabled) {
        return;
    }
    focus_ = handle;
    caretOn_ = true;
    caretToggle_ = SDL_GetTicks() + kCaretBlinkMs;
    if (c->kind == ControlKind::EditField) {
        editScrollToCaret(*c);
    }
    dirty_ = true;
}

void SdlPlatform::enableControl(Handle handle, bool enabled) {
    Control* c = live(handle);
    if (c == nullptr || c->enabled == enabled) {
        return;
    }
    c->enabled = enabled;
    if (!enabled) {
        c->pressed = false;
        if (captured_ == handle) {
            captured_ = 0;
        }
        if (focus_ == handle) {
            focus_ = 0; // a disabled control cannot keep the keyboard
        }
    }
    dirty_ = true;
}

void SdlPlatform::setEditLimit(Handle handle, int32_t maxChars) {
    if (Control* c = live(handle)) {
        c->limit = maxChars;
    }
}

int32_t SdlPlatform::getControlText(Handle handle, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const Control* c = live(handle);
    if (c == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    auto n = static_cast<int32_t>(std::min<size_t>(c->text.size(), static_cast<size_t>(size - 1)));
    std::memcpy(buffer, c->text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

void SdlPlatform::setCheck(Handle handle, bool checked) {
    if (Control* c = live(handle)) {
        c->checked = checked;
        dirty_ = true;
    }
}

bool SdlPlatform::getCheck(Handle handle) {
    const Control* c = live(handle);
    return c != nullptr && c->checked;
}

void SdlPlatform::setButtonImage(Handle handle, Handle bitmap) {
    if (Control* c = live(handle)) {
        c->image = bitmap;
        dirty_ = true;
    }
}

std::vector<Handle> SdlPlatform::controls() const {
    std::vector<Handle> out;
    for (size_t i = 0; i < controls_.size(); ++i) {
        if (controls_[i]) {
            out.push_back(static_cast<Handle>(i + 1));
        }
    }
    return out;
}

bool SdlPlatform::controlInfo(Handle handle, SdlControlInfo* info) const {
    const Control* c = live(handle);
    if (c == nullptr || info == nullptr) {
        return false;
    }
    *info = SdlControlInfo{c->kind,    c->id,      c->rect,          c->visible,
                           c->enabled, c->checked, focus_ == handle, c->text};
    return true;
}

Handle SdlPlatform::controlAt(int32_t x, int32_t y) const {
    // The newest control lies on top.
    for (size_t i = controls_.size(); i-- > 0;) {
        const Control* c = controls_[i].get();
        if (c != nullptr && c->visible && contains(toSdl(c->rect), x, y)) {
            return static_cast<Handle>(i + 1);
        }
    }
    return 0;
}

void SdlPlatform::clickControl(Handle handle) {
    Control* c = live(handle);
    if (c == nullptr || !c->enabled) {
        return;
    }
    if (c->kind == ControlKind::CheckBox) {
        c->checked = !c->checked; // an automatic check box ticks itself
    }
    dirty_ = true;
    int32_t id = c->id;
    if (events_ != nullptr) {
        events_->onCommand(static_cast<uint32_t>(id), 0); // may destroy the control
    }
}

// ---- Edit fields ----------------------------------------------------------------------------

void SdlPlatform::editScrollToCaret(Control& c) {
    int32_t inner = (c.rect.right - c.rect.left) - 2 - 2 * kEditMargin;
    if (inner <= 0) {
        c.scrollX = 0;
        return;
    }
    std::string before = c.text.substr(0, static_cast<size_t>(c.caret));
    int w = 0;
    int h = 0;
    if (!before.empty()) {
        TTF_SizeUTF8(editFont_, before.c_str(), &w, &h);
    }
    if (w - c.scrollX > inner - 1) {
        c.scrollX = w - inner + 1 + inner / 4; // a quarter of the field is kept ahead
    }
    if (w < c.scrollX) {
        c.scrollX = std::max(0, w - inner / 4);
    }
    int total = 0;
    if (!c.text.empty()) {
        TTF_SizeUTF8(editFont_, c.text.c_str(), &total, &h);
    }
    if (total - c.scrollX < inner - 1) {
        c.scrollX = std::max(0, total - inner + 1);
    }
    c.scrollX = std::min(c.scrollX, std::max(0, w));
}

void SdlPlatform::editCaretFromX(Control& c, int32_t clientX) {
    int32_t x = clientX - (c.rect.left + 1 + kEditMargin) + c.scrollX;
    int32_t best = 0;
    int32_t bestDistance = x < 0 ? -x : x;
    for (size_t i = 1; i <= c.text.size(); ++i) {
        int w = 0;
        int h = 0;
        TTF_SizeUTF8(editFont_, c.text.substr(0, i).c_str(), &w, &h);
        int32_t d = w - x < 0 ? x - w : w - x;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int32_t>(i);
        }
    }
    c.caret = best;
    editScrollToCaret(c);
}

void SdlPlatform::editInsert(Handle handle, const char* text) {
    Control* c = live(handle);
    if (c == nullptr || c->kind != ControlKind::EditField || !c->enabled) {
        return;
    }
    int32_t limit = c->limit > 0 ? c->limit : kEditDefaultLimit;
    for (const char* p = text; *p != '\0'; ++p) {
        auto ch = static_cast<unsigned char>(*p);
        if (!isPrintable(ch)) {
            continue; // the answers are plain letters, digits and signs
        }
        if (static_cast<int32_t>(c->text.size()) >= limit) {
            break;
        }
        c->text.insert(static_cast<size_t>(c->caret), 1, static_cast<char>(ch));
        ++c->caret;
    }
    editScrollToCaret(*c);
    caretOn_ = true;
    caretToggle_ = SDL_GetTicks() + kCaretBlinkMs;
    dirty_ = true;
}

bool SdlPlatform::editKey(Handle handle, SDL_Keycode key, uint16_t mod) {
    Control* c = live(handle);
    if (c == nullptr || !c->enabled) {
        return false;
    }
    int32_t length = static_cast<int32_t>(c->text.size());
    bool word = (mod & KMOD_CTRL) != 0;
    auto wordLeft = [&](int32_t from) {
        while (from > 0 && c->text[static_cast<size_t>(from - 1)] == ' ') {
            --from;
        }
        while (from > 0 && c->text[static_cast<size_t>(from - 1)] != ' ') {
            --from;
        }
        return from;
    };
    auto wordRight = [&](int32_t from) {
        while (from < length && c->text[static_cast<size_t>(from)] != ' ') {
            ++from;
        }
        while (from < length && c->text[static_cast<size_t>(from)] == ' ') {
            ++from;
        }
        return from;
    };
    bool paste = (key == SDLK_v && (mod & KMOD_CTRL) != 0) ||
                 (key == SDLK_INSERT && (mod & KMOD_SHIFT) != 0);
    if (paste) {
        if (char* clip = SDL_GetClipboardText()) {
            std::string text = clip;
            SDL_free(clip);
            for (char& ch : text) {
                if (ch == '\n' || ch == '\r' || ch == '\t') {
                    ch = ' '; // one line: what the clipboard holds is run together
                }
            }
            editInsert(handle, text.c_str());
        }
        return true;
    }
    switch (key) {
    case SDLK_BACKSPACE:
        if (c->caret > 0) {
            int32_t from = word ? wordLeft(c->caret) : c->caret - 1;
            c->text.erase(static_cast<size_t>(from), static_cast<size_t>(c->caret - from));
            c->caret = from;
        }
        break;
    case SDLK_DELETE:
    case SDLK_KP_PERIOD:
        if (key == SDLK_KP_PERIOD && (mod & KMOD_NUM) != 0) {
            return false;
        }
        if (c->caret < length) {
            int32_t to = word ? wordRight(c->caret) : c->caret + 1;
            c->text.erase(static_cast<size_t>(c->caret), static_cast<size_t>(to - c->caret));
        }
        break;
    case SDLK_LEFT:
        c->caret = word ? wordLeft(c->caret) : std::max(0, c->caret - 1);
        break;
    case SDLK_RIGHT:
        c->caret = word ? wordRight(c->caret) : std::min(length, c->caret + 1);
        break;
    case SDLK_HOME:
        c->caret = 0;
        break;
    case SDLK_END:
        c->caret = length;
        break;
    default:
        return false;
    }
    editScrollToCaret(*c);
    caretOn_ = true;
    caretToggle_ = SDL_GetTicks() + kCaretBlinkMs;
    dirty_ = true;
    return true;
}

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
    Handle focused = focus_;
    Control* f = live(focused);
    if (f != nullptr && f->kind == ControlKind::EditField && f->enabled) {
        // The core sees each key first; what it uses, the field does not.
        if (vk != 0 && events_ != nullptr && events_->onEditKey(f->id, vk)) {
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
        events_->onKeyDown(vk);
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
        SDL_SetCursor(overText ? textCursor_ : arrowCursor_);
    }
}

void SdlPlatform::handleWheel(int32_t dy) {
    if (window_ == nullptr || menu_.open || events_ == nullptr || dy == 0 || !scroll_.canScroll()) {
        return;
    }
    int32_t request = dy > 0 ? kScrollLineUp : kScrollLineDown;
    int32_t lines = (dy > 0 ? dy : -dy) * kWheelLines;
    for (int32_t i = 0; i < lines && window_ != nullptr; ++i) {
        events_->onVScroll(request);
    }
    if (window_ != nullptr) {
        events_->onVScroll(kScrollEnd);
    }
}

// ---- Menu -----------------------------------------------------------------------------------

int32_t SdlPlatform::menuTitleWidth() {
    std::string shown;
    for (size_t i = 0; i < menu_.title.size(); ++i) {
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
    menu_.selected = byKeyboard ? 0 : -1;
    captured_ = 0;
    dirty_ = true;
}

void SdlPlatform::closeMenu() {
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
    int32_t id = menu_.items[static_cast<size_t>(index)].id;
    closeMenu();
    present(); // the menu is gone from the screen before the command runs
    if (events_ != nullptr) {
        events_->onCommand(static_cast<uint32_t>(id), 0);
    }
}

bool SdlPlatform::menuKey(SDL_Keycode key, uint16_t mod) {
    auto count = static_cast<int32_t>(menu_.items.size());
    if (count == 0) {
        return false;
    }
    char titleLetter = mnemonicOf(menu_.title);
    bool altHeld = (mod & KMOD_ALT) != 0;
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
        menu_.selected = menu_.selected < 0 ? 0 : (menu_.selected + 1) % count;
        dirty_ = true;
        return true;
    case SDLK_UP:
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

// ---- Scroll bar -----------------------------------------------------------------------------

void SdlPlatform::setScrollInfo(const ScrollInfo& info, uint32_t mask, bool redraw) {
    (void)redraw; // the bar is drawn afresh whenever the window is presented
    scroll_.set(info, mask);
    dirty_ = true;
}

SDL_Rect SdlPlatform::scrollBarRect() const {
    return SDL_Rect{windowWidth_ - kScrollBarWidth, kMenuBarHeight, kScrollBarWidth, clientHeight_};
}

bool SdlPlatform::scrollThumb(int32_t* top, int32_t* length) const {
    SDL_Rect bar = scrollBarRect();
    int32_t trackTop = bar.y + kScrollBarWidth;
    int32_t trackLength = bar.h - 2 * kScrollBarWidth;
    if (!scroll_.canScroll() || trackLength < kMinThumb) {
        return false;
    }
    ScrollInfo info = scroll_.get();
    int64_t range = static_cast<int64_t>(info.maximum) - info.minimum + 1;
    int32_t thumb =
        info.page > 0 ? static_cast<int32_t>(static_cast<int64_t>(info.page) * trackLength / range)
                      : kScrollBarWidth;
    thumb = std::clamp(thumb, kMinThumb, trackLength);
    int32_t span = scroll_.maximumPosition() - info.minimum;
    int32_t position = drag_.part == ScrollPart::Thumb ? info.trackPosition : info.position;
    int32_t offset = span > 0 ? static_cast<int32_t>(static_cast<int64_t>(position - info.minimum) *
                                                     (trackLength - thumb) / span)
                              : 0;
    if (drag_.part == ScrollPart::Thumb) {
        offset = drag_.thumbTop - trackTop; // the thumb follows the mouse while dragged
    }
    *top = trackTop + std::clamp(offset, 0, trackLength - thumb);
    *length = thumb;
    return true;
}

SdlPlatform::ScrollPart SdlPlatform::scrollPartAt(int32_t x, int32_t y) const {
    SDL_Rect bar = scrollBarRect();
    if (!contains(bar, x, y) || !scroll_.canScroll()) {
        return ScrollPart::None;
    }
    if (y < bar.y + kScrollBarWidth) {
        return ScrollPart::UpArrow;
    }
    if (y >= bar.y + bar.h - kScrollBarWidth) {
        return ScrollPart::DownArrow;
    }
    int32_t top = 0;
    int32_t length = 0;
    if (!scrollThumb(&top, &length)) {
        return ScrollPart::None;
    }
    if (y < top) {
        return ScrollPart::PageUp;
    }
    if (y >= top + length) {
        return ScrollPart::PageDown;
    }
    return ScrollPart::Thumb;
}

void SdlPlatform::scrollPress(ScrollPart part, int32_t y) {
    drag_ = ScrollDrag{};
    drag_.part = part;
    drag_.over = true;
    drag_.mouseY = y;
    dirty_ = true;
    if (part == ScrollPart::Thumb) {
        int32_t top = 0;
        int32_t length = 0;
        scrollThumb(&top, &length);
        drag_.grabOffset = y - top;
        drag_.thumbTop = top;
        scroll_.setTrackPosition(scroll_.get().position);
        return;
    }
    drag_.nextRepeat = SDL_GetTicks() + kRepeatDelayMs;
    int32_t request = part == ScrollPart::UpArrow     ? kScrollLineUp
                      : part == ScrollPart::DownArrow ? kScrollLineDown
                      : part == ScrollPart::PageUp    ? kScrollPageUp
                                                      : kScrollPageDown;
    if (events_ != nullptr) {
        events_->onVScroll(request);
    }
}

void SdlPlatform::scrollRepeat() {
    drag_.nextRepeat = SDL_GetTicks() + kRepeatIntervalMs;
    if (!drag_.over || events_ == nullptr) {
        return;
    }
    int32_t request = -1;
    switch (drag_.part) {
    case ScrollPart::UpArrow:
        request = kScrollLineUp;
        break;
    case ScrollPart::DownArrow:
        request = kScrollLineDown;
        break;
    case ScrollPart::PageUp:
    case ScrollPart::PageDown: {
        // Paging goes on until the thumb reaches the mouse.
        int32_t top = 0;
        int32_t length = 0;
        if (!scrollThumb(&top, &length)) {
            return;
        }
        if (drag_.part == ScrollPart::PageUp && drag_.mouseY < top) {
            request = kScrollPageUp;
        } else if (drag_.part == ScrollPart::PageDown && drag_.mouseY >= top + length) {
            request = kScrollPageDown;
        }
        break;
    }
    default:
        break;
    }
    if (request >= 0) {
        events_->onVScroll(request);
    }
}

void SdlPlatform::scrollDragTo(int32_t y) {
    SDL_Rect bar = scrollBarRect();
    int32_t trackTop = bar.y + kScrollBarWidth;
    int32_t trackLength = bar.h - 2 * kScrollBarWidth;
    int32_t top = 0;
    int32_t length = 0;
    if (!scrollThumb(&top, &length)) {
        return;
    }
    int32_t offset = std::clamp(y - drag_.grabOffset - trackTop, 0, trackLength - length);
    drag_.thumbTop = trackTop + offset;
    ScrollInfo info = scroll_.get();
    int32_t span = scroll_.maximumPosition() - info.minimum;
    int32_t room = trackLength - length;
    int32_t position =
        info.minimum +
        (room > 0 ? static_cast<int32_t>((static_cast<int64_t>(offset) * span + room / 2) / room)
                  : 0);
    dirty_ = true;
    if (position == info.trackPosition) {
        return;
    }
    scroll_.setTrackPosition(position);
    if (events_ != nullptr) {
        events_->onVScroll(kScrollThumbTrack);
    }
}

void SdlPlatform::drawScrollBar(SDL_Surface* target) {
    SDL_Rect bar = scrollBarRect();
    if (bar.h <= 0) {
        return;
    }
    bool enabled = scroll_.canScroll();
    fill(target, bar, kTrack);
    SDL_Rect track{bar.x, bar.y + kScrollBarWidth, bar.w, bar.h - 2 * kScrollBarWidth};
    if (drag_.part == ScrollPart::PageUp || drag_.part == ScrollPart::PageDown) {
        int32_t top = 0;
        int32_t length = 0;
        if (drag_.over && scrollThumb(&top, &length)) {
            SDL_Rect held =
                drag_.part == ScrollPart::PageUp
                    ? SDL_Rect{bar.x, track.y, bar.w, top - track.y}
                    : SDL_Rect{bar.x, top + length, bar.w, track.y + track.h - top - length};
            fill(target, held, kDarkShadow);
        }
    }
    auto arrow = [&](SDL_Rect box, bool up, bool held) {
        if (held) {
            pressedButton(target, box);
        } else {
            raisedButton(target, box);
        }
        // A small triangle: four rows, widening away from its point.
        int32_t cx = box.x + box.w / 2 + (held ? 1 : 0);
        int32_t cy = box.y + box.h / 2 + (held ? 1 : 0);
        for (int32_t row = 0; row < 4; ++row) {
            int32_t y = up ? cy - 2 + row : cy + 1 - row;
            SDL_Rect line{cx - row, y, 2 * row + 1, 1};
            if (enabled) {
                fill(target, line, kBlack);
            } else {
                fill(target, SDL_Rect{line.x + 1, line.y + 1, line.w, 1}, kWhite);
                fill(target, line, kShadow);
            }
        }
    };
    arrow(SDL_Rect{bar.x, bar.y, bar.w, kScrollBarWidth}, true,
          drag_.part == ScrollPart::UpArrow && drag_.over);
    arrow(SDL_Rect{bar.x, bar.y + bar.h - kScrollBarWidth, bar.w, kScrollBarWidth}, false,
          drag_.part == ScrollPart::DownArrow && drag_.over);
    int32_t top = 0;
    int32_t length = 0;
    if (enabled && scrollThumb(&top, &length)) {
        raisedButton(target, SDL_Rect{bar.x, top, bar.w, length});
    }
}

// ---- Drawing the controls -----------------------------------------------------------------

void SdlPlatform::drawOwnerDrawn(Handle handle, Control& c) {
    int32_t inset = c.kind == ControlKind::BorderedOwnerDrawButton ? 1 : 0;
    int32_t w = std::max(1, c.rect.right - c.rect.left - 2 * inset);
    int32_t h = std::max(1, c.rect.bottom - c.rect.top - 2 * inset);
    if (c.surface == nullptr || c.surface->w != w || c.surface->h != h) {
        if (c.surface != nullptr) {
            SDL_FreeSurface(c.surface);
        }
        c.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        if (c.surface == nullptr) {
            return;
        }
    }
    SDL_FillRect(c.surface, nullptr, pixel(c.surface, kFace));
    c.needsDraw = false;
    int32_t id = c.id;
    drawingItem_ = handle;
    if (events_ != nullptr) {
        events_->onDrawItem(id, handle, Rect{0, 0, w, h});
    }
    drawingItem_ = 0;
}

void SdlPlatform::drawControl(SDL_Surface* target, Handle handle, Control& c, int32_t ox,
                              int32_t oy) {
    SDL_Rect r{c.rect.left + ox, c.rect.top + oy, c.rect.right - c.rect.left,
               c.rect.bottom - c.rect.top};
    if (r.w <= 0 || r.h <= 0) {
        return;
    }
    SDL_Rect clientArea{ox, oy, clientWidth_, clientHeight_};
    SDL_Rect clip = intersect(r, clientArea);
    if (isEmpty(clip)) {
        return;
    }
    ClipScope scope(target, &clip);
    switch (c.kind) {
    case ControlKind::OwnerDrawButton:
    case ControlKind::BorderedOwnerDrawButton: {
        if (c.needsDraw || c.surface == nullptr) {
            drawOwnerDrawn(handle, c);
        }
        int32_t inset = c.kind == ControlKind::BorderedOwnerDrawButton ? 1 : 0;
        if (inset != 0) {
            frame(target, r, kBlack, kBlack);
        }
        if (c.surface != nullptr) {
            SDL_Rect at{r.x + inset, r.y + inset, c.surface->w, c.surface->h};
            SDL_BlitSurface(c.surface, nullptr, target, &at);
        }
        break;
    }
    case ControlKind::PushButton:
    case ControlKind::IconButton: {
        // The default push button look: a black outline around a raised face.
        fill(target, r, kFace);
        frame(target, r, kBlack, kBlack);
        SDL_Rect face{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
        if (c.pressed) {
            pressedButton(target, face);
        } else {
            raisedButton(target, face);
        }
        int32_t shift = c.pressed ? 1 : 0;
        if (c.kind == ControlKind::PushButton) {
            drawLabel(target, c.text, SDL_Rect{face.x + shift, face.y + shift, face.w, face.h},
                      kBlack, &face, true, !c.enabled);
        } else if (c.image > 0 && c.image <= static_cast<Handle>(bitmaps_.size()) &&
                   bitmaps_[static_cast<size_t>(c.image - 1)].alive) {
            SDL_Surface* image = bitmaps_[static_cast<size_t>(c.image - 1)].surface;
            int32_t x = face.x + (face.w - image->w) / 2 + shift;
            int32_t y = face.y + (face.h - image->h) / 2 + shift;
            SDL_Rect inner{face.x + 2, face.y + 2, face.w - 4, face.h - 4};
            ClipScope imageClip(target, &inner);
            if (c.enabled) {
                SDL_Rect at{x, y, image->w, image->h};
                SDL_BlitSurface(image, nullptr, target, &at);
            } else {
                // A disabled picture is embossed: what stands out from its background
                // (the colour of its corner) is drawn in grey over a white shadow.
                uint32_t grey = pixel(target, kShadow);
                uint32_t white = pixel(target, kWhite);
                SDL_LockSurface(image);
                auto rgb = [&](int32_t ix, int32_t iy) {
                    const auto* row = reinterpret_cast<const uint32_t*>(
                        static_cast<const uint8_t*>(image->pixels) + iy * image->pitch);
                    uint8_t pr = 0;
                    uint8_t pg = 0;
                    uint8_t pb = 0;
                    SDL_GetRGB(row[ix], image->format, &pr, &pg, &pb);
                    return pr * 30 + pg * 59 + pb * 11;
                };
                int32_t background = rgb(0, 0);
                for (int32_t pass = 0; pass < 2; ++pass) {
                    int32_t d = pass == 0 ? 1 : 0;
                    for (int32_t iy = 0; iy < image->h; ++iy) {
                        for (int32_t ix = 0; ix < image->w; ++ix) {
                            int32_t lum = rgb(ix, iy);
                            if (lum < background - 3000 || lum > background + 3000) {
                                SDL_Rect dot{x + ix + d, y + iy + d, 1, 1};
                                SDL_FillRect(target, &dot, pass == 0 ? white : grey);
                            }
                        }
                    }
                }
                SDL_UnlockSurface(image);
            }
        }
        break;
    }
    case ControlKind::CheckBox: {
        fill(target, r, kFace);
        SDL_Rect box{r.x, r.y + (r.h - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize};
        sunkenWell(target, box, c.pressed || !c.enabled ? kFace : kWhite);
        if (c.checked) {
            // The tick: a short stroke down to the right, then a long one up.
            SDL_Color ink = c.enabled ? kBlack : kShadow;
            static const int8_t kTick[7][2] = {{0, 2}, {1, 3}, {2, 4}, {3, 3},
                                               {4, 2}, {5, 1}, {6, 0}};
            for (const auto& t : kTick) {
                fill(target, SDL_Rect{box.x + 3 + t[0], box.y + 3 + t[1], 1, 3}, ink);
            }
        }
        SDL_Rect label{r.x + kCheckBoxSize + 4, r.y, r.w - kCheckBoxSize - 4, r.h};
        drawLabel(target, c.text, label, kBlack, &clip, false, !c.enabled);
        if (focus_ == handle) {
            int w = 0;
            int h = 0;
            TTF_SizeUTF8(uiFont_, toUtf8(c.text.c_str(), -1), &w, &h);
            int32_t fh = TTF_FontHeight(uiFont_);
            focusFrame(target,
                       SDL_Rect{label.x - 1, label.y + (label.h - fh) / 2 - 1, w + 3, fh + 2});
        }
        break;
    }
    case ControlKind::EditField: {
        fill(target, r, c.enabled ? kWhite : kFace);
        frame(target, r, kBlack, kBlack);
        SDL_Rect inner{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
        SDL_Rect innerClip = intersect(inner, clip);
        int32_t fh = TTF_FontHeight(editFont_);
        int32_t tx = inner.x + kEditMargin - c.scrollX;
        int32_t ty = inner.y + (inner.h - fh) / 2;
        if (!c.text.empty()) {
            drawTextRun(target, editFont_, toUtf8(c.text.c_str(), -1), tx, ty,
                        c.enabled ? kBlack : kShadow, nullptr, &innerClip);
        }
        if (focus_ == handle && caretOn_ && windowFocused_ && c.enabled) {
            int w = 0;
            int h = 0;
            std::string before = c.text.substr(0, static_cast<size_t>(c.caret));
            if (!before.empty()) {
                TTF_SizeUTF8(editFont_, before.c_str(), &w, &h);
            }
            ClipScope caretClip(target, &innerClip);
            fill(target, SDL_Rect{tx + w, ty, 1, fh}, kBlack);
        }
        break;
    }
    }
}

// ---- Presenting -----------------------------------------------------------------------------

SDL_Surface* SdlPlatform::composedClient() {
    if (client_ == nullptr || page_ == nullptr) {
        return nullptr;
    }
    SDL_BlitSurface(page_, nullptr, client_, nullptr);
    for (size_t i = 0; i < controls_.size(); ++i) {
        Control* c = controls_[i].get();
        if (c != nullptr && c->visible) {
            drawControl(client_, static_cast<Handle>(i + 1), *c, 0, 0);
        }
    }
    return client_;
}

void SdlPlatform::composeWindow() {
    SDL_Surface* client = composedClient();
    drawMenuBar(frame_);
    if (client != nullptr) {
        SDL_Rect at{0, kMenuBarHeight, clientWidth_, clientHeight_};
        SDL_BlitSurface(client, nullptr, frame_, &at);
    }
    drawScrollBar(frame_);
    if (menu_.open) {
        drawMenuPopup(frame_);
    }
}

void SdlPlatform::present() {
    if (window_ == nullptr || frame_ == nullptr) {
        return;
    }
    composeWindow();
    if (SDL_Surface* screen = SDL_GetWindowSurface(window_)) {
        SDL_BlitSurface(frame_, nullptr, screen, nullptr);
        SDL_UpdateWindowSurface(window_);
    }
    dirty_ = false;
    ++presentCount_;
    if (options_.presented != nullptr) {
        options_.presented(options_.presentedContext);
    }
}

bool SdlPlatform::saveClientPng(const char* path) {
    SDL_Surface* client = composedClient();
    if (client == nullptr) {
        return false;
    }
    return IMG_SavePNG(client, path) == 0;
}

bool SdlPlatform::saveWindowPng(const char* path) {
    if (frame_ == nullptr) {
        return false;
    }
    composeWindow();
    return IMG_SavePNG(frame_, path) == 0;
}

} // namespace qm
