// The SDL backend's invalidation and painting: the areas to paint again, the paint that
// the core makes into the page image, and the window's scrolling.

#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"

namespace qm {

using namespace sdl;

namespace {

constexpr int32_t kMaxPaintDepth = 8; // a paint that keeps asking for paints stops here

} // namespace

// ---- Invalidation and painting ----------------------------------------------------------

void SdlPlatform::addInvalid(Rect area) {
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min(area.right, clientWidth_);
    area.bottom = std::min(area.bottom, clientHeight_);
    if (area.right <= area.left || area.bottom <= area.top) {
        return;
    }
    if (invalid_.right <= invalid_.left || invalid_.bottom <= invalid_.top) {
        invalid_ = area;
        return;
    }
    invalid_.left = std::min(invalid_.left, area.left);
    invalid_.top = std::min(invalid_.top, area.top);
    invalid_.right = std::max(invalid_.right, area.right);
    invalid_.bottom = std::max(invalid_.bottom, area.bottom);
}

void SdlPlatform::invalidate() {
    if (window_ == nullptr) {
        return;
    }
    addInvalid(Rect{0, 0, clientWidth_, clientHeight_});
}

void SdlPlatform::update() {
    if (window_ == nullptr || !shown_ || events_ == nullptr || paintDepth_ >= kMaxPaintDepth) {
        return;
    }
    if (invalid_.right <= invalid_.left || invalid_.bottom <= invalid_.top) {
        return;
    }
    ++paintDepth_;
    events_->onPaint();
    --paintDepth_;
}

void SdlPlatform::paintIfInvalid() {
    if (window_ == nullptr || !shown_ || painting_) {
        return;
    }
    if (invalid_.right <= invalid_.left || invalid_.bottom <= invalid_.top) {
        return;
    }
    update();
    // A paint that did not validate the window is not asked again and again.
    invalid_ = Rect{0, 0, 0, 0};
}

void SdlPlatform::beginPaint() {
    if (page_ == nullptr) {
        return;
    }
    painting_ = true;
    SDL_Rect all{0, 0, clientWidth_, clientHeight_};
    paintClip_ = intersect(toSdl(invalid_), all);
    invalid_ = Rect{0, 0, 0, 0};
    if (paintClip_.x == 0 && paintClip_.y == 0 && paintClip_.w == all.w && paintClip_.h == all.h) {
        shownPictures_.clear(); // this paint draws the whole page: its pictures are those on show
    }
    // The invalid part is erased to the window's white background before it is painted.
    if (!isEmpty(paintClip_)) {
        SDL_FillRect(page_, &paintClip_, pixel(page_, kWhite));
        damageClient(paintClip_);
    }
}

void SdlPlatform::endPaint() {
    painting_ = false;
    dirty_ = true;
}

void SdlPlatform::scrollWindow(int32_t dy, Rect area) {
    if (page_ == nullptr || dy == 0) {
        return;
    }
    SDL_Rect a = intersect(toSdl(area), SDL_Rect{0, 0, clientWidth_, clientHeight_});
    if (!isEmpty(a)) {
        auto* base = static_cast<uint8_t*>(page_->pixels);
        int32_t pitch = page_->pitch;
        auto rowBytes = static_cast<size_t>(a.w) * 4;
        SDL_Rect uncovered;
        if (dy >= a.h || -dy >= a.h) {
            uncovered = a;
        } else if (dy < 0) {
            for (int32_t y = a.y; y < a.y + a.h + dy; ++y) {
                std::memmove(base + y * pitch + a.x * 4, base + (y - dy) * pitch + a.x * 4,
                             rowBytes);
            }
            uncovered = SDL_Rect{a.x, a.y + a.h + dy, a.w, -dy};
        } else {
            for (int32_t y = a.y + a.h - 1; y >= a.y + dy; --y) {
                std::memmove(base + y * pitch + a.x * 4, base + (y - dy) * pitch + a.x * 4,
                             rowBytes);
            }
            uncovered = SDL_Rect{a.x, a.y, a.w, dy};
        }
        // What was already invalid inside the area moved with the pixels.
        SDL_Rect oldInvalid = intersect(toSdl(invalid_), a);
        if (!isEmpty(oldInvalid)) {
            SDL_Rect moved =
                intersect(SDL_Rect{oldInvalid.x, oldInvalid.y + dy, oldInvalid.w, oldInvalid.h}, a);
            if (!isEmpty(moved)) {
                addInvalid(Rect{moved.x, moved.y, moved.x + moved.w, moved.y + moved.h});
            }
        }
        SDL_FillRect(page_, &uncovered, pixel(page_, kWhite));
        damageClient(a);
        addInvalid(
            Rect{uncovered.x, uncovered.y, uncovered.x + uncovered.w, uncovered.y + uncovered.h});
    }
    // The child controls inside the area move with the pixels.
    SDL_Rect whole = toSdl(area);
    for (Handle handle : order_) {
        Control* c = live(handle);
        if (c != nullptr && !isEmpty(intersect(toSdl(c->rect), whole))) {
            c->rect.top += dy;
            c->rect.bottom += dy;
        }
    }
    dirty_ = true;
}

} // namespace qm
