// The SDL backend: set-up and the main window. The loop, timers and posted events are in
// sdl_loop.cpp, invalidation and painting in sdl_paint.cpp, message boxes in sdl_boxes.cpp.

#include "platform/sdl/sdl_platform.h"

#include <SDL_image.h>
#include <malloc.h>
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

namespace sdl {

std::atomic<uint32_t> gUserEvent{0};

} // namespace sdl

namespace {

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

} // namespace qm
