// The SDL backend: set-up, the main window, the event loop, invalidation and painting,
// timers, posted events, message boxes and the system's facts.

#include "platform/sdl/sdl_platform.h"

#include <SDL_image.h>
#include <malloc.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_internal.h"
#include "resources/resources.h"

namespace qm {

using namespace sdl;

namespace {

constexpr int32_t kMaxPaintDepth = 8; // a paint that keeps asking for paints stops here
constexpr uint32_t kNoTimeout = 1000;

// The user event type, for the timer thread (registered once per process).
std::atomic<uint32_t> gUserEvent{0};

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
        if (queued[i].user.code == kEventTimer &&
            reinterpret_cast<uintptr_t>(queued[i].user.data1) == static_cast<uintptr_t>(id) &&
            reinterpret_cast<uintptr_t>(queued[i].user.data2) == generation) {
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

// The Compose table the user names, or null: XCOMPOSEFILE, or ~/.XCompose if it exists.
const char* userComposeTable() {
    if (const char* named = std::getenv("XCOMPOSEFILE")) {
        return named;
    }
    static std::string own;
    if (const char* home = std::getenv("HOME")) {
        own = std::string(home) + "/.XCompose";
        if (access(own.c_str(), F_OK) == 0) {
            return own.c_str();
        }
    }
    return nullptr;
}

} // namespace

// ---- Set-up ---------------------------------------------------------------------------------

SdlPlatform::SdlPlatform(const SdlOptions& options) : options_(options) {
    // Decoded pictures and the window's images are large blocks: they are taken from the
    // system and given back to it whole, rather than kept in the heap once freed (which
    // a threshold that grows with the blocks freed would do).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    if (options_.videoDriver != nullptr) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, options_.videoDriver);
    }
    if (options_.audioDriver != nullptr) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, options_.audioDriver);
    }
    if (options_.renderDriver != nullptr) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, options_.renderDriver);
    }
    SDL_SetHint(SDL_HINT_APP_NAME, "Quillmoor");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window is drawn in software and shown through the window system's own image
    // (shared memory on X11): no graphics library is loaded for a book's pages.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    watchDisplay();
    bool noComposeTable = !options_.composeTable && userComposeTable() == nullptr;
    if (noComposeTable) {
        setenv("XCOMPOSEFILE", "/dev/null", 1); // read by the input method SDL opens
    }
    int started = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
    if (noComposeTable) {
        unsetenv("XCOMPOSEFILE");
        composeDeferred_ = true;
    }
    if (started != 0) {
        error_ = std::string("cannot start SDL: ") + SDL_GetError();
        return;
    }
    sdlStarted_ = true;
    watchSessionEnd();
    // Without a display SDL falls back on a driver that shows nothing: a reader nobody can
    // see would hold the saved-state file for ever. Only a caller that asks for such a
    // driver gets one.
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((asked == nullptr || asked[0] == '\0') && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        error_ = "cannot open the display (is DISPLAY set?)";
        return;
    }
    if (TTF_Init() != 0) {
        error_ = std::string("cannot start SDL_ttf: ") + TTF_GetError();
        return;
    }
    ttfStarted_ = true;
    if (gUserEvent.load() == 0) {
        gUserEvent.store(SDL_RegisterEvents(1));
    }
    userEvent_ = gUserEvent.load();
    if (userEvent_ == static_cast<uint32_t>(-1)) {
        error_ = "no SDL user event is left";
        return;
    }
    if (!openFonts()) {
        return;
    }
    ready_ = true;
}

SdlPlatform::~SdlPlatform() {
    if (eventFilterSet_) {
        SDL_SetEventFilter(nullptr, nullptr);
    }
    inputMethod_.close();
    unwatchSessionEnd();
    stopListening();
    for (const Timer& t : timers_) {
        SDL_RemoveTimer(t.sdlId);
    }
    timers_.clear();
    if (stateFd_ >= 0) {
        closeStateFile();
    }
    if (audioDevice_ != 0) {
        SDL_CloseAudioDevice(audioDevice_);
    }
    while (!order_.empty()) {
        destroyControl(order_.back());
    }
    textOrder_.clear();
    textCache_.clear();
    for (auto& entry : decoded_) {
        SDL_FreeSurface(entry.second.surface);
    }
    decoded_.clear();
    decodedOrder_.clear();
    for (auto& entry : scaled_) {
        SDL_FreeSurface(entry.second.surface);
    }
    scaled_.clear();
    scaledOrder_.clear();
    for (auto& entry : fontBySize_) {
        TTF_CloseFont(entry.second);
    }
    fontBySize_.clear();
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    for (SDL_Surface* s : {client_, page_, frame_}) { // the view before what it shows
        if (s != nullptr) {
            SDL_FreeSurface(s);
        }
    }
    if (arrowCursor_ != nullptr) {
        SDL_FreeCursor(arrowCursor_);
    }
    if (textCursor_ != nullptr) {
        SDL_FreeCursor(textCursor_);
    }
    if (ttfStarted_) {
        TTF_Quit();
    }
    // Only what this platform started is stopped: SDL counts its users.
    if (audioStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (sdlStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS);
    }
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();
    }
}

// ---- The main window ------------------------------------------------------------------------

int32_t SdlPlatform::screenHeight() {
    if (options_.screenHeight > 0) {
        return options_.screenHeight;
    }
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0) {
        return mode.h;
    }
    return 768;
}

bool SdlPlatform::createMainWindow(const char* title, Rect frame, const char* menuTitle,
                                   const MenuItem* menu, int32_t menuCount) {
    if (!ready_ || window_ != nullptr) {
        return false;
    }
    frameRect_ = frame;
    int32_t width = std::max(frame.right - frame.left, 2 * kScrollBarWidth);
    int32_t height = std::max(frame.bottom - frame.top, kMenuBarHeight + 2 * kScrollBarWidth);
    if (options_.clientWidth > 0 && options_.clientHeight > 0) {
        width = options_.clientWidth + kScrollBarWidth;
        height = options_.clientHeight + kMenuBarHeight;
        frameRect_ = Rect{frame.left, frame.top, frame.left + width, frame.top + height};
    }
    // The reader may maximise or size the window (the page is laid out for its size), down
    // to the smallest window the core allows.
    window_ = SDL_CreateWindow(toUtf8(title, -1), frame.left, frame.top, width, height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        error_ = std::string("cannot create the window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, kMinimumWindowSide, kMinimumWindowSide);
    int32_t iconSize = 0;
    resources::Blob icon = resources::icon(64, &iconSize);
    if (icon.data != nullptr) {
        if (SDL_Surface* image = IMG_Load_RW(SDL_RWFromConstMem(icon.data, icon.size), 1)) {
            SDL_SetWindowIcon(window_, image);
            SDL_FreeSurface(image);
        }
    }

    menu_ = MenuState{};
    menu_.title = menuTitle != nullptr ? menuTitle : "";
    for (int32_t i = 0; i < menuCount && menu != nullptr; ++i) {
        menu_.texts.emplace_back(menu[i].text != nullptr ? menu[i].text : "");
    }
    for (int32_t i = 0; i < menuCount && menu != nullptr; ++i) {
        menu_.items.push_back(MenuItem{menu[i].id, menu_.texts[static_cast<size_t>(i)].c_str()});
    }

    resizeWindowImages(width, height);
    closing_ = false;
    shown_ = false;
    if (events_ != nullptr) {
        events_->onCreate();
        events_->onSize(clientWidth_, clientHeight_);
    }
    return true;
}

void SdlPlatform::resizeWindowImages(int32_t width, int32_t height) {
    windowWidth_ = width;
    windowHeight_ = height;
    clientWidth_ = std::max(0, width - kScrollBarWidth);
    clientHeight_ = std::max(0, height - kMenuBarHeight);
    for (SDL_Surface** s : {&client_, &page_, &frame_}) { // the view before what it shows
        if (*s != nullptr) {
            SDL_FreeSurface(*s);
            *s = nullptr;
        }
    }
    page_ = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, clientWidth_), std::max(1, clientHeight_),
                                           32, SDL_PIXELFORMAT_RGB888);
    frame_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    // The client area is composed straight into its place in the window's image: client_
    // is a view of those pixels, not a copy.
    if (frame_ != nullptr && clientWidth_ > 0 && clientHeight_ > 0 &&
        height >= kMenuBarHeight + clientHeight_) {
        client_ = SDL_CreateRGBSurfaceWithFormatFrom(
            static_cast<uint8_t*>(frame_->pixels) + kMenuBarHeight * frame_->pitch, clientWidth_,
            clientHeight_, 32, frame_->pitch, SDL_PIXELFORMAT_RGB888);
    } else {
        client_ = SDL_CreateRGBSurfaceWithFormat(
            0, std::max(1, clientWidth_), std::max(1, clientHeight_), 32, SDL_PIXELFORMAT_RGB888);
    }
    if (page_ != nullptr) {
        SDL_FillRect(page_, nullptr, pixel(page_, kWhite));
    }
    invalid_ = Rect{0, 0, clientWidth_, clientHeight_};
    damage_.setBounds(width, height); // the whole window is composed and shown again
    dirty_ = true;
}

void SdlPlatform::showMainWindow() {
    if (window_ == nullptr) {
        return;
    }
    SDL_ShowWindow(window_);
    shown_ = true;
    // The core asked for the outer frame. Where a window manager adds its own caption and
    // borders, the window's inside is made that much smaller, so that the whole frame
    // stands where the core placed it.
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
        (top > 0 || left > 0 || bottom > 0 || right > 0)) {
        int32_t width =
            std::max(frameRect_.right - frameRect_.left - left - right, 2 * kScrollBarWidth);
        int32_t height = std::max(frameRect_.bottom - frameRect_.top - top - bottom,
                                  kMenuBarHeight + 2 * kScrollBarWidth);
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, frameRect_.left + left, frameRect_.top + top);
        resizeWindowImages(width, height);
        if (events_ != nullptr) {
            events_->onSize(clientWidth_, clientHeight_);
        }
    }
    SDL_RaiseWindow(window_);
    addInvalid(Rect{0, 0, clientWidth_, clientHeight_});
    dirty_ = true;
}

void SdlPlatform::closeWindow() {
    if (window_ == nullptr || closing_) {
        return;
    }
    closing_ = true;
    closeMenu();
    drag_ = ScrollDrag{};
    if (events_ != nullptr) {
        events_->onDestroy();
    }
    // The children go with their parent.
    while (!order_.empty()) {
        destroyControl(order_.back());
    }
    focus_ = 0;
    captured_ = 0;
    hover_ = 0;
    for (const Timer& t : timers_) {
        SDL_RemoveTimer(t.sdlId);
    }
    timers_.clear();
    inputMethod_.close(); // its window is the main window's child
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    shown_ = false;
}

void SdlPlatform::raiseWindow() {
    if (window_ == nullptr) {
        return;
    }
    ++raiseCount_;
    SDL_ShowWindow(window_);
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) {
        SDL_RestoreWindow(window_);
    }
    // To the front with the focus, as a reader who clicked it would have it; not kept
    // above the other windows.
    SDL_RaiseWindow(window_);
    invalidate();
    update();
    dirty_ = true;
}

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

// ---- Posted events and the loop -----------------------------------------------------------

void SdlPlatform::pushUserEvent(int32_t code, int32_t value) {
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

void SdlPlatform::postQuit(int32_t exitCode) {
    quit_ = true;
    exitCode_ = exitCode;
}

int32_t SdlPlatform::run() {
    while (!quit_) {
        paintIfInvalid();
        if (dirty_) {
            present();
        }
        if (inputMethodPending_) {
            openInputMethod();
        }
        startPendingSound();
        followSpeech();
        if (quit_) {
            break;
        }
        SDL_Event e;
        uint32_t wait = nextTimeout();
        if (SDL_WaitEventTimeout(&e, static_cast<int>(wait)) != 0) {
            handleEvent(e);
            while (!quit_ && SDL_PollEvent(&e) != 0) {
                handleEvent(e);
            }
        }
        handleTimeouts();
    }
    return exitCode_;
}

bool SdlPlatform::pump() {
    SDL_Event e;
    while (!quit_ && SDL_PollEvent(&e) != 0) {
        handleEvent(e);
    }
    handleTimeouts();
    paintIfInvalid();
    if (dirty_) {
        present();
    }
    if (inputMethodPending_) {
        openInputMethod();
    }
    startPendingSound();
    followSpeech();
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
        if (SDL_WaitEventTimeout(&e, static_cast<int>(std::min(timeoutMs - elapsed, 50u))) != 0) {
            handleEvent(e);
        }
    }
    return presentCount_ != count;
}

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
                if (t.id == value && t.generation == generation) {
                    if (window_ != nullptr && events_ != nullptr) {
                        events_->onTimer(value);
                    }
                    break;
                }
            }
            break;
        }
        case kEventRaise:
            raiseWindow();
            break;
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
    killTimer(id);
    if (window_ == nullptr) {
        return;
    }
    uint32_t generation = ++timerGeneration_ & 0xFFFFFF;
    auto bits = static_cast<uintptr_t>(static_cast<uint32_t>(id) & 0xFFFF) |
                static_cast<uintptr_t>(generation) << 16;
    SDL_TimerID sdlId = SDL_AddTimer(static_cast<uint32_t>(std::max(milliseconds, 1)),
                                     timerCallback, reinterpret_cast<void*>(bits));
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
            ++i;
        }
    }
}

// ---- Message boxes --------------------------------------------------------------------------

// The boxes in the window's own colours: grey face, black text, a dark frame.
const SDL_MessageBoxColorScheme kBoxColours = {{
    {212, 208, 200}, // background
    {0, 0, 0},       // text
    {64, 64, 64},    // button border
    {212, 208, 200}, // button background
    {255, 255, 255}, // button selected
}};

int SdlPlatform::showBox(const char* text, const char* caption, bool yesNo) {
    std::string body = toUtf8(text != nullptr ? text : "", -1);
    std::string head = toUtf8(caption != nullptr ? caption : "Error", -1);
    const SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1,
         "OK"},
    };
    const SDL_MessageBoxButtonData yesAndNo[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = nullptr; // no owner window
    data.title = head.c_str();
    data.message = body.c_str();
    data.numbuttons = yesNo ? 2 : 1;
    data.buttons = yesNo ? yesAndNo : ok;
    data.colorScheme = &kBoxColours;
    int answer = -1;
    if (!options_.messageBoxes || displayLost_ || SDL_ShowMessageBox(&data, &answer) != 0) {
        // No box can be shown here: the text goes to standard error; an OK box counts as
        // read, a question as answered No.
        std::fprintf(stderr, "%s: %s%s\n", head.c_str(), body.c_str(), yesNo ? " [No]" : "");
        return -1;
    }
    // What the reader did to the main window while the box was up is dropped.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    damage_.addAll(); // the box lay over the window
    dirty_ = true;
    return answer;
}

void SdlPlatform::messageBox(const char* text, const char* caption) {
    showBox(text, caption, false);
}

bool SdlPlatform::confirm(const char* text, const char* caption) {
    return showBox(text, caption, true) == 1;
}

// ---- The system -----------------------------------------------------------------------------

uint32_t SdlPlatform::tickCount() {
    // The time since the system started, suspended time included, as the random
    // generator's first seed expects: not the time since this program started.
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0) {
        return SDL_GetTicks();
    }
    uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms); // wraps after 49.7 days, as a tick count does
}

void SdlPlatform::osVersion(int32_t* major, int32_t* minor) {
    int32_t a = 0;
    int32_t b = 0;
    struct utsname name;
    if (uname(&name) == 0) {
        if (std::sscanf(name.release, "%d.%d", &a, &b) < 2) {
            b = 0;
        }
    }
    if (major != nullptr) {
        *major = a;
    }
    if (minor != nullptr) {
        *minor = b;
    }
}

} // namespace qm
