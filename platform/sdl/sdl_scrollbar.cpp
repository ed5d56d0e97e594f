// The SDL backend's vertical scroll bar: its parts, pressing and repeating, dragging the
// thumb, and drawing it.

#include <algorithm>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"

namespace qm {

using namespace sdl;

namespace {

// A held arrow or page area sends one request at once, waits this long, then repeats every 50 ms,
// which is at most about 20 requests a second.
constexpr uint32_t kRepeatDelayMs = 400;
constexpr uint32_t kRepeatIntervalMs = 50;
// Also the shortest track that gets a thumb at all; scrollThumb reports failure below it.
constexpr int32_t kMinThumb = 8;

} // namespace

// ---- Scroll bar -----------------------------------------------------------------------------

void SdlPlatform::setScrollInfo(const ScrollInfo& info, uint32_t mask, bool redraw) {
    (void)redraw; // the bar is drawn afresh whenever the window is presented
    scroll_.set(info, mask);
    dirty_ = true;
}

// Window coordinates: the strip along the right edge, starting under the menu bar. It is worked
// out on each call, so hit testing, dragging and drawing all follow the current window size.
SDL_Rect SdlPlatform::scrollBarRect() const {
    return SDL_Rect{windowWidth_ - kScrollBarWidth, kMenuBarHeight, kScrollBarWidth, clientHeight_};
}

// Gives the thumb's top in window coordinates and its length. On false the outputs are left
// untouched, so callers must test the result before relying on them.
bool SdlPlatform::scrollThumb(int32_t* top, int32_t* length) const {
    SDL_Rect bar = scrollBarRect();
    int32_t trackTop = bar.y + kScrollBarWidth;
    int32_t trackLength = bar.h - 2 * kScrollBarWidth;
    // The length test also keeps the bounds of the later clamp in order, since std::clamp needs
    // its low bound to be no greater than its high one.
    if (!scroll_.canScroll() || trackLength < kMinThumb) {
        return false;
    }
    ScrollInfo info = scroll_.get();
    // Both ends count, hence the + 1, and 64 bits keep a very wide range from overflowing. For 0
    // to 99 with a page of 10 on a 200 pixel track, the range is 100 and the thumb 20 pixels.
    int64_t range = static_cast<int64_t>(info.maximum) - info.minimum + 1;
    int32_t thumb =
        info.page > 0 ? static_cast<int32_t>(static_cast<int64_t>(info.page) * trackLength / range)
                      : kScrollBarWidth;
    thumb = std::clamp(thumb, kMinThumb, trackLength);
    int32_t span = scroll_.maximumPosition() - info.minimum;
    int32_t position = drag_.part == ScrollPart::Thumb ? info.trackPosition : info.position;
    // Scales the position onto the pixels the thumb can travel. With a span of 90, a 200 pixel
    // track and a 20 pixel thumb, position 45 gives 45 * 180 / 90 = 90. A zero span puts the thumb
    // at the top.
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

// The arrows are tested before the thumb, so on a track too short for a thumb they still respond
// while the space between them gives None.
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
        // Tracking starts from the current position, because scrollDragTo only reports positions
        // that differ from the tracked one.
        scroll_.setTrackPosition(scroll_.get().position);
        return;
    }
    drag_.nextRepeat = SDL_GetTicks() + kRepeatDelayMs;
    int32_t request = part == ScrollPart::UpArrow     ? kScrollLineUp
                      : part == ScrollPart::DownArrow ? kScrollLineDown
                      : part == ScrollPart::PageUp    ? kScrollPageUp
                                                      : kScrollPageDown;
    // This only sends a request. The position does not change here, so the bar moves once new
    // scroll info is set.
    if (events_ != nullptr) {
        events_->onVScroll(request);
    }
}

// Does not check whether a repeat is due; that is up to the caller. The next time is set before
// the early return, so the timer keeps its pace while the mouse is off the held part.
void SdlPlatform::scrollRepeat() {
    drag_.nextRepeat = SDL_GetTicks() + kRepeatIntervalMs;
    if (!drag_.over || events_ == nullptr) {
        return;
    }
    // Stands for no request, which relies on the real request codes not being negative.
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
        // The pressed part stays fixed, so a thumb that passes the mouse does not turn the paging
        // round. For a thumb covering 100 to 119, page down stops with the mouse at 119 but goes
        // on at 120.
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

// Turns a mouse height into a scroll position, the reverse of the scaling in scrollThumb. It
// expects scrollPress to have begun a thumb drag.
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
    // Adding half of room rounds to the nearest position. With room 180 and span 90, offset 91
    // gives (8190 + 90) / 180 = 46, where plain division would give 45. With no room the result is
    // the minimum.
    int32_t position =
        info.minimum +
        (room > 0 ? static_cast<int32_t>((static_cast<int64_t>(offset) * span + room / 2) / room)
                  : 0);
    // Set before the early return, since the thumb can move by a pixel without reaching a new
    // position and must still be redrawn.
    dirty_ = true;
    if (position == info.trackPosition) {
        return;
    }
    // Stored before the event goes out, so a handler that reads the scroll info finds the new
    // tracked position.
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
    // While a page area is held with the mouse over it, the track between the thumb and that end's
    // arrow is darkened. The area is measured afresh on each draw, so it shrinks as the thumb
    // approaches.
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
        // A held arrow shifts one pixel right and down along with its pressed button.
        int32_t cy = box.y + box.h / 2 + (held ? 1 : 0);
        for (int32_t row = 0; row < 4; ++row) {
            // Both directions cover the rows from cy - 2 to cy + 1, with widths 1, 3, 5 and 7; the
            // down arrow fills them from the bottom up.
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
    // Without a thumb, the bar still shows its arrows and a plain track.
    if (enabled && scrollThumb(&top, &length)) {
        raisedButton(target, SDL_Rect{bar.x, top, bar.w, length});
    }
}

} // namespace qm
