// The SDL backend's presenting: what changed in the window since it was last shown, the
// composing of those rectangles (the menu bar, the page with its controls, the scroll bar
// and the open menu over them) into the window's image, and their copy to the screen.
//
// The page image's changes are noted where it is drawn (a paint's erase, text, pictures,
// inversions, scrolls). Everything else the window shows is drawn from the backend's own
// state, which is compared, each frame, with the state of the frame before: a control
// whose look changed, the focus ring, the menu bar and its popup, the scroll bar.

#include <SDL_image.h>
#include <malloc.h>

#include <algorithm>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"

namespace qm {

using namespace sdl;

namespace {

uint64_t hashOf(const std::string& text) {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (char c : text) {
        h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    }
    return h ^ text.size();
}

bool sameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

} // namespace

bool SdlPlatform::ControlLook::operator==(const ControlLook& o) const {
    return handle == o.handle && rect.left == o.rect.left && rect.top == o.rect.top &&
           rect.right == o.rect.right && rect.bottom == o.rect.bottom && text == o.text &&
           image == o.image && imageResource == o.imageResource && caret == o.caret &&
           scrollX == o.scrollX && enabled == o.enabled && checked == o.checked &&
           pressed == o.pressed && needsDraw == o.needsDraw && focused == o.focused;
}

// ---- What changed ---------------------------------------------------------------------------

void SdlPlatform::damageClient(SDL_Rect r) {
    SDL_Rect inside = intersect(r, SDL_Rect{0, 0, clientWidth_, clientHeight_});
    if (!isEmpty(inside)) {
        damage_.add(SDL_Rect{inside.x, inside.y + kMenuBarHeight, inside.w, inside.h});
    }
}

void SdlPlatform::damageControl(const Control& c) {
    damageClient(toSdl(c.rect));
}

SDL_Rect SdlPlatform::focusRingBounds() const {
    const Control* c = live(focus_);
    if (!ringShown_ || c == nullptr || !c->visible || !c->enabled) {
        return SDL_Rect{0, 0, 0, 0};
    }
    SDL_Rect r = toSdl(c->rect);
    // As drawFocusRing draws it: inside an icon button, two pixels around anything else.
    return c->kind == ControlKind::IconButton ? r : SDL_Rect{r.x - 2, r.y - 2, r.w + 4, r.h + 4};
}

void SdlPlatform::lookNow(WindowLook* look) {
    look->controls.clear();
    for (Handle handle : order_) {
        const Control* c = live(handle);
        if (c == nullptr || !c->visible) {
            continue;
        }
        ControlLook l;
        l.handle = handle;
        l.rect = c->rect;
        l.text = hashOf(c->text);
        l.image = c->image;
        if (c->image > 0 && c->image <= static_cast<Handle>(bitmaps_.size()) &&
            bitmaps_[static_cast<size_t>(c->image - 1)].alive) {
            l.imageResource = bitmaps_[static_cast<size_t>(c->image - 1)].resourceId;
        }
        l.caret = c->caret;
        l.scrollX = c->scrollX;
        l.enabled = c->enabled;
        l.checked = c->checked;
        l.pressed = c->pressed;
        // (Only the owner-drawn buttons are drawn by the core, on a surface of their own.)
        l.needsDraw = (c->kind == ControlKind::OwnerDrawButton ||
                       c->kind == ControlKind::BorderedOwnerDrawButton) &&
                      (c->needsDraw || c->surface == nullptr);
        l.focused = focus_ == handle;
        l.caretShown = l.focused && caretOn_ && windowFocused_ &&
                       c->kind == ControlKind::EditField && c->enabled;
        if (l.caretShown) {
            l.caretAt = caretRect(*c);
        }
        look->controls.push_back(l);
    }
    look->ring = focusRingBounds();
    look->editFont = editFont_;
    look->imageScale = imageScale_;
    look->menuOpen = menu_.open;
    look->barArmed = menu_.barArmed;
    look->barHot = menu_.barHot;
    look->menuSelected = menu_.open ? menu_.selected : -1;
    look->canScroll = scroll_.canScroll();
    look->dragPart = drag_.part;
    look->dragOver = drag_.over;
    look->thumb = scrollThumb(&look->thumbTop, &look->thumbLength);
    look->banner = hashOf(banner_);
}

void SdlPlatform::noteChanges() {
    WindowLook& now = lookNow_;
    const WindowLook& was = lookShown_;
    lookNow(&now);
    if (!lookValid_) {
        damage_.addAll();
    } else if (!damage_.all()) {
        // The controls: one whose look changed is drawn again where it was and where it
        // is; one that came or went, where it is or was.
        bool everyControl = now.editFont != was.editFont || now.imageScale != was.imageScale;
        matched_.assign(was.controls.size(), 0);
        for (size_t i = 0; i < now.controls.size(); ++i) {
            const ControlLook& c = now.controls[i];
            size_t j = i < was.controls.size() && was.controls[i].handle == c.handle
                           ? i
                           : was.controls.size();
            for (size_t k = 0; j == was.controls.size() && k < was.controls.size(); ++k) {
                if (was.controls[k].handle == c.handle) {
                    j = k;
                }
            }
            if (j < was.controls.size()) {
                matched_[j] = 1;
                const ControlLook& before = was.controls[j];
                if (!everyControl && before == c) {
                    // The caret that blinks, and nothing else: its own line of pixels.
                    if (before.caretShown != c.caretShown || !sameRect(before.caretAt, c.caretAt)) {
                        SDL_Rect field = toSdl(c.rect);
                        damageClient(intersect(before.caretAt, field));
                        damageClient(intersect(c.caretAt, field));
                    }
                    continue;
                }
                damageClient(toSdl(was.controls[j].rect));
            }
            damageClient(toSdl(c.rect));
        }
        for (size_t j = 0; j < was.controls.size(); ++j) {
            if (matched_[j] == 0) {
                damageClient(toSdl(was.controls[j].rect));
            }
        }
        if (!sameRect(now.ring, was.ring)) {
            damageClient(now.ring);
            damageClient(was.ring);
        }
        if (now.menuOpen != was.menuOpen || now.barArmed != was.barArmed ||
            now.barHot != was.barHot) {
            damage_.add(SDL_Rect{0, 0, windowWidth_, kMenuBarHeight});
        }
        if ((now.menuOpen || was.menuOpen) &&
            (now.menuOpen != was.menuOpen || now.menuSelected != was.menuSelected)) {
            damage_.add(menuPopupRect());
        }
        if (now.canScroll != was.canScroll || now.dragPart != was.dragPart ||
            now.dragOver != was.dragOver || now.thumb != was.thumb ||
            now.thumbTop != was.thumbTop || now.thumbLength != was.thumbLength) {
            damage_.add(scrollBarRect());
        }
        if (now.banner != was.banner) {
            damageClient(SDL_Rect{0, 0, clientWidth_, clientHeight_});
        }
    }
    std::swap(lookShown_, lookNow_);
    lookValid_ = true;
    // What is composed now draws the owner-drawn buttons that asked for it.
    for (ControlLook& c : lookShown_.controls) {
        c.needsDraw = false;
    }
}

// ---- Composing ------------------------------------------------------------------------------

SDL_Surface* SdlPlatform::composedClient() {
    if (client_ == nullptr || page_ == nullptr) {
        return nullptr;
    }
    SDL_BlitSurface(page_, nullptr, client_, nullptr);
    // Oldest first, so that the newest lies on top. Drawing an owner-drawn button asks the
    // core, which could change the controls: the list is walked by index.
    for (size_t i = 0; i < order_.size(); ++i) {
        Handle handle = order_[i];
        Control* c = live(handle);
        if (c != nullptr && c->visible) {
            drawControl(client_, handle, *c, 0, 0);
        }
    }
    drawFocusRing(client_);
    drawBanner(client_);
    return client_;
}

bool SdlPlatform::clientIsView() const {
    return client_ != nullptr && frame_ != nullptr &&
           client_->pixels ==
               static_cast<uint8_t*>(frame_->pixels) + kMenuBarHeight * frame_->pitch;
}

void SdlPlatform::composeWindow() {
    drawMenuBar(frame_);
    SDL_Surface* client = composedClient();
    if (client != nullptr && !clientIsView()) {
        // A client area that is not a view of the window's image (a window too small to
        // hold it) is copied in.
        SDL_Rect at{0, kMenuBarHeight, clientWidth_, clientHeight_};
        SDL_BlitSurface(client, nullptr, frame_, &at);
    }
    drawScrollBar(frame_);
    if (menu_.open) {
        drawMenuPopup(frame_);
    }
}

void SdlPlatform::composeRect(SDL_Rect r) {
    // Every layer as composeWindow draws it, each clipped to r: the drawing reads no pixel
    // outside the one it writes, so that r comes out as the whole window's compose has it.
    SDL_SetClipRect(frame_, &r);
    if (r.y < kMenuBarHeight) {
        drawMenuBar(frame_);
    }
    SDL_Rect inClient = intersect(r, SDL_Rect{0, kMenuBarHeight, clientWidth_, clientHeight_});
    if (!isEmpty(inClient) && client_ != nullptr && page_ != nullptr) {
        SDL_Rect part{inClient.x, inClient.y - kMenuBarHeight, inClient.w, inClient.h};
        SDL_SetClipRect(client_, &part);
        SDL_Rect at = part;
        SDL_BlitSurface(page_, &part, client_, &at);
        for (size_t i = 0; i < order_.size(); ++i) {
            Handle handle = order_[i];
            Control* c = live(handle);
            if (c != nullptr && c->visible && !isEmpty(intersect(toSdl(c->rect), part))) {
                drawControl(client_, handle, *c, 0, 0);
            }
        }
        drawFocusRing(client_);
        drawBanner(client_);
        SDL_SetClipRect(client_, nullptr);
        if (!clientIsView()) {
            SDL_Rect to = inClient;
            SDL_BlitSurface(client_, &part, frame_, &to);
        }
        frameBytes_ += static_cast<size_t>(part.w) * static_cast<size_t>(part.h) * 4;
    }
    if (r.x + r.w > windowWidth_ - kScrollBarWidth) {
        drawScrollBar(frame_);
    }
    if (menu_.open && !isEmpty(intersect(r, menuPopupRect()))) {
        drawMenuPopup(frame_);
    }
    SDL_SetClipRect(frame_, nullptr);
}

SDL_Surface* SdlPlatform::composedWindow() {
    if (frame_ == nullptr) {
        return nullptr;
    }
    composeWindow();
    return frame_;
}

// ---- The banner -----------------------------------------------------------------------------

void SdlPlatform::setBanner(const std::string& text) {
    if (text == banner_) {
        return;
    }
    banner_ = text;
    dirty_ = true;
    present();
}

void SdlPlatform::drawBanner(SDL_Surface* target) {
    if (banner_.empty() || uiFont_ == nullptr) {
        return;
    }
    const int32_t margin = 4;
    const int32_t width = clientWidth_ - 4 * margin;
    // The text's lines, each broken at blanks to fit the width.
    std::vector<std::string> lines;
    for (size_t at = 0; at < banner_.size() && lines.size() < kMaxBannerLines;) {
        size_t end = banner_.find('\n', at);
        end = end == std::string::npos ? banner_.size() : end;
        std::string rest = banner_.substr(at, end - at);
        at = end + 1;
        while (!rest.empty() && lines.size() < kMaxBannerLines) {
            size_t cut = rest.size();
            int w = 0;
            while (TTF_SizeUTF8(uiFont_, rest.substr(0, cut).c_str(), &w, nullptr) == 0 &&
                   w > width) {
                size_t blank = rest.rfind(' ', cut - 1);
                if (blank == std::string::npos || blank == 0) {
                    break; // one word wider than the band: it is clipped
                }
                cut = blank;
            }
            lines.push_back(rest.substr(0, cut));
            rest = cut < rest.size() ? rest.substr(cut + 1) : std::string();
        }
    }
    const int32_t lineHeight = TTF_FontLineSkip(uiFont_);
    SDL_Rect band{0, 0, clientWidth_, margin * 2 + lineHeight * static_cast<int32_t>(lines.size())};
    const SDL_Color red{150, 24, 24, 255};
    fill(target, band, red);
    for (size_t i = 0; i < lines.size(); ++i) {
        drawTextRun(target, uiFont_, lines[i].c_str(), margin * 2,
                    margin + lineHeight * static_cast<int32_t>(i), kWhite, nullptr, &band);
    }
}

// ---- Presenting -----------------------------------------------------------------------------

void SdlPlatform::present() {
    if (window_ == nullptr || frame_ == nullptr) {
        return;
    }
    SDL_Surface* screen = SDL_GetWindowSurface(window_);
    if (screen != shownScreen_ ||
        (screen != nullptr && (screen->w != windowWidth_ || screen->h != windowHeight_))) {
        damage_.addAll(); // a new image of the window's on the screen: nothing of it is shown
        shownScreen_ = screen;
    }
    noteChanges();
    // What the compose itself changes (an owner-drawn button's drawing may draw on the
    // page) is left for the next frame.
    DamageList now = damage_;
    damage_.clear();
    composingDamage_ = true;
    frameBytes_ = 0;
    if (now.all()) {
        composeWindow();
        frameBytes_ = static_cast<size_t>(clientWidth_) * static_cast<size_t>(clientHeight_) * 4;
    } else {
        for (int32_t i = 0; i < now.count(); ++i) {
            composeRect(now.rects()[i]);
        }
    }
    composingDamage_ = false;
    if (screen != nullptr) {
        if (now.all()) {
            SDL_BlitSurface(frame_, nullptr, screen, nullptr);
            SDL_UpdateWindowSurface(window_);
        } else if (now.count() > 0) {
            for (int32_t i = 0; i < now.count(); ++i) {
                SDL_Rect from = now.rects()[i];
                SDL_Rect to = from;
                SDL_BlitSurface(frame_, &from, screen, &to);
            }
            SDL_UpdateWindowSurfaceRects(window_, now.rects(), now.count());
        }
        frameBytes_ += static_cast<size_t>(now.area()) * 4;
    }
    dirty_ = !damage_.empty();
    ++presentCount_;
    // The pages' caches free and make blocks of many sizes: the whole pages of free room
    // they leave inside the heap go back to the system after every frame, so that a long
    // session keeps the memory it had after its first pages.
    malloc_trim(0);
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
