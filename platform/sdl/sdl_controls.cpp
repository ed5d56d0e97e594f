// The SDL backend's child controls: the table of live controls, edit fields, and the
// drawing of every kind of control.

#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"

namespace qm {

using namespace sdl;

namespace {

// Blank pixels kept on each side of an edit field's text, inside its one-pixel border. Scrolling,
// hit testing, the caret and the text drawing each add it, so a change here moves them together.
constexpr int32_t kEditMargin = 2;
constexpr int32_t kCheckBoxSize = 13;
// Applies when a field's own limit is zero or less; see editInsert.
constexpr int32_t kEditDefaultLimit = 30000;

// Space to tilde only. DEL (0x7F) and the bytes from 0x80 are out, so editInsert tests the Latin-1
// range separately.
bool isPrintable(unsigned char c) {
    return c >= 0x20 && c < 0x7F;
}

// An edit field holds one byte a character: plain ASCII, and the Latin-1 letters and signs
// (U+00A0 to U+00FF) that a Compose sequence or a dead key gives, as the Windows program's
// fields hold them in its code page. This is its text in UTF-8, for the font.
std::string fieldUtf8(const std::string& text) {
    // One byte of field text becomes one or two bytes here, so a caret index is no index into the
    // result. Callers cut the field text first and convert the piece.
    std::string out;
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            // The top two bits go into the lead byte and the low six into the next. 0xE9 gives
            // 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The next character of UTF-8 text at s (its length into *length), or -1 when the bytes
// there are not UTF-8 (one byte is then skipped).
int32_t nextCodePoint(const unsigned char* s, int32_t* length) {
    unsigned char c = s[0];
    // The lead byte's high bits give the sequence length; 0 stands for a continuation byte or
    // another byte that cannot start a character.
    int32_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    *length = 1;
    if (n == 0) {
        return -1;
    }
    // The mask keeps the lead byte's payload: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9 the code starts as 3, and the loop makes it 3 << 6 | 0x29 = 0xE9.
    int32_t code = n == 1 ? c : c & (0x7F >> n);
    for (int32_t i = 1; i < n; ++i) {
        // The terminating zero fails this test too, so a sequence cut short by the end of the
        // string is never read past it.
        if ((s[i] & 0xC0) != 0x80) {
            return -1;
        }
        code = code << 6 | (s[i] & 0x3F);
    }
    *length = n;
    return code;
}

} // namespace

// ---- Controls -------------------------------------------------------------------------------

// A handle holds its slot (plus one) in the low 16 bits and the slot's generation above
// them, so that a handle kept after its control was destroyed never names the control
// that took the slot over.
SdlPlatform::Control* SdlPlatform::live(Handle handle) {
    return const_cast<Control*>(static_cast<const SdlPlatform*>(this)->live(handle));
}

const SdlPlatform::Control* SdlPlatform::live(Handle handle) const {
    // Zero is the "no control" value that focus_, captured_ and hover_ hold, so looking it up must
    // give null.
    if (handle <= 0) {
        return nullptr;
    }
    // A handle whose low 16 bits are zero gives -1 here, which becomes a huge size_t and fails the
    // range test below.
    auto slot = static_cast<size_t>((handle & 0xFFFF) - 1);
    if (slot >= controls_.size()) {
        return nullptr;
    }
    const Control* c = controls_[slot].get();
    // The slot may be empty, or hold a later control whose generation differs; in both cases the
    // old handle finds nothing.
    return c != nullptr && c->handle == handle ? c : nullptr;
}

// Returns 0 on failure, with the reason in lastError_. The new control goes to the end of order_,
// which puts it on top in drawing and in controlAt. The table holds pointers, so its growth does
// not move the controls already there.
Handle SdlPlatform::createControl(ControlKind kind, int32_t id, const char* text, Rect area) {
    if (window_ == nullptr || closing_) {
        lastError_ = 1400; // no parent window
        return 0;
    }
    // A destroyed control's slot is taken again, so the table stays as large as the most
    // controls ever alive at once.
    size_t slot = controls_.size();
    if (!freeControls_.empty()) {
        slot = freeControls_.back();
        freeControls_.pop_back();
    } else if (slot >= static_cast<size_t>(kMaxControls)) {
        lastError_ = 1158; // no more handles
        return 0;
    } else {
        // The two tables grow together: every slot needs a generation, and that number must
        // outlive the slot's control.
        controls_.emplace_back();
        slotGenerations_.push_back(0);
    }
    auto c = std::make_unique<Control>();
    // Slot 2 in generation 1 gives 1 << 16 | 3 = 65539. The plus one keeps slot 0 of generation 0
    // from getting the handle 0.
    c->handle = static_cast<Handle>((slotGenerations_[slot] << 16) | (slot + 1));
    c->kind = kind;
    c->id = id;
    c->rect = area;
    if (text != nullptr) {
        for (const char* p = text; *p != '\0'; ++p) {
            // Only a field's text is filtered, and to plain ASCII; Latin-1 letters get into a
            // field through editInsert. Other kinds keep their bytes as given and are converted
            // when drawn.
            if (kind != ControlKind::EditField || isPrintable(static_cast<unsigned char>(*p))) {
                c->text += *p;
            }
        }
    }
    c->caret = static_cast<int32_t>(c->text.size());
    Handle handle = c->handle;
    controls_[slot] = std::move(c);
    order_.push_back(handle);
    lastError_ = 0;
    dirty_ = true;
    return handle;
}

// Undoes createControl: the surface is freed, the slot offered for reuse, and the handle taken out
// of order_ and out of the focus, capture and hover state, so that none of these names a dead
// control. A stale handle does nothing, so destroying twice is harmless.
void SdlPlatform::destroyControl(Handle handle) {
    Control* c = live(handle);
    if (c == nullptr) {
        return;
    }
    if (c->surface != nullptr) {
        SDL_FreeSurface(c->surface);
    }
    auto slot = static_cast<size_t>((handle & 0xFFFF) - 1);
    controls_[slot].reset();
    // From here on live() refuses the old handle, even once the slot has a new control. The mask
    // keeps the number within the bits the handle has for it.
    slotGenerations_[slot] = (slotGenerations_[slot] + 1) & kControlGenerationMask;
    freeControls_.push_back(slot);
    // The find cannot miss: a handle is put into order_ once, at creation, and leaves it only
    // here.
    order_.erase(std::find(order_.begin(), order_.end(), handle));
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
    // A hidden control must not go on holding the mouse, nor come back still looking pressed.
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
    // Only a new size calls for a new picture from the core. After a plain move the kept surface
    // is copied to the new place, and noteChanges damages both the old and the new rectangle.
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
    // The caret is shown at once and its blink starts over, so that it is not in its dark phase
    // just when the focus arrives.
    caretOn_ = true;
    caretToggle_ = SDL_GetTicks() + kCaretBlinkMs;
    if (c->kind == ControlKind::EditField) {
        editScrollToCaret(*c);
        editFieldFocused();
    }
    dirty_ = true;
}

void SdlPlatform::enableControl(Handle handle, bool enabled) {
    Control* c = live(handle);
    if (c == nullptr || c->enabled == enabled) {
        return;
    }
    c->enabled = enabled;
    // Disabling drops the press, the mouse and the keyboard. Enabling again gives none of them
    // back.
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
        // Text already longer than the new limit is not cut; the limit is only looked at when
        // editInsert adds characters.
        c->limit = maxChars;
    }
}

// size counts the terminating zero, and the return value does not. With size 5, "Hello!" gives
// "Hell" and 4. An unknown handle gives an empty string. A field's text comes out as its own
// single bytes, not as UTF-8.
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

// Sets the tick without raising onCommand, unlike a click.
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
        // The bitmap handle is not checked here. drawControl looks it up at each drawing and shows
        // the bare button face when it names no live bitmap.
        c->image = bitmap;
        dirty_ = true;
    }
}

std::vector<Handle> SdlPlatform::controls() const {
    // A copy, so the caller can create or destroy controls while walking it.
    return order_;
}

// On false, *info is left untouched.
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
    for (size_t i = order_.size(); i-- > 0;) {
        const Control* c = live(order_[i]);
        // Hidden controls are passed over but disabled ones are not: a disabled control still
        // covers what lies beneath it.
        if (c != nullptr && c->visible && contains(toSdl(c->rect), x, y)) {
            return order_[i];
        }
    }
    return 0;
}

// A check box changes its tick before the command is sent, so a handler that calls getCheck sees
// the new state. Disabled controls send nothing.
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
    // The room for text: the width less two border pixels and two margins. A field 100 wide has
    // 94.
    int32_t inner = (c.rect.right - c.rect.left) - 2 - 2 * kEditMargin;
    if (inner <= 0) {
        c.scrollX = 0;
        return;
    }
    // Scrolling works in pixels, so the caret's place is the measured width of the text before it.
    std::string before = fieldUtf8(c.text.substr(0, static_cast<size_t>(c.caret)));
    int w = 0;
    int h = 0;
    if (!before.empty()) {
        TTF_SizeUTF8(editFont_, before.c_str(), &w, &h);
    }
    // The caret is past the right edge. With 94 pixels of room, no scroll and the caret at 200,
    // scrollX becomes 200 - 94 + 1 + 23 = 130, which shows the caret 70 pixels in.
    if (w - c.scrollX > inner - 1) {
        c.scrollX = w - inner + 1 + inner / 4; // a quarter of the field is kept ahead
    }
    // The caret is left of the view. At 50 with a scroll of 130, scrollX becomes 50 - 23 = 27, so
    // some text before the caret shows too.
    if (w < c.scrollX) {
        c.scrollX = std::max(0, w - inner / 4);
    }
    int total = 0;
    if (!c.text.empty()) {
        TTF_SizeUTF8(editFont_, fieldUtf8(c.text).c_str(), &total, &h);
    }
    // No gap is left after the end of the text. In the example above, if the text also ends at
    // 200, the scroll goes back from 130 to 107 and the caret sits at the right edge; the quarter
    // kept ahead lasts only where text follows.
    if (total - c.scrollX < inner - 1) {
        c.scrollX = std::max(0, total - inner + 1);
    }
    c.scrollX = std::min(c.scrollX, std::max(0, w));
}

void SdlPlatform::editCaretFromX(Control& c, int32_t clientX) {
    // From client coordinates to a distance from the start of the text, the reverse of caretRect's
    // sum.
    int32_t x = clientX - (c.rect.left + 1 + kEditMargin) + c.scrollX;
    int32_t best = 0;
    int32_t bestDistance = x < 0 ? -x : x;
    // Each prefix is measured whole, as caretRect does it, and the end nearest to x wins; on a tie
    // the earlier one stays. With ends at 0, 8 and 16 and x at 11, the distances are 11, 3 and 5,
    // so the caret goes to 1.
    for (size_t i = 1; i <= c.text.size(); ++i) {
        int w = 0;
        int h = 0;
        TTF_SizeUTF8(editFont_, fieldUtf8(c.text.substr(0, i)).c_str(), &w, &h);
        int32_t d = w - x < 0 ? x - w : w - x;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int32_t>(i);
        }
    }
    c.caret = best;
    editScrollToCaret(c);
}

// Typed and pasted text both have to pass here: UTF-8 comes in, and each character kept is stored
// as one byte at the caret.
void SdlPlatform::editInsert(Handle handle, const char* text) {
    Control* c = live(handle);
    if (c == nullptr || c->kind != ControlKind::EditField || !c->enabled) {
        return;
    }
    int32_t limit = c->limit > 0 ? c->limit : kEditDefaultLimit;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    // nextCodePoint sets n to at least 1 even for bad bytes, so the loop moves on when a character
    // is dropped.
    for (int32_t n = 0; *s != '\0'; s += n) {
        int32_t code = nextCodePoint(s, &n);
        // Drops malformed bytes (-1), control characters including 0x80 to 0x9F, and everything
        // above 0xFF, which would not fit in one byte.
        bool kept = (code >= 0 && code < 0x80 && isPrintable(static_cast<unsigned char>(code))) ||
                    (code >= 0xA0 && code <= 0xFF);
        if (!kept) {
            continue; // letters, digits and signs of one line
        }
        // One byte is one character here, so the size is the character count. What does not fit is
        // left out, and what went in before it stays.
        if (static_cast<int32_t>(c->text.size()) >= limit) {
            break;
        }
        c->text.insert(static_cast<size_t>(c->caret), 1, static_cast<char>(code));
        ++c->caret;
    }
    editScrollToCaret(*c);
    caretOn_ = true;
    caretToggle_ = SDL_GetTicks() + kCaretBlinkMs;
    dirty_ = true;
}

// Returns true when the key was used, even if it changed nothing, such as Backspace at the start;
// false leaves the key to the caller.
bool SdlPlatform::editKey(Handle handle, SDL_Keycode key, uint16_t mod) {
    Control* c = live(handle);
    if (c == nullptr || !c->enabled) {
        return false;
    }
    // Taken before any edit. Each case below uses it before it erases, so it still matches the
    // text then.
    int32_t length = static_cast<int32_t>(c->text.size());
    bool word = (mod & KMOD_CTRL) != 0;
    // Passes blanks first, then the word before them: in "ab cd " from 6 it goes to 5, then to 3,
    // the start of "cd".
    auto wordLeft = [&](int32_t from) {
        while (from > 0 && c->text[static_cast<size_t>(from - 1)] == ' ') {
            --from;
        }
        while (from > 0 && c->text[static_cast<size_t>(from - 1)] != ' ') {
            --from;
        }
        return from;
    };
    // Passes the rest of the word, then the blanks after it, to stop at the start of the next
    // word: in "ab cd" from 0 it goes to 2, then to 3.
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
        // SDL hands over a block that must be given back with SDL_free, so the text is copied
        // first.
        if (char* clip = SDL_GetClipboardText()) {
            std::string text = clip;
            SDL_free(clip);
            // Done before inserting, because editInsert drops control characters and would join
            // the words around them: "a\nb" becomes "a b", not "ab".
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
        // With Num Lock on, this key types a point, so it is not taken as Delete.
        if (key == SDLK_KP_PERIOD && (mod & KMOD_NUM) != 0) {
            return false;
        }
        if (c->caret < length) {
            // The caret stays where it is and the text after it closes up.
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
    // After an erase the text may be shorter than the scrolled view, and after a move the caret
    // may be outside it; this puts both right.
    editScrollToCaret(*c);
    caretOn_ = true;
    caretToggle_ = SDL_GetTicks() + kCaretBlinkMs;
    dirty_ = true;
    return true;
}

// ---- Drawing the controls -----------------------------------------------------------------

SDL_Rect SdlPlatform::caretRect(const Control& c) {
    // The result is in client coordinates, one pixel wide and as high as the font. Its x must
    // match where drawControl starts the text: with left 10, no scroll and 20 pixels of text
    // before the caret, 10 + 1 + 2 + 20 = 33. noteChanges uses the same rectangle to redraw a
    // blinking caret alone.
    int32_t fh = TTF_FontHeight(editFont_);
    int32_t innerHeight = c.rect.bottom - c.rect.top - 2;
    int w = 0;
    int h = 0;
    std::string before = fieldUtf8(c.text.substr(0, static_cast<size_t>(c.caret)));
    if (!before.empty()) {
        TTF_SizeUTF8(editFont_, before.c_str(), &w, &h);
    }
    return SDL_Rect{c.rect.left + 1 + kEditMargin - c.scrollX + w,
                    c.rect.top + 1 + (innerHeight - fh) / 2, 1, fh};
}

void SdlPlatform::drawOwnerDrawn(Handle handle, Control& c) {
    // The surface covers only what is inside the border, which drawControl draws on the target
    // itself. The sizes are held to at least 1 so that a surface can be made for a tiny control.
    int32_t inset = c.kind == ControlKind::BorderedOwnerDrawButton ? 1 : 0;
    int32_t w = std::max(1, c.rect.right - c.rect.left - 2 * inset);
    int32_t h = std::max(1, c.rect.bottom - c.rect.top - 2 * inset);
    if (c.surface == nullptr || c.surface->w != w || c.surface->h != h) {
        if (c.surface != nullptr) {
            SDL_FreeSurface(c.surface);
        }
        c.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        // needsDraw is not cleared and there is no surface, so drawControl copies nothing and
        // tries again at its next drawing.
        if (c.surface == nullptr) {
            return;
        }
    }
    // The handler starts from a plain face, so nothing of the last picture shows through where it
    // does not draw.
    SDL_FillRect(c.surface, nullptr, pixel(c.surface, kFace));
    // Cleared before the handler runs, so that a request for another drawing made during the call
    // is not wiped out.
    c.needsDraw = false;
    if (!composingDamage_) {
        damageControl(c); // drawn outside a present: the next one shows it
    }
    int32_t id = c.id;
    // Set only while onDrawItem runs. The rectangle passed along starts at 0, 0, since the drawing
    // goes to the control's own surface and not to the window.
    drawingItem_ = handle;
    if (events_ != nullptr) {
        events_->onDrawItem(id, handle, Rect{0, 0, w, h});
    }
    drawingItem_ = 0;
}

void SdlPlatform::drawControl(SDL_Surface* target, Handle handle, Control& c, int32_t ox,
                              int32_t oy) {
    // ox and oy move client coordinates to the target's; the composing passes 0, 0 because its
    // target is the client area itself.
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
        // The core is asked only when needed; otherwise the picture it drew earlier is copied
        // again.
        if (c.needsDraw || c.surface == nullptr) {
            drawOwnerDrawn(handle, c);
        }
        int32_t inset = c.kind == ControlKind::BorderedOwnerDrawButton ? 1 : 0;
        if (inset != 0) {
            look::Fill fills[look::kMaxFills];
            fillLook(target, fills, look::hotwordButtonFills(offset(c.rect, ox, oy), fills));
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
        Rect button = offset(c.rect, ox, oy);
        look::Fill fills[look::kMaxFills];
        fillLook(target, fills, look::pushButtonFills(button, c.pressed, fills));
        SDL_Rect face{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
        // A pressed button's label moves one pixel right and down, still clipped to the face.
        int32_t shift = c.pressed ? 1 : 0;
        if (c.kind == ControlKind::PushButton) {
            drawLabel(target, c.text, SDL_Rect{face.x + shift, face.y + shift, face.w, face.h},
                      kBlack, &face, true, !c.enabled);
        } else if (c.image > 0 && c.image <= static_cast<Handle>(bitmaps_.size()) &&
                   bitmaps_[static_cast<size_t>(c.image - 1)].alive) {
            // Bitmap handles count from one: handle 1 is bitmaps_[0].
            const Bitmap& picture = bitmaps_[static_cast<size_t>(c.image - 1)];
            SDL_Surface* image = picture.surface;
            if (imageScale_ != 100 && image != nullptr) {
                image = scaledBitmap(picture.resourceId, image,
                                     scaledPictureLength(image->w, imageScale_),
                                     scaledPictureLength(image->h, imageScale_));
            }
            if (image == nullptr) {
                break; // no memory for the picture at this size: the face alone
            }
            // This clip hides the outer one of the same name. It is the area the picture may
            // cover, filled in by iconPicturePlace.
            Rect clip{};
            Rect place = look::iconPicturePlace(button, image->w, image->h, c.pressed, &clip);
            int32_t x = place.left;
            int32_t y = place.top;
            SDL_Rect inner = toSdl(clip);
            ClipScope imageClip(target, &inner);
            if (c.enabled) {
                SDL_Rect at{x, y, image->w, image->h};
                SDL_BlitSurface(image, nullptr, target, &at);
            } else {
                // A disabled picture is embossed: what stands out from its background
                // (the colour of its corner) is drawn in grey over a white shadow.
                uint32_t grey = pixel(target, kShadow);
                uint32_t white = pixel(target, kWhite);
                // SDL asks for the lock before a surface's pixels are read directly.
                SDL_LockSurface(image);
                auto rgb = [&](int32_t ix, int32_t iy) {
                    // pitch is a row's length in bytes and may be more than the width needs, so
                    // the row is found through a byte pointer. The pixels are read as 32-bit
                    // values.
                    const auto* row = reinterpret_cast<const uint32_t*>(
                        static_cast<const uint8_t*>(image->pixels) + iy * image->pitch);
                    look::Colour colour{};
                    SDL_GetRGB(row[ix], image->format, &colour.r, &colour.g, &colour.b);
                    return colour;
                };
                look::Colour background = rgb(0, 0);
                for (int32_t pass = 0; pass < 2; ++pass) {
                    // Pass 0 puts the white one pixel right and down, pass 1 the grey in place:
                    // picture pixel (3, 4) gives white at (x + 4, y + 5), then grey at (x + 3, y +
                    // 4). The other way round, white would cover the grey of a diagonal neighbour.
                    int32_t d = pass == 0 ? 1 : 0;
                    for (int32_t iy = 0; iy < image->h; ++iy) {
                        for (int32_t ix = 0; ix < image->w; ++ix) {
                            if (look::standsOut(background, rgb(ix, iy))) {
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
        // The box is centred in the control's height: in one 21 high it starts (21 - 13) / 2 = 4
        // below the top.
        SDL_Rect box{r.x, r.y + (r.h - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize};
        sunkenWell(target, box, c.pressed || !c.enabled ? kFace : kWhite);
        if (c.checked) {
            // The tick: a short stroke down to the right, then a long one up.
            SDL_Color ink = c.enabled ? kBlack : kShadow;
            // Each pair is the column and top of a stroke three pixels high. With the offset of 3
            // the tick fills columns and rows 3 to 9 of the 13, leaving three free on every side.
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
            // The focus frame follows the width of the label's text, not that of the control, so
            // the text is measured here.
            TTF_SizeUTF8(uiFont_, toUtf8(c.text.c_str(), -1), &w, &h);
            int32_t fh = TTF_FontHeight(uiFont_);
            focusFrame(target,
                       SDL_Rect{label.x - 1, label.y + (label.h - fh) / 2 - 1, w + 3, fh + 2});
        }
        break;
    }
    case ControlKind::EditField: {
        look::Fill fills[look::kMaxFills];
        fillLook(target, fills, look::editFieldFills(offset(c.rect, ox, oy), c.enabled, fills));
        SDL_Rect inner{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
        // Keeps scrolled text and the caret off the border, and inside the client area.
        SDL_Rect innerClip = intersect(inner, clip);
        int32_t fh = TTF_FontHeight(editFont_);
        // Goes left of the field once it is scrolled; the clip hides that part.
        int32_t tx = inner.x + kEditMargin - c.scrollX;
        int32_t ty = inner.y + (inner.h - fh) / 2;
        if (!c.text.empty()) {
            drawTextRun(target, editFont_, fieldUtf8(c.text).c_str(), tx, ty,
                        c.enabled ? kBlack : kShadow, nullptr, &innerClip);
        }
        // The same test as caretShown in lookNow. The two must agree, or a caret that appears or
        // goes would not be noted as a change and its pixels would stay as they were.
        if (focus_ == handle && caretOn_ && windowFocused_ && c.enabled) {
            SDL_Rect caret = caretRect(c);
            ClipScope caretClip(target, &innerClip);
            fill(target, SDL_Rect{caret.x + ox, caret.y + oy, caret.w, caret.h}, kBlack);
        }
        break;
    }
    }
}

} // namespace qm
