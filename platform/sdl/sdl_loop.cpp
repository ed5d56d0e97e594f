// The SDL backend's event loop: posted events, the loop and its pump, the events handed
// on, and the timers.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"

namespace qm {

using namespace sdl;

namespace {

// The longest wait in milliseconds: nextTimeout() never returns more, so the loop goes round about
// once a second even with no event, caret or scroll repeat due.
constexpr uint32_t kNoTimeout = 1000;

// SDL calls this on its timer thread, so it touches only the atomic event type and SDL's own
// queue; the work itself is done when handleEvent() takes the event out on the loop's side.
uint32_t timerCallback(uint32_t interval, void* param) {
    // param carries the timer's identifier and generation, never a pointer to memory that
    // could be gone by the time the callback runs.
    auto bits = reinterpret_cast<uintptr_t>(param);
    auto id = static_cast<int32_t>(bits & 0xFFFF);
    auto generation = static_cast<uint32_t>(bits >> 16);
    uint32_t type = gUserEvent.load();
    // One pending event per timer at most, as a window system merges its timer messages.
    SDL_Event queued[32];
    int n = SDL_PeepEvents(queued, 32, SDL_PEEKEVENT, type, type);
    for (int i = 0; i < n; ++i) {
        // The generation must match too: an event left over from an earlier timer of the same id
        // must not hold back the new timer's first one.
        if (queued[i].user.code == kEventTimer &&
            reinterpret_cast<uintptr_t>(queued[i].user.data1) == static_cast<uintptr_t>(id) &&
            reinterpret_cast<uintptr_t>(queued[i].user.data2) == generation) {
            // Returning the interval keeps the SDL timer repeating; 0 would end it.
            return interval;
        }
    }
    SDL_Event e{};
    e.type = type;
    e.user.code = kEventTimer;
    e.user.data1 = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
    e.user.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(generation));
    SDL_PushEvent(&e);
    return interval;
}

} // namespace

// ---- Posted events and the loop -----------------------------------------------------------

void SdlPlatform::pushUserEvent(int32_t code, int32_t value) {
    // The value travels inside the pointer field itself, so there is nothing to free. Going
    // through intptr_t keeps the sign: -1 comes out of handleEvent() as -1.
    SDL_Event e{};
    e.type = userEvent_;
    e.user.code = code;
    e.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(value));
    SDL_PushEvent(&e);
}

void SdlPlatform::postScroll(int32_t request) {
    pushUserEvent(kEventScroll, request);
}

void SdlPlatform::postClose() {
    pushUserEvent(kEventClose, 0);
}

// Sets the flag directly instead of queueing an event, so the loops stop after the event in hand
// and leave the rest of the queue unhandled.
void SdlPlatform::postQuit(int32_t exitCode) {
    quit_ = true;
    exitCode_ = exitCode;
}

int32_t SdlPlatform::run() {
    while (runOnce(nextTimeout())) {
    }
    return exitCode_;
}

void SdlPlatform::serviceFrame() {
    paintIfInvalid();
    if (dirty_) {
        present();
    }
    // Comes after present(), so that a picture that is due is not held up by the opening.
    if (inputMethodPending_) {
        openInputMethod();
    }
    startPendingSound();
    followSpeech();
}

// One round of the loop: what the last round changed is shown first, and only then may it wait,
// for waitMs at most. False means the loop is to end.
bool SdlPlatform::runOnce(uint32_t waitMs) {
    serviceFrame();
    if (quit_) {
        return false;
    }
    SDL_Event e;
    // Idle work never runs ahead of input: an event that has come is handled first; with
    // none the core is told the loop is idle, and one picture is decoded ahead before the
    // queue is looked at again.
    bool got = SDL_PollEvent(&e) != 0;
    if (!got && events_ != nullptr) {
        events_->onIdle();
    }
    if (!got) {
        // While pictures are left to decode the loop does not sleep: it decodes ahead, then
        // returns so that the next round polls for input again.
        if (decodeAheadPending()) {
            decodeAhead();
        } else {
            got = SDL_WaitEventTimeout(&e, static_cast<int>(waitMs)) != 0;
        }
    }
    if (got) {
        handleEvent(e);
        // Takes everything that is queued before the next serviceFrame(), so a burst of events
        // such as mouse moves costs one repaint, not one each.
        while (!quit_ && SDL_PollEvent(&e) != 0) {
            handleEvent(e);
        }
    }
    handleTimeouts();
    return !quit_;
}

bool SdlPlatform::pumpUntilIdle(uint32_t timeoutMs) {
    uint32_t start = SDL_GetTicks();
    while (pump()) {
        // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // gives 32. The test follows a pump, so even a timeout of 0 handles what is queued.
        if (SDL_GetTicks() - start >= timeoutMs) {
            return !decodeAheadPending();
        }
        // SDL_HasEvents() looks only at SDL's queue, so the system's waiting input has to be
        // gathered into it first.
        SDL_PumpEvents();
        if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE) {
            continue; // handled by the next pump, before any picture
        }
        if (events_ != nullptr) {
            events_->onIdle();
        }
        if (!decodeAhead()) {
            return true;
        }
    }
    return false;
}

// Never waits. Events come before the frame here, the reverse of runOnce(), so that what they
// changed is serviced before the caller gets control back.
bool SdlPlatform::pump() {
    SDL_Event e;
    while (!quit_ && SDL_PollEvent(&e) != 0) {
        handleEvent(e);
    }
    handleTimeouts();
    serviceFrame();
    return !quit_;
}

bool SdlPlatform::pumpUntilPresented(uint32_t timeoutMs) {
    uint32_t start = SDL_GetTicks();
    uint32_t count = presentCount_;
    while (!quit_) {
        pump();
        if (presentCount_ != count) {
            return true;
        }
        uint32_t elapsed = SDL_GetTicks() - start;
        if (elapsed >= timeoutMs) {
            return false;
        }
        SDL_Event e;
        // Waits in slices of at most 50 ms, so that pump() still serves the caret and scroll
        // repeats. With a timeout of 120 and 100 gone, it waits 20.
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min(timeoutMs - elapsed, 50u))) != 0) {
            handleEvent(e);
        }
    }
    return presentCount_ != count;
}

// The conditions here must match those in handleTimeouts(). A deadline that is past gives a wait
// of 0, and if handleTimeouts() did not move it on, the loop would spin.
uint32_t SdlPlatform::nextTimeout() const {
    uint32_t now = SDL_GetTicks();
    uint32_t wait = kNoTimeout;
    const Control* f = live(focus_);
    if (f != nullptr && f->kind == ControlKind::EditField && windowFocused_) {
        wait = caretToggle_ > now ? caretToggle_ - now : 0;
    }
    if (drag_.part != ScrollPart::None && drag_.part != ScrollPart::Thumb) {
        uint32_t w = drag_.nextRepeat > now ? drag_.nextRepeat - now : 0;
        wait = std::min(wait, w);
    }
    return std::min(wait, kNoTimeout);
}

void SdlPlatform::handleTimeouts() {
    uint32_t now = SDL_GetTicks();
    const Control* f = live(focus_);
    if (f != nullptr && f->kind == ControlKind::EditField && windowFocused_ &&
        now >= caretToggle_) {
        caretOn_ = !caretOn_;
        // Counted from now, not from the missed deadline, so a late round toggles once instead of
        // blinking quickly to catch up. It moves on for a hidden field too; only the redraw is
        // skipped.
        caretToggle_ = now + kCaretBlinkMs;
        if (f->visible) {
            dirty_ = true;
        }
    }
    if (drag_.part != ScrollPart::None && drag_.part != ScrollPart::Thumb &&
        now >= drag_.nextRepeat) {
        scrollRepeat();
    }
}

void SdlPlatform::handleEvent(const SDL_Event& e) {
    // The type is a value known only at run time, so it cannot be a case label in the switch
    // below.
    if (e.type == userEvent_) {
        auto value = static_cast<int32_t>(reinterpret_cast<intptr_t>(e.user.data1));
        switch (e.user.code) {
        case kEventScroll:
            if (window_ != nullptr && events_ != nullptr) {
                events_->onVScroll(value);
            }
            break;
        case kEventClose:
            closeWindow();
            break;
        case kEventTimer: {
            auto generation = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e.user.data2));
            for (const Timer& t : timers_) {
                // An event can still be queued after its timer was killed or set again; with no
                // entry of the same id and generation it is dropped.
                if (t.id == value && t.generation == generation) {
                    if (window_ != nullptr && events_ != nullptr) {
                        events_->onTimer(value);
                    }
                    // Leaves the loop at once: onTimer() may set or kill timers, which changes
                    // timers_ and would make the iteration invalid.
                    break;
                }
            }
            break;
        }
        case kEventRaise:
            raiseWindow();
            break;
        // kEventSpeech lands here on purpose: its arrival wakes the loop, and the next
        // serviceFrame() calls followSpeech().
        default:
            break;
        }
        return;
    }
    switch (e.type) {
    case SDL_QUIT:
        // The window's close box, the session ending, or SIGTERM: the window closes as
        // it does from the menu, and the state is saved when the loop ends.
        if (window_ != nullptr) {
            closeWindow();
        } else {
            quit_ = true;
        }
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closeWindow();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Sized by its border, maximised, or by a tiling window manager: the page is
            // laid out for the size it has now.
            if (window_ != nullptr &&
                (e.window.data1 != windowWidth_ || e.window.data2 != windowHeight_)) {
                resizeWindowImages(std::max(e.window.data1, 2 * kScrollBarWidth),
                                   std::max(e.window.data2, kMenuBarHeight + 2 * kScrollBarWidth));
                if (events_ != nullptr) {
                    events_->onSize(clientWidth_, clientHeight_);
                }
                update();
            }
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            // What the screen showed of the window may be gone: all of it is shown again.
            damage_.addAll();
            dirty_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            windowFocused_ = true;
            caretOn_ = true;
            // Restarts the blink with the caret showing for a full period.
            caretToggle_ = SDL_GetTicks() + kCaretBlinkMs;
            dirty_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            windowFocused_ = false;
            closeMenu();
            menu_.barArmed = false;
            altAlone_ = false;
            dirty_ = true;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            if (menu_.barHot) {
                menu_.barHot = false;
                dirty_ = true;
            }
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handleKey(e.key);
        break;
    case SDL_TEXTINPUT:
        handleText(e.text.text);
        break;
    case SDL_SYSWMEVENT: {
        // Empty for X events that carry no finished sequence; otherwise the text takes the same
        // path as SDL's own text input.
        std::string composed = inputMethod_.composed(e);
        if (!composed.empty()) {
            handleText(composed.c_str());
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
            handleMouseDown(e.button.x, e.button.y, e.button.clicks);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT) {
            handleMouseUp(e.button.x, e.button.y);
        }
        break;
    case SDL_MOUSEMOTION:
        handleMouseMove(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEWHEEL: {
        int32_t dy = e.wheel.y;
        // SDL reports a flipped wheel with its sign reversed, so -1 is turned back into 1 before
        // scrolling.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            dy = -dy;
        }
        handleWheel(dy);
        break;
    }
    default:
        break;
    }
}

// ---- Timers ---------------------------------------------------------------------------------

void SdlPlatform::setTimer(int32_t id, int32_t milliseconds) {
    // Setting an id again replaces its timer, so timers_ holds one entry per id at most.
    killTimer(id);
    if (window_ == nullptr) {
        return;
    }
    // The id takes the low 16 bits and the generation the 24 above: id 7 with generation 2 packs
    // to 0x20007, which timerCallback() splits again. Ids must therefore lie between 0 and 65535.
    uint32_t generation = ++timerGeneration_ & 0xFFFFFF;
    auto bits = static_cast<uintptr_t>(static_cast<uint32_t>(id) & 0xFFFF) |
                static_cast<uintptr_t>(generation) << 16;
    SDL_TimerID sdlId = SDL_AddTimer(static_cast<uint32_t>(std::max(milliseconds, 1)),
                                     timerCallback, reinterpret_cast<void*>(bits));
    // An id of 0 means SDL could not start the timer, so nothing is recorded. A callback that
    // fires before the entry is added does no harm, as it only queues an event.
    if (sdlId != 0) {
        timers_.push_back(Timer{id, sdlId, generation});
    }
}

void SdlPlatform::killTimer(int32_t id) {
    for (size_t i = 0; i < timers_.size();) {
        if (timers_[i].id == id) {
            SDL_RemoveTimer(timers_[i].sdlId);
            timers_.erase(timers_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            // Moves on only when nothing was erased, since erasing shifts the next entry into
            // place i.
            ++i;
        }
    }
}

} // namespace qm
