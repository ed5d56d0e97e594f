// The SDL backend's drawing: fonts and text in the embedded DejaVu Sans, rectangle
// inversion and the classic frames of the controls. The embedded bitmaps are in
// sdl_bitmaps.cpp, the composing of the window for presenting in sdl_compose.cpp.

#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"
#include "resources/resources.h"

namespace qm {

using namespace sdl;

namespace {

// What an entry of the text cache costs beyond its mask and key: the map's node, the
// order list's node and the vector's header, roughly.
constexpr size_t kTextEntryOverhead = 96;
constexpr size_t kMaskBlock = 4096; // bytes

// Text with the '&' prefix convention: "&x" underlines x, "&&" is one '&'.
struct PrefixedText {
    std::string shown;
    int32_t underline = -1; // byte offset in shown, or -1
};

// Works byte by byte, which is fine in UTF-8, where '&' is never part of a longer sequence. Only
// the first marked letter is underlined, and an '&' at the very end stays as it is. "a&&&b" gives
// "a&b" with the underline at byte 2.
PrefixedText stripPrefix(const std::string& text) {
    PrefixedText out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && out.underline < 0) {
                out.underline = static_cast<int32_t>(out.shown.size());
            }
        }
        out.shown += text[i];
    }
    return out;
}

} // namespace

namespace sdl {

// Painted in array order, so a later fill covers an earlier one where they overlap.
void fillLook(SDL_Surface* s, const look::Fill* fills, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        fill(s, toSdl(fills[i].area), toSdl(fills[i].colour));
    }
}

// A ring one pixel thick. The bottom and right edges are painted last and so own the top right and
// bottom left corners. The check for an empty size matters to the callers below, whose inner ring
// is two pixels smaller each way and may vanish on a tiny control.
void frame(SDL_Surface* s, SDL_Rect r, SDL_Color topLeft, SDL_Color bottomRight) {
    if (r.w <= 0 || r.h <= 0) {
        return;
    }
    fill(s, SDL_Rect{r.x, r.y, r.w, 1}, topLeft);
    fill(s, SDL_Rect{r.x, r.y, 1, r.h}, topLeft);
    fill(s, SDL_Rect{r.x, r.y + r.h - 1, r.w, 1}, bottomRight);
    fill(s, SDL_Rect{r.x + r.w - 1, r.y, 1, r.h}, bottomRight);
}

// Two rings over the face. The inner one has the face's own colour at the top left, so only its
// shadow at the bottom right shows.
void raisedButton(SDL_Surface* s, SDL_Rect r) {
    fill(s, r, kFace);
    frame(s, r, kWhite, kDarkShadow);
    frame(s, SDL_Rect{r.x + 1, r.y + 1, r.w - 2, r.h - 2}, kFace, kShadow);
}

void pressedButton(SDL_Surface* s, SDL_Rect r) {
    fill(s, r, kFace);
    frame(s, r, kShadow, kShadow);
}

// The light is reversed against raisedButton: dark edges at the top left, light ones at the bottom
// right. The two rings leave the inside colour visible from two pixels in.
void sunkenWell(SDL_Surface* s, SDL_Rect r, SDL_Color inside) {
    fill(s, r, inside);
    frame(s, r, kShadow, kWhite);
    frame(s, SDL_Rect{r.x + 1, r.y + 1, r.w - 2, r.h - 2}, kDarkShadow, kFace);
}

// Dots on every second pixel, counted from the rectangle's own corner and not from the surface's,
// so the pattern moves with the control. The colour is converted once for all the dots.
void focusFrame(SDL_Surface* s, SDL_Rect r) {
    uint32_t black = pixel(s, kBlack);
    for (int32_t x = r.x; x < r.x + r.w; x += 2) {
        SDL_Rect a{x, r.y, 1, 1};
        SDL_Rect b{x, r.y + r.h - 1, 1, 1};
        SDL_FillRect(s, &a, black);
        SDL_FillRect(s, &b, black);
    }
    for (int32_t y = r.y; y < r.y + r.h; y += 2) {
        SDL_Rect a{r.x, y, 1, 1};
        SDL_Rect b{r.x + r.w - 1, y, 1, 1};
        SDL_FillRect(s, &a, black);
        SDL_FillRect(s, &b, black);
    }
}

// Returns 0 for a key without a code, which handleKey takes as nothing to report. Letters, digits
// and F1 to F12 are computed, as SDL numbers each of these groups in sequence: SDLK_c gives 0x41 +
// 2 = 0x43. Shift and Ctrl do not change the result; handleKey adds them as separate bits.
int32_t virtualKey(SDL_Keycode key, uint16_t mod) {
    bool numLock = (mod & KMOD_NUM) != 0;
    if (key >= SDLK_a && key <= SDLK_z) {
        return 0x41 + (key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return 0x30 + (key - SDLK_0);
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return 0x70 + (key - SDLK_F1);
    }
    switch (key) {
    case SDLK_BACKSPACE:
        return 0x08;
    case SDLK_TAB:
        return kKeyTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_RETURN2:
        return kKeyReturn;
    case SDLK_ESCAPE:
        return 0x1B;
    case SDLK_SPACE:
        return 0x20;
    case SDLK_PAGEUP:
        return kKeyPageUp;
    case SDLK_PAGEDOWN:
        return kKeyPageDown;
    case SDLK_END:
        return kKeyEnd;
    case SDLK_HOME:
        return kKeyHome;
    case SDLK_LEFT:
        return kKeyLeft;
    case SDLK_UP:
        return kKeyUp;
    case SDLK_RIGHT:
        return kKeyRight;
    case SDLK_DOWN:
        return kKeyDown;
    case SDLK_INSERT:
        return 0x2D;
    // SDL reports the key without Shift applied, so on a layout where plus is Shift with equals
    // the key arrives as SDLK_EQUALS. Both therefore count as plus.
    case SDLK_EQUALS:
    case SDLK_PLUS:
        return kKeyPlus;
    case SDLK_MINUS:
        return kKeyMinus;
    case SDLK_KP_PLUS:
        return kKeyAdd;
    case SDLK_KP_MINUS:
        return kKeySubtract;
    case SDLK_DELETE:
        return 0x2E;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return 0x11;
    case SDLK_LALT:
    case SDLK_RALT:
        return 0x12;
    // The keypad's keys without Num Lock are the cursor keys.
    case SDLK_KP_9:
        return numLock ? 0x69 : kKeyPageUp;
    case SDLK_KP_3:
        return numLock ? 0x63 : kKeyPageDown;
    case SDLK_KP_1:
        return numLock ? 0x61 : kKeyEnd;
    case SDLK_KP_7:
        return numLock ? 0x67 : kKeyHome;
    case SDLK_KP_4:
        return numLock ? 0x64 : kKeyLeft;
    case SDLK_KP_8:
        return numLock ? 0x68 : kKeyUp;
    case SDLK_KP_6:
        return numLock ? 0x66 : kKeyRight;
    case SDLK_KP_2:
        return numLock ? 0x62 : kKeyDown;
    case SDLK_KP_0:
        return numLock ? 0x60 : 0x2D;
    case SDLK_KP_5:
        return numLock ? 0x65 : 0x0C;
    case SDLK_KP_PERIOD:
        return numLock ? 0x6E : 0x2E;
    default:
        return 0;
    }
}

} // namespace sdl

// ---- Fonts ------------------------------------------------------------------------------------

TTF_Font* SdlPlatform::pageFont(int32_t pixels, bool bold) {
    // Clamped before the key is made, so sizes out of range share the entry of the nearest allowed
    // size.
    pixels = std::clamp(pixels, 4, 400);
    // Size and weight in one number: 13 pixels regular is 26, 13 bold is 27, and no two pairs
    // collide.
    int32_t key = pixels * 2 + (bold ? 1 : 0);
    auto found = fontBySize_.find(key);
    if (found != fontBySize_.end()) {
        return found->second;
    }
    resources::Blob face =
        resources::font(bold ? resources::FontFace::Bold : resources::FontFace::Regular);
    if (face.data == nullptr) {
        return nullptr;
    }
    // SDL_ttf keeps reading from this memory while the font is open, so the face's bytes must
    // outlive it. The 1 hands the stream to SDL_ttf, which closes it with the font. A failed open
    // is not stored, so the next call tries again.
    TTF_Font* font = TTF_OpenFontRW(SDL_RWFromConstMem(face.data, face.size), 1, pixels);
    if (font != nullptr) {
        fontBySize_[key] = font;
    }
    return font;
}

// Sets up two readers of the same faces: SDL_ttf fonts for drawing, and the metrics that
// measureText uses. On failure error_ holds the reason, and the caller gets false.
bool SdlPlatform::openFonts() {
    uiFont_ = pageFont(kUiFontSize, false);
    editFont_ = pageFont(kEditFontSize, false);
    if (uiFont_ == nullptr || editFont_ == nullptr) {
        error_ = std::string("cannot open the embedded font: ") + TTF_GetError();
        return false;
    }
    resources::Blob regular = resources::font(resources::FontFace::Regular);
    resources::Blob bold = resources::font(resources::FontFace::Bold);
    if (!regularMetrics_.load(regular.data, static_cast<size_t>(regular.size)) ||
        !boldMetrics_.load(bold.data, static_cast<size_t>(bold.size))) {
        error_ = "cannot read the embedded font's tables";
        return false;
    }
    defaultMetrics_ = TextMetrics{regularMetrics_.height(kUiFontSize),
                                  regularMetrics_.averageCharWidth(kUiFontSize)};
    return true;
}

// The sign of the height is dropped, so -16 and 16 ask for the same size, and 0 means the
// interface's size. The handle is the slot's index plus one, which leaves 0 free to mean failure.
Handle SdlPlatform::createFont(int32_t height, int32_t weight) {
    int32_t pixels = height < 0 ? -height : height;
    if (pixels == 0) {
        pixels = kUiFontSize;
    }
    bool bold = weight >= 600;
    TTF_Font* font = pageFont(pixels, bold);
    if (font == nullptr) {
        return 0;
    }
    fonts_.push_back(Font{font, pixels, bold, true});
    return static_cast<Handle>(fonts_.size());
}

// The slot is only marked dead: removing it would shift the handles that come after it. The
// TTF_Font stays open, because fontBySize_ shares it with other handles of the same size and
// weight.
void SdlPlatform::deleteFont(Handle font) {
    if (font > 0 && font <= static_cast<Handle>(fonts_.size())) {
        fonts_[static_cast<size_t>(font - 1)].alive = false;
    }
}

// ---- Text -------------------------------------------------------------------------------------

const char* SdlPlatform::toUtf8(const char* text, int32_t length) {
    // The result lives in the member utf8_ and is overwritten by the next call. Callers that need
    // it longer copy it into a std::string. Null text gives an empty string, and a negative length
    // means up to the terminator.
    utf8_.clear();
    if (text == nullptr) {
        return utf8_.c_str();
    }
    if (length < 0) {
        length = static_cast<int32_t>(std::strlen(text));
    }
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (int32_t i = 0; i < length && s[i] != 0;) {
        int32_t n = utf8SequenceLength(s + i, length - i);
        if (n > 0) {
            utf8_.append(text + i, static_cast<size_t>(n));
            i += n;
        } else {
            // A byte that is not UTF-8 is taken as Latin-1.
            utf8_ += static_cast<char>(0xC0 | (s[i] >> 6));
            utf8_ += static_cast<char>(0x80 | (s[i] & 0x3F));
            ++i;
        }
    }
    return utf8_.c_str();
}

const SdlPlatform::TextMask* SdlPlatform::renderText(TTF_Font* font, const char* utf8) {
    // The key is the font pointer's bytes followed by the text. The pointer part has a fixed
    // length, so font and text cannot run into each other. An entry is right only while its font
    // stays open, as another font could later get the same address.
    std::string key(reinterpret_cast<const char*>(&font), sizeof font);
    key += utf8;
    auto found = textCache_.find(key);
    if (found != textCache_.end()) {
        // A hit moves to the front of the order list. Splicing relinks the node without copying
        // it, so the iterator stored in the entry stays valid.
        textOrder_.splice(textOrder_.begin(), textOrder_, found->second.order);
        return &found->second.mask;
    }
    // Rendered white: the alpha channel is the coverage, and the colour is mixed in when
    // the run is drawn.
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, utf8, kWhite);
    if (surface == nullptr) {
        return nullptr;
    }
    TextMask mask;
    // The alpha is read from the top byte of 32-bit pixels, which holds for this format alone.
    // With another format, or a failed lock, the mask stays empty and null is returned below.
    if (surface->format->format == SDL_PIXELFORMAT_ARGB8888 && SDL_LockSurface(surface) == 0) {
        mask.width = surface->w;
        mask.height = surface->h;
        // Blocks in whole kilobytes: the few sizes that come and go as the cache turns over
        // fit each other's room, so that the heap does not fragment.
        size_t pixels = static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h);
        // Rounds up to a whole block: 5000 pixels reserve 8192 bytes.
        mask.coverage.reserve((pixels + kMaskBlock - 1) / kMaskBlock * kMaskBlock);
        mask.coverage.resize(pixels);
        for (int32_t row = 0; row < surface->h; ++row) {
            // Surface rows are pitch bytes apart, which can be more than their pixels need, while
            // the mask's rows follow each other with no gap.
            const auto* src = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(surface->pixels) + row * surface->pitch);
            uint8_t* dst = mask.coverage.data() + static_cast<size_t>(row) * surface->w;
            for (int32_t i = 0; i < surface->w; ++i) {
                dst[i] = static_cast<uint8_t>(src[i] >> 24);
            }
        }
        SDL_UnlockSurface(surface);
    }
    SDL_FreeSurface(surface);
    if (mask.coverage.empty()) {
        return nullptr;
    }
    // Counts the reserved capacity, not the bytes used, since that is what the heap gives up. It
    // is computed before the key and the mask are moved away.
    size_t bytes = mask.coverage.capacity() + key.size() + kTextEntryOverhead;
    // The least recently used entries leave from the back until the new one fits. One larger than
    // the whole limit empties the cache and is still stored.
    while (!textOrder_.empty() && textCacheBytes_ + bytes > kTextCacheBytes) {
        auto last = textCache_.find(*textOrder_.back());
        textCacheBytes_ -= last->second.bytes;
        // The list node points at the key inside the map's entry, so it is removed before that
        // entry is erased.
        textOrder_.pop_back();
        textCache_.erase(last);
    }
    auto placed = textCache_.emplace(std::move(key), TextCacheEntry{std::move(mask), {}, bytes});
    // The list holds the address of the key in the map, not a copy of it, so an entry must leave
    // both containers together. The list position is stored back in the entry for the splice on a
    // later hit.
    textOrder_.push_front(&placed.first->first);
    placed.first->second.order = textOrder_.begin();
    textCacheBytes_ += bytes;
    // The mask belongs to the cache: a later call may evict it, so the pointer must not be kept.
    return &placed.first->second.mask;
}

void SdlPlatform::drawTextRun(SDL_Surface* target, TTF_Font* font, const char* utf8, int32_t x,
                              int32_t y, SDL_Color colour, const SDL_Color* background,
                              const SDL_Rect* clip) {
    if (utf8[0] == '\0') {
        return;
    }
    // The loop further down writes whole 32-bit pixels with red, green and blue at fixed places,
    // so it suits only this format.
    if (target->format->format != SDL_PIXELFORMAT_RGB888) {
        // A surface of another format: the run rendered anew and blitted in its colour.
        SDL_Surface* text = TTF_RenderUTF8_Blended(font, utf8, kWhite);
        if (text == nullptr) {
            return;
        }
        ClipScope scope(target, clip);
        if (background != nullptr) {
            fill(target, SDL_Rect{x, y, text->w, TTF_FontHeight(font)}, *background);
        }
        SDL_SetSurfaceBlendMode(text, SDL_BLENDMODE_BLEND);
        // The colour multiplies the white glyphs, which turns them into the wanted colour and
        // leaves their alpha as it was.
        SDL_SetSurfaceColorMod(text, colour.r, colour.g, colour.b);
        SDL_Rect at{x, y, text->w, text->h};
        SDL_BlitSurface(text, nullptr, target, &at);
        SDL_FreeSurface(text);
        return;
    }
    const TextMask* text = renderText(font, utf8);
    if (text == nullptr) {
        return;
    }
    ClipScope scope(target, clip);
    if (background != nullptr) {
        // The text's own cell is painted in the background colour first, as text is drawn
        // on an opaque background; what lies around it is left alone.
        fill(target, SDL_Rect{x, y, text->width, TTF_FontHeight(font)}, *background);
    }
    SDL_Rect area;
    // SDL keeps a surface's clip rectangle inside the surface, so after this intersection the
    // loop, which writes pixels directly, stays within both the target and the mask.
    SDL_GetClipRect(target, &area);
    area = intersect(area, SDL_Rect{x, y, text->width, text->height});
    if (isEmpty(area)) {
        return;
    }
    // The glyphs' coverage mixes the colour into what lies below, pixel by pixel: the one
    // blend every page's text goes through, kept to a plain loop.
    const uint32_t fr = colour.r;
    const uint32_t fg = colour.g;
    const uint32_t fb = colour.b;
    const uint32_t solid = fr << 16 | fg << 8 | fb;
    for (int32_t row = area.y; row < area.y + area.h; ++row) {
        // Starts at the mask's first visible pixel. A run placed at x = -5 and clipped at 0 begins
        // with its column 5.
        const uint8_t* src = text->coverage.data() +
                             static_cast<size_t>(row - y) * static_cast<size_t>(text->width) +
                             (area.x - x);
        auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                                row * target->pitch) +
                    area.x;
        for (int32_t i = 0; i < area.w; ++i) {
            uint32_t a = src[i];
            if (a == 0) {
                continue;
            }
            if (a == 255) {
                dst[i] = solid;
                continue;
            }
            uint32_t d = dst[i];
            uint32_t na = 255 - a;
            // A weighted mean, where adding 127 rounds to the nearest value instead of down. Black
            // at coverage 128 over white gives (255 * 127 + 127) / 255 = 127.
            uint32_t r = (((d >> 16) & 0xFF) * na + fr * a + 127) / 255;
            uint32_t g = (((d >> 8) & 0xFF) * na + fg * a + 127) / 255;
            uint32_t b = ((d & 0xFF) * na + fb * a + 127) / 255;
            dst[i] = r << 16 | g << 8 | b;
        }
    }
}

// Draws one line, centred vertically in the area and clipped to it. A label wider than a centred
// area gets a negative offset and is cut at both ends. The converted text is copied at once,
// because the underline's own conversions reuse the buffer behind toUtf8.
void SdlPlatform::drawLabel(SDL_Surface* target, const std::string& label, SDL_Rect area,
                            SDL_Color colour, const SDL_Rect* clip, bool centred, bool embossed) {
    PrefixedText p = stripPrefix(label);
    std::string shown = toUtf8(p.shown.c_str(), static_cast<int32_t>(p.shown.size()));
    if (shown.empty()) {
        return;
    }
    int w = 0;
    int h = 0;
    TTF_SizeUTF8(uiFont_, shown.c_str(), &w, &h);
    int32_t height = TTF_FontHeight(uiFont_);
    int32_t x = centred ? area.x + (area.w - w) / 2 : area.x;
    int32_t y = area.y + (area.h - height) / 2;
    SDL_Rect box = clip != nullptr ? intersect(*clip, area) : area;
    auto drawOnce = [&](int32_t dx, int32_t dy, SDL_Color c) {
        drawTextRun(target, uiFont_, shown.c_str(), x + dx, y + dy, c, nullptr, &box);
        // The clip set inside drawTextRun ended with that call, so the underline needs its own.
        ClipScope scope(target, &box);
        if (p.underline >= 0) {
            // The offset counts bytes of the unconverted text, and conversion can lengthen what
            // stands before it. That part is therefore converted and measured by itself to find
            // where the underline starts.
            std::string before = toUtf8(p.shown.c_str(), p.underline);
            int bw = 0;
            int bh = 0;
            TTF_SizeUTF8(uiFont_, before.c_str(), &bw, &bh);
            const auto* s = reinterpret_cast<const unsigned char*>(p.shown.c_str());
            int32_t n = utf8SequenceLength(s + p.underline,
                                           static_cast<int32_t>(p.shown.size()) - p.underline);
            // Takes the whole UTF-8 sequence of the letter, or a single byte where it is not
            // UTF-8.
            std::string letter = toUtf8(p.shown.c_str() + p.underline, n > 0 ? n : 1);
            int lw = 0;
            int lh = 0;
            TTF_SizeUTF8(uiFont_, letter.c_str(), &lw, &lh);
            fill(target,
                 SDL_Rect{x + dx + bw, y + dy + TTF_FontAscent(uiFont_) + 1, std::max(lw, 1), 1},
                 c);
        }
    };
    // The white copy lies one pixel down and to the right and must come first, so that the grey
    // one covers it. The colour passed in is not used here.
    if (embossed) {
        drawOnce(1, 1, kWhite);
        drawOnce(0, 0, kShadow);
    } else {
        drawOnce(0, 0, colour);
    }
}

// Measures with the font tables and not with SDL_ttf. An unknown or deleted handle falls back to
// the regular face at the interface's size. The text is measured as given, with no '&' removed
// here.
Size SdlPlatform::measureText(Handle font, const char* text, int32_t length) {
    int32_t pixels = kUiFontSize;
    bool bold = false;
    if (font > 0 && font <= static_cast<Handle>(fonts_.size()) &&
        fonts_[static_cast<size_t>(font - 1)].alive) {
        pixels = fonts_[static_cast<size_t>(font - 1)].pixels;
        bold = fonts_[static_cast<size_t>(font - 1)].bold;
    }
    const FontMetrics& metrics = bold ? boldMetrics_ : regularMetrics_;
    return Size{metrics.width(text, length, pixels), metrics.height(pixels)};
}

// Finds where a drawing call may paint. The clip is written only when a surface is returned, so
// callers test for null before they read it. During painting the page is limited to paintClip_,
// otherwise the whole client area is open.
SDL_Surface* SdlPlatform::drawTarget(Surface surface, SDL_Rect* clip) {
    if (surface == kMainSurface) {
        if (page_ == nullptr) {
            return nullptr;
        }
        *clip = painting_ ? paintClip_ : SDL_Rect{0, 0, clientWidth_, clientHeight_};
        return page_;
    }
    if (surface != drawingItem_) {
        return nullptr; // an owner-drawn button is drawn only when it is asked for
    }
    Control* c = live(surface);
    if (c == nullptr || c->surface == nullptr) {
        return nullptr;
    }
    *clip = SDL_Rect{0, 0, c->surface->w, c->surface->h};
    return c->surface;
}

void SdlPlatform::drawText(Surface surface, Handle font, const char* text, int32_t length,
                           Rect area, uint32_t flags) {
    SDL_Rect clip;
    SDL_Surface* target = drawTarget(surface, &clip);
    if (target == nullptr || text == nullptr) {
        return;
    }
    TTF_Font* f = uiFont_;
    if (font > 0 && font <= static_cast<Handle>(fonts_.size()) &&
        fonts_[static_cast<size_t>(font - 1)].alive) {
        f = fonts_[static_cast<size_t>(font - 1)].font;
    }
    if (f == nullptr) {
        return;
    }
    if (length < 0) {
        length = static_cast<int32_t>(std::strlen(text));
    }
    SDL_Rect box = toSdl(area);
    clip = intersect(clip, box); // text is clipped to its rectangle
    if (isEmpty(clip) || length == 0) {
        return;
    }
    if (surface == kMainSurface) {
        // Only the part that can change is reported, after clipping to the text's rectangle.
        damageClient(clip);
    }
    // The background behind text: the window's white, or the button face on a button.
    SDL_Color background = surface == kMainSurface ? kWhite : kFace;

    std::string raw(text, static_cast<size_t>(length));
    // Cuts at the first zero byte even when the length goes further: "ab", a zero and "cd" with
    // length 5 leave "ab".
    raw.erase(std::find(raw.begin(), raw.end(), '\0'), raw.end());
    PrefixedText p;
    if ((flags & kTextNoPrefix) != 0) {
        p.shown = raw;
    } else {
        p = stripPrefix(raw);
    }
    std::vector<std::string> lines;
    if ((flags & kTextSingleLine) != 0) {
        std::string one;
        for (char ch : p.shown) {
            if (ch != '\n' && ch != '\r') {
                one += ch;
            }
        }
        // On a single line the breaks are dropped and not replaced by spaces, so the words around
        // one join up.
        lines.push_back(one);
    } else {
        std::string line;
        for (char ch : p.shown) {
            if (ch == '\n') {
                lines.push_back(line);
                line.clear();
            } else if (ch != '\r') {
                line += ch;
            }
        }
        // What follows the last break is a line too, even when empty. Empty lines in between are
        // kept as well and take up height: "a", two breaks and "b" make three lines.
        lines.push_back(line);
    }
    int32_t lineHeight = TTF_FontHeight(f);
    int32_t y = box.y;
    // Vertical centring applies to single-line text alone; several lines start at the top.
    if ((flags & kTextSingleLine) != 0 && (flags & kTextVCentre) != 0) {
        y = box.y + (box.h - lineHeight) / 2;
    }
    int32_t underlineAt = p.underline;
    for (const std::string& line : lines) {
        std::string shown = toUtf8(line.c_str(), static_cast<int32_t>(line.size()));
        int w = 0;
        int h = 0;
        if (!shown.empty()) {
            TTF_SizeUTF8(f, shown.c_str(), &w, &h);
        }
        int32_t x = box.x;
        // Centring wins when both alignment flags are set.
        if ((flags & kTextCentre) != 0) {
            x = box.x + (box.w - w) / 2;
        } else if ((flags & kTextRight) != 0) {
            x = box.x + box.w - w;
        }
        // The background covers just the cell of this line's text, so an empty line paints nothing
        // and leaves what was there.
        drawTextRun(target, f, shown.c_str(), x, y, kBlack, &background, &clip);
        if (underlineAt >= 0 && underlineAt < static_cast<int32_t>(line.size())) {
            std::string before = toUtf8(line.c_str(), underlineAt);
            int bw = 0;
            int bh = 0;
            TTF_SizeUTF8(f, before.c_str(), &bw, &bh);
            std::string letter = toUtf8(line.c_str() + underlineAt, 1);
            int lw = 0;
            int lh = 0;
            TTF_SizeUTF8(f, letter.c_str(), &lw, &lh);
            ClipScope scope(target, &clip);
            fill(target, SDL_Rect{x + bw, y + TTF_FontAscent(f) + 1, std::max(lw, 1), 1}, kBlack);
        }
        underlineAt -= static_cast<int32_t>(line.size()) + 1;
        y += lineHeight;
    }
}

// Inverting the same area twice restores it, provided nothing was drawn there in between. The
// pixels are changed in place as 32-bit values, and the mask leaves their top byte alone.
void SdlPlatform::invertRect(Surface surface, Rect area) {
    SDL_Rect clip;
    SDL_Surface* target = drawTarget(surface, &clip);
    if (target == nullptr) {
        return;
    }
    SDL_Rect r = intersect(clip, toSdl(area));
    if (isEmpty(r)) {
        return;
    }
    auto* base = static_cast<uint8_t*>(target->pixels);
    for (int32_t y = r.y; y < r.y + r.h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + y * target->pitch) + r.x;
        for (int32_t x = 0; x < r.w; ++x) {
            row[x] ^= 0x00FFFFFFu;
        }
    }
    // The page reports the exact rectangle, while a change on a control's own surface sets the
    // general flag.
    if (surface != kMainSurface) {
        dirty_ = true;
    } else {
        damageClient(r);
    }
}

} // namespace qm
