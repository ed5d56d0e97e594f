// The desktop program's window, shown frame by frame through only the rectangles that
// changed: after each of a sequence of a reader's real doings (page turns, scrolls, the
// mouse over a hotword and the menu, a button held, an answer typed, the menu opened and
// closed, the zoom changed, the focus moved by the keyboard), every pixel on the screen is
// the one a compose of the whole window shows for the same state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sdl/desktop.h"
#include "platform/sdl/test/offscreen_book.h"

namespace qm {
namespace {

class Compose : public ::testing::Test {
  protected:
    static SdlPlatform& platform() {
        static SdlPlatform* p = new SdlPlatform(offscreenBookOptions("QuillmoorComposeTest"));
        return *p;
    }

    void SetUp() override {
        ASSERT_TRUE(platform().ready()) << platform().error();
        r = &desktopReader(platform());
        static bool started = false;
        if (!started) {
            int32_t code = 0;
            ASSERT_TRUE(startUp(*r, &code));
            started = true;
        }
        platform().killTimer(kOpeningTimerId);
        r->state.pendingScreen = kScreenNone;
        platform().pump();
    }

    static uint32_t rgb(const SDL_Surface* s, int32_t x, int32_t y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                            y * s->pitch);
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        SDL_GetRGB(row[x], s->format, &red, &green, &blue);
        return static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 | blue;
    }

    // Handles what is queued, presents what changed, then compares the screen with a
    // compose of the whole window. The frame's bytes are kept in `bytes`.
    void step(const std::string& what) {
        platform().pump();
        ++steps;
        bytes.push_back(platform().lastFrameBytes());
        SDL_Surface* screen = SDL_GetWindowSurface(platform().window());
        ASSERT_NE(screen, nullptr);
        std::vector<uint32_t> shown(static_cast<size_t>(screen->w) * screen->h);
        for (int32_t y = 0; y < screen->h; ++y) {
            for (int32_t x = 0; x < screen->w; ++x) {
                shown[static_cast<size_t>(y) * screen->w + x] = rgb(screen, x, y);
            }
        }
        SDL_Surface* whole = platform().composedWindow();
        ASSERT_NE(whole, nullptr);
        ASSERT_EQ(whole->w, screen->w) << what;
        ASSERT_EQ(whole->h, screen->h) << what;
        int64_t differ = 0;
        int32_t firstX = -1;
        int32_t firstY = -1;
        for (int32_t y = 0; y < whole->h; ++y) {
            for (int32_t x = 0; x < whole->w; ++x) {
                if (rgb(whole, x, y) != shown[static_cast<size_t>(y) * screen->w + x]) {
                    if (differ++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
            }
        }
        EXPECT_EQ(differ, 0) << "after " << what << ": " << differ
                             << " pixels differ from the whole window's compose, the first at ("
                             << firstX << ", " << firstY << ")";
    }

    void push(SDL_Event e) { SDL_PushEvent(&e); }
    void mouse(Uint32 type, int32_t x, int32_t y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    }
    void key(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
        e.type = SDL_KEYUP;
        push(e);
    }
    void text(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        push(e);
    }
    void wheel(int32_t y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        push(e);
    }

    // The window coordinates of the centre of the first control that passes `want`.
    template <typename Want> bool centreOf(Want want, int32_t* x, int32_t* y) {
        for (Handle h : platform().controls()) {
            SdlControlInfo info;
            if (platform().controlInfo(h, &info) && info.visible && want(info)) {
                *x = (info.rect.left + info.rect.right) / 2;
                *y = (info.rect.top + info.rect.bottom) / 2 + platform().clientTop();
                return true;
            }
        }
        return false;
    }
    bool hotword(int32_t* x, int32_t* y) {
        return centreOf(
            [](const SdlControlInfo& i) {
                return i.enabled && i.id >= static_cast<int32_t>(kHotwordButtonIdBase);
            },
            x, y);
    }
    // A page of the book that passes `want` once shown, or 0.
    template <typename Want> int16_t findPage(Want want) {
        for (int16_t p = 2; p <= r->book.text.paragraphCount; ++p) {
            if (!paragraphHasText(r->book, p)) {
                continue;
            }
            GoToParagraph(*r, p, kGoStory);
            platform().pump();
            platform().killTimer(kOpeningTimerId);
            r->state.pendingScreen = kScreenNone;
            if (want()) {
                return p;
            }
        }
        return 0;
    }

    Reader* r = nullptr;
    int32_t steps = 0;
    std::vector<size_t> bytes;
};

TEST_F(Compose, EveryFrameShowsWhatTheWholeWindowsComposeShows) {
    SdlPlatform& p = platform();
    const size_t whole = static_cast<size_t>(p.clientRect().right) * p.clientRect().bottom * 4;

    // Page turns: by the navigation, then by clicks on hotwords.
    GoToParagraph(*r, kBeginningParagraph, kGoStory);
    step("the first page");
    for (int32_t turn = 0; turn < 4; ++turn) {
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_TRUE(hotword(&x, &y));
        mouse(SDL_MOUSEMOTION, x, y);
        step("the mouse over a hotword");
        mouse(SDL_MOUSEBUTTONDOWN, x, y);
        step("a hotword held down");
        mouse(SDL_MOUSEBUTTONUP, x, y);
        step("a click on a hotword: the page turns");
        p.killTimer(kOpeningTimerId);
        r->state.pendingScreen = kScreenNone;
    }

    // A button held, the mouse off it and back, let go outside it.
    int32_t bx = 0;
    int32_t by = 0;
    ASSERT_TRUE(centreOf(
        [](const SdlControlInfo& i) {
            return i.enabled &&
                   (i.kind == ControlKind::IconButton || i.kind == ControlKind::PushButton);
        },
        &bx, &by));
    mouse(SDL_MOUSEBUTTONDOWN, bx, by);
    step("a button pressed");
    size_t pressedBytes = bytes.back();
    mouse(SDL_MOUSEMOTION, bx, by - 200);
    step("the mouse off the held button");
    mouse(SDL_MOUSEMOTION, bx, by);
    step("the mouse back on it");
    mouse(SDL_MOUSEMOTION, bx, by - 200);
    mouse(SDL_MOUSEBUTTONUP, bx, by - 200);
    step("let go outside it");

    // The menu: the mouse over its title, opened by the mouse and by Alt+M, an item
    // selected by the keys, closed by Escape and by a click elsewhere.
    mouse(SDL_MOUSEMOTION, 10, 10);
    step("the mouse over the menu's title");
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    mouse(SDL_MOUSEBUTTONUP, 10, 10);
    step("the menu opened by the mouse");
    mouse(SDL_MOUSEMOTION, 30, 20 + 3 + 19 + 9);
    step("the mouse over its second item");
    mouse(SDL_MOUSEBUTTONDOWN, 300, 400);
    mouse(SDL_MOUSEBUTTONUP, 300, 400);
    step("a click elsewhere closes it");
    key(SDLK_m, KMOD_LALT);
    step("the menu opened by Alt+M");
    key(SDLK_DOWN);
    step("Down in the menu");
    key(SDLK_ESCAPE);
    step("Escape closes it");

    // Scrolls: the wheel, the arrow of the scroll bar, the thumb dragged.
    ASSERT_NE(findPage([&] { return p.getScrollInfo().maximum >= p.getScrollInfo().page * 2; }), 0)
        << "no page is long enough to scroll";
    step("a long page");
    for (int32_t i = 0; i < 3; ++i) {
        wheel(-1);
        step("the wheel turned down");
    }
    wheel(1);
    step("the wheel turned up");
    const int32_t barX = p.clientRect().right + SdlPlatform::kScrollBarWidth / 2;
    const int32_t barBottom = p.clientTop() + p.clientRect().bottom;
    mouse(SDL_MOUSEBUTTONDOWN, barX, barBottom - 8);
    step("the down arrow pressed");
    mouse(SDL_MOUSEBUTTONUP, barX, barBottom - 8);
    step("the down arrow let go");
    mouse(SDL_MOUSEBUTTONDOWN, barX, barBottom - 40);
    step("the track below the thumb pressed");
    mouse(SDL_MOUSEBUTTONUP, barX, barBottom - 40);
    step("the track let go");
    key(SDLK_HOME);
    step("Home");
    key(SDLK_PAGEDOWN);
    step("Page Down");

    // An answer typed, corrected and moved through; the caret blinking.
    int16_t answerPage = findPage([&] {
        int32_t x = 0;
        int32_t y = 0;
        return centreOf([](const SdlControlInfo& i) { return i.kind == ControlKind::EditField; },
                        &x, &y);
    });
    ASSERT_NE(answerPage, 0) << "no page has an answer field";
    step("a page with an answer field");
    int32_t fx = 0;
    int32_t fy = 0;
    ASSERT_TRUE(centreOf([](const SdlControlInfo& i) { return i.kind == ControlKind::EditField; },
                         &fx, &fy));
    mouse(SDL_MOUSEBUTTONDOWN, fx, fy);
    mouse(SDL_MOUSEBUTTONUP, fx, fy);
    step("a click in the answer field");
    std::vector<size_t> typing;
    for (const char* letter : {"W", "r", "e", "n", "n"}) {
        text(letter);
        step(std::string("typed ") + letter);
        typing.push_back(bytes.back());
    }
    key(SDLK_BACKSPACE);
    step("Backspace");
    key(SDLK_HOME);
    step("Home in the field");
    key(SDLK_END);
    step("End in the field");
    SDL_Delay(600);
    step("the caret blinked off");
    size_t blinkBytes = bytes.back();
    SDL_Delay(600);
    step("the caret blinked on");
    blinkBytes = std::max(blinkBytes, bytes.back());

    // The zoom, up and down again; the focus moved by the keyboard.
    key(SDLK_EQUALS, KMOD_LCTRL);
    step("zoom in");
    key(SDLK_MINUS, KMOD_LCTRL);
    step("zoom out");
    key(SDLK_TAB);
    step("Tab");
    key(SDLK_TAB);
    step("Tab again");
    key(SDLK_TAB, KMOD_LSHIFT);
    step("Shift+Tab");
    int32_t x = 0;
    int32_t y = 0;
    if (hotword(&x, &y)) {
        mouse(SDL_MOUSEBUTTONDOWN, x, y);
        mouse(SDL_MOUSEBUTTONUP, x, y);
        step("a click on a hotword of the answer's page");
    }

    // The small changes copy a small part of the window, not all of it.
    EXPECT_LT(pressedBytes, whole / 4);
    for (size_t b : typing) {
        EXPECT_LT(b, whole / 8);
    }
    EXPECT_LT(blinkBytes, whole / 50);
    EXPECT_GT(steps, 40);
}

} // namespace
} // namespace qm
