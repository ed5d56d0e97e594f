// The SDL backend against the platform interface, on SDL's offscreen video driver with
// the software renderer: what the core relies on from each service, checked by its
// pixels, its events and its files.

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "resources/resources.h"

namespace qm {
namespace {

// Records what the backend reports; the paint does whatever the test asks.
struct Events final : WindowEvents {
    std::vector<std::string> log;
    std::function<void()> paint;
    std::function<bool(int32_t, int32_t)> editKey;
    std::function<void(int32_t, Surface, Rect)> drawItem;
    int32_t paints = 0;
    int32_t sizeWidth = 0;
    int32_t sizeHeight = 0;

    void onCreate() override { log.push_back("create"); }
    void onSize(int32_t w, int32_t h) override {
        sizeWidth = w;
        sizeHeight = h;
        log.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
    void onPaint() override {
        ++paints;
        if (paint) {
            paint();
        }
    }
    void onCommand(uint32_t id, uint32_t notification) override {
        log.push_back("command " + std::to_string(id) + " " + std::to_string(notification));
    }
    bool onKeyDown(int32_t key) override {
        log.push_back("key " + std::to_string(key));
        return true;
    }
    bool onEditKey(int32_t field, int32_t key) override {
        log.push_back("edit " + std::to_string(field) + " " + std::to_string(key));
        return editKey ? editKey(field, key) : false;
    }
    void onTimer(int32_t id) override { log.push_back("timer " + std::to_string(id)); }
    void onVScroll(int32_t request) override { log.push_back("scroll " + std::to_string(request)); }
    void onDrawItem(int32_t id, Surface surface, Rect area) override {
        log.push_back("draw " + std::to_string(id) + " " + std::to_string(area.right) + "x" +
                      std::to_string(area.bottom));
        if (drawItem) {
            drawItem(id, surface, area);
        }
    }
    void onSizing(Rect*) override {}
    void onDpiChanged(int32_t) override {}
    void onDestroy() override { log.push_back("destroy"); }

    bool has(const std::string& entry) const {
        for (const std::string& e : log) {
            if (e == entry) {
                return true;
            }
        }
        return false;
    }
    int32_t count(const std::string& entry) const {
        int32_t n = 0;
        for (const std::string& e : log) {
            n += e == entry ? 1 : 0;
        }
        return n;
    }
};

const MenuItem kMenu[] = {
    {500, "Start at the &Beginning"}, {507, "&About ..."}, {508, "&Credits"}, {509, "&Exit"}};

SdlOptions testOptions() {
    SdlOptions o;
    o.className = "QuillmoorBackendTest";
    o.videoDriver = "offscreen";
    o.renderDriver = "software";
    o.audio = false;
    o.messageBoxes = false;
    return o;
}

class Backend : public ::testing::Test {
  protected:
    void SetUp() override {
        platform = std::make_unique<SdlPlatform>(testOptions());
        ASSERT_TRUE(platform->ready()) << platform->error();
        platform->setEventSink(&events);
        ASSERT_TRUE(
            platform->createMainWindow("Test book", Rect{20, 0, 420, 500}, "&Menu", kMenu, 4));
        platform->showMainWindow();
        platform->pump();
        events.log.clear();
    }
    void TearDown() override { platform.reset(); }

    // The composed client area's pixel at (x, y) as 0xRRGGBB.
    uint32_t at(int32_t x, int32_t y) { return read(platform->composedClient(), x, y); }
    static uint32_t read(SDL_Surface* s, int32_t x, int32_t y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        SDL_GetRGB(row[x], s->format, &r, &g, &b);
        return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    }
    // The bounding box of the ink (pixels darker than mid grey) inside a box.
    SDL_Rect ink(Rect box) {
        SDL_Surface* s = platform->composedClient();
        box.right = std::min(box.right, s->w); // the surface's own pixels only
        box.bottom = std::min(box.bottom, s->h);
        int32_t left = box.right, right = box.left - 1, top = box.bottom, bottom = box.top - 1;
        for (int32_t y = box.top; y < box.bottom; ++y) {
            for (int32_t x = box.left; x < box.right; ++x) {
                uint32_t p = read(s, x, y);
                int32_t lum =
                    static_cast<int32_t>(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255));
                if (lum < 3 * 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
    }
    void push(const SDL_Event& e) {
        SDL_Event copy = e;
        SDL_PushEvent(&copy);
    }
    void click(int32_t clientX, int32_t clientY) {
        int32_t y = clientY + platform->clientTop();
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        e.button.x = clientX;
        e.button.y = y;
        push(e);
        e.type = SDL_MOUSEBUTTONUP;
        push(e);
        platform->pump();
    }
    void windowClick(int32_t x, int32_t y) { click(x, y - platform->clientTop()); }
    void key(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
        e.type = SDL_KEYUP;
        push(e);
        platform->pump();
    }
    void type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        push(e);
        platform->pump();
    }
    std::string text(Handle h) {
        char buffer[256];
        platform->getControlText(h, buffer, sizeof buffer);
        return buffer;
    }

    Events events;
    std::unique_ptr<SdlPlatform> platform;
};

// ---- Window and painting ----------------------------------------------------------------------

TEST_F(Backend, WindowReportsItsClientAreaInsideMenuAndScrollBar) {
    // 400 by 500 outside; the menu bar takes 20 at the top and the scroll bar 17 at the right.
    Rect client = platform->clientRect();
    EXPECT_EQ(client.right, 400 - SdlPlatform::kScrollBarWidth);
    EXPECT_EQ(client.bottom, 500 - SdlPlatform::kMenuBarHeight);
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(platform->window(), &x, &y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 0);
    // The reader may size and maximise it, down to the core's smallest window.
    EXPECT_TRUE(SDL_GetWindowFlags(platform->window()) & SDL_WINDOW_RESIZABLE);
    int minWidth = 0;
    int minHeight = 0;
    SDL_GetWindowMinimumSize(platform->window(), &minWidth, &minHeight);
    EXPECT_EQ(minWidth, 200);
    EXPECT_EQ(minHeight, 200);
    EXPECT_STREQ(SDL_GetWindowTitle(platform->window()), "Test book");
}

TEST_F(Backend, CreationReportsCreateThenSize) {
    Events fresh;
    platform.reset();
    platform = std::make_unique<SdlPlatform>(testOptions());
    platform->setEventSink(&fresh);
    ASSERT_TRUE(platform->createMainWindow("T", Rect{0, 0, 300, 320}, "&Menu", kMenu, 4));
    ASSERT_EQ(fresh.log.size(), 2u);
    EXPECT_EQ(fresh.log[0], "create");
    EXPECT_EQ(fresh.log[1], "size 283x300");
    EXPECT_EQ(fresh.paints, 0); // nothing is painted before the window is shown
    platform->update();
    EXPECT_EQ(fresh.paints, 0);
    platform->showMainWindow();
    platform->update();
    EXPECT_EQ(fresh.paints, 1);
}

TEST_F(Backend, AWindowManagerThatSizesTheWindowGetsThePageLaidOutAgain) {
    events.paint = [&] {
        platform->beginPaint();
        platform->endPaint();
    };
    events.paints = 0;
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.windowID = SDL_GetWindowID(platform->window());
    e.window.data1 = 600;
    e.window.data2 = 700;
    push(e);
    platform->pump();
    EXPECT_TRUE(events.has("size 583x680"));
    EXPECT_EQ(platform->clientRect().right, 583);
    EXPECT_GE(events.paints, 1);
    events.log.clear();
    push(e); // the same size again changes nothing
    platform->pump();
    EXPECT_FALSE(events.has("size 583x680"));
}

TEST_F(Backend, UpdatePaintsAtOnceOnlyWhenInvalid) {
    events.paints = 0;
    events.paint = [&] {
        platform->beginPaint();
        platform->endPaint();
    };
    platform->update();
    EXPECT_EQ(events.paints, 0);
    platform->invalidate();
    platform->update();
    EXPECT_EQ(events.paints, 1);
    platform->update();
    EXPECT_EQ(events.paints, 1); // the paint validated the window
}

TEST_F(Backend, InvalidateErasesToWhiteAndPixelsStayBetweenPaints) {
    Handle font = platform->createFont(-21, 700);
    events.paint = [&] {
        platform->beginPaint();
        platform->invertRect(kMainSurface, Rect{0, 0, 100, 30});
        platform->endPaint();
    };
    platform->invalidate();
    platform->update();
    EXPECT_EQ(at(50, 15), 0x000000u);
    // A paint of nothing at all leaves the pixels as they were: the page is kept.
    events.paint = [&] {
        platform->beginPaint();
        platform->endPaint();
    };
    platform->scrollWindow(0, Rect{0, 0, 10, 10});
    platform->pump();
    EXPECT_EQ(at(50, 15), 0x000000u);
    // Invalidated, it is erased before the paint.
    platform->invalidate();
    platform->update();
    EXPECT_EQ(at(50, 15), 0xFFFFFFu);
    platform->deleteFont(font);
}

TEST_F(Backend, InvertTwiceRestoresAndIsClippedToThePaint) {
    events.paint = [&] {
        platform->beginPaint();
        platform->invertRect(kMainSurface, Rect{10, 10, 60, 60});
        platform->invertRect(kMainSurface, Rect{30, 30, 60, 60});
        platform->endPaint();
    };
    platform->invalidate();
    platform->update();
    EXPECT_EQ(at(20, 20), 0x000000u);
    EXPECT_EQ(at(40, 40), 0xFFFFFFu); // inverted twice
    EXPECT_EQ(at(5, 5), 0xFFFFFFu);
}

TEST_F(Backend, TextFollowsAlignmentAndStaysInsideItsRectangle) {
    Handle font = platform->createFont(-21, 300);
    Size size = platform->measureText(font, "Moor", 4);
    struct Case {
        uint32_t flags;
        int32_t expectedLeft; // where the ink starts, within a few pixels
    };
    const Rect box{20, 40, 320, 80};
    const Case cases[] = {
        {kTextLeft | kTextSingleLine, 20},
        {kTextCentre | kTextSingleLine, 20 + (300 - size.width) / 2},
        {kTextRight | kTextSingleLine, 320 - size.width},
    };
    for (const Case& c : cases) {
        events.paint = [&] {
            platform->beginPaint();
            platform->drawText(kMainSurface, font, "Moor", 4, box, c.flags | kTextNoPrefix);
            platform->endPaint();
        };
        platform->invalidate();
        platform->update();
        SDL_Rect drawn = ink(Rect{0, 0, 400, 200});
        ASSERT_GT(drawn.w, 0) << "flags " << c.flags;
        EXPECT_NEAR(drawn.x, c.expectedLeft, 3) << "flags " << c.flags;
        EXPECT_LE(drawn.w, size.width);
        EXPECT_GE(drawn.y, box.top);
        EXPECT_LE(drawn.y + drawn.h, box.bottom);
    }
    // Clipped: a rectangle narrower than the word shows only its part.
    events.paint = [&] {
        platform->beginPaint();
        platform->drawText(kMainSurface, font, "Moor", 4, Rect{20, 40, 35, 80},
                           kTextSingleLine | kTextNoPrefix);
        platform->endPaint();
    };
    platform->invalidate();
    platform->update();
    SDL_Rect clipped = ink(Rect{0, 0, 400, 200});
    EXPECT_LE(clipped.x + clipped.w, 35);
    // Vertically centred in a tall line.
    events.paint = [&] {
        platform->beginPaint();
        platform->drawText(kMainSurface, font, "Moor", 4, Rect{20, 0, 320, 200},
                           kTextSingleLine | kTextVCentre | kTextNoPrefix);
        platform->endPaint();
    };
    platform->invalidate();
    platform->update();
    SDL_Rect centred = ink(Rect{0, 0, 400, 220});
    EXPECT_NEAR(centred.y + centred.h / 2, 100, 6);
    platform->deleteFont(font);
}

TEST_F(Backend, TextMeasuresLikeItDraws) {
    Handle light = platform->createFont(-21, 300);
    Handle bold = platform->createFont(-21, 700);
    Size one = platform->measureText(light, "one ", 4);
    Size two = platform->measureText(light, "one two", 7);
    Size bolder = platform->measureText(bold, "one two", 7);
    EXPECT_GT(one.width, 0);
    EXPECT_GT(two.width, one.width);
    EXPECT_GT(bolder.width, two.width);
    EXPECT_GE(two.height, 21);
    EXPECT_EQ(two.height, bolder.height);
    // Only the given length counts.
    EXPECT_EQ(platform->measureText(light, "one two", 4).width, one.width);
    EXPECT_EQ(platform->measureText(light, "", 0).width, 0);
    // The default font: a UI font of about 13 pixels.
    TextMetrics m = platform->defaultFontMetrics();
    EXPECT_GE(m.height, 13);
    EXPECT_LE(m.height, 18);
    EXPECT_GE(m.averageCharWidth, 5);
    EXPECT_LE(m.averageCharWidth, 8);
    // Drawn, the ink lies within the measured width.
    events.paint = [&] {
        platform->beginPaint();
        platform->drawText(kMainSurface, bold, "one two", 7, Rect{10, 10, 390, 60},
                           kTextSingleLine | kTextNoPrefix);
        platform->endPaint();
    };
    platform->invalidate();
    platform->update();
    SDL_Rect drawn = ink(Rect{0, 0, 383, 80});
    EXPECT_GE(drawn.x, 10);
    EXPECT_LE(drawn.x + drawn.w, 10 + bolder.width + 1);
    EXPECT_GT(drawn.w, bolder.width - 6);
}

TEST_F(Backend, TextIsDrawnOnItsOwnWhiteCell) {
    Handle font = platform->createFont(-21, 300);
    events.paint = [&] {
        platform->beginPaint();
        platform->invertRect(kMainSurface, Rect{0, 0, 383, 100});
        platform->drawText(kMainSurface, font, "x", 1, Rect{100, 10, 300, 60},
                           kTextSingleLine | kTextNoPrefix);
        platform->endPaint();
    };
    platform->invalidate();
    platform->update();
    Size size = platform->measureText(font, "x", 1);
    EXPECT_EQ(at(100, 10), 0xFFFFFFu);                  // the text's cell is white
    EXPECT_EQ(at(100 + size.width + 2, 10), 0x000000u); // beside it, the black stays
    platform->deleteFont(font);
}

TEST_F(Backend, AmpersandUnderlinesUnlessNoPrefix) {
    Handle font = platform->createFont(-21, 300);
    auto underlineRows = [&](uint32_t flags) {
        events.paint = [&] {
            platform->beginPaint();
            platform->drawText(kMainSurface, font, "&o", 2, Rect{10, 10, 200, 60},
                               flags | kTextSingleLine);
            platform->endPaint();
        };
        platform->invalidate();
        platform->update();
        return ink(Rect{0, 0, 300, 80});
    };
    SDL_Rect plain = underlineRows(kTextNoPrefix); // "&o" as it stands
    SDL_Rect marked = underlineRows(kTextLeft);    // "o" underlined
    EXPECT_GT(plain.w, marked.w);
    EXPECT_GT(marked.y + marked.h, plain.y + plain.h - 6);
    platform->deleteFont(font);
}

TEST_F(Backend, ScrollWindowMovesPixelsAndControlsAndInvalidatesTheStrip) {
    // A black row at y 100, in the page area (above a 25-pixel bar at the bottom).
    Rect page{0, 0, platform->clientRect().right, platform->clientRect().bottom - 25};
    int32_t stripPaints = 0;
    SDL_Rect paintedClip{};
    events.paint = [&] {
        platform->beginPaint();
        platform->invertRect(kMainSurface, Rect{0, 100, 50, 101});
        platform->endPaint();
    };
    platform->invalidate();
    platform->update();
    EXPECT_EQ(at(10, 100), 0x000000u);
    Handle inside =
        platform->createControl(ControlKind::PushButton, 700, "In", Rect{0, 200, 40, 220});
    Handle below = platform->createControl(ControlKind::IconButton, 701, "",
                                           Rect{0, page.bottom, 40, page.bottom + 25});
    // Now the paint only records what it was given to paint.
    events.paint = [&] {
        ++stripPaints;
        platform->beginPaint();
        platform->endPaint();
    };
    platform->scrollWindow(-16, page);
    EXPECT_EQ(at(10, 100), 0xFFFFFFu);
    EXPECT_EQ(at(10, 84), 0x000000u);
    SdlControlInfo info;
    ASSERT_TRUE(platform->controlInfo(inside, &info));
    EXPECT_EQ(info.rect.top, 184);
    ASSERT_TRUE(platform->controlInfo(below, &info));
    EXPECT_EQ(info.rect.top, page.bottom); // outside the area: it stays
    platform->update();
    EXPECT_EQ(stripPaints, 1);
    (void)paintedClip;
    // Back down: the row returns to 100.
    platform->scrollWindow(16, page);
    EXPECT_EQ(at(10, 100), 0x000000u);
}

TEST_F(Backend, ScrollWindowLeavesTheUncoveredStripForThePaint) {
    Rect page{0, 0, platform->clientRect().right, platform->clientRect().bottom - 25};
    events.paint = [&] {
        platform->beginPaint();
        platform->invertRect(kMainSurface, page); // tries to blacken the whole page
        platform->endPaint();
    };
    platform->invalidate();
    platform->update();
    platform->scrollWindow(-16, page);
    platform->update();
    // The strip uncovered at the bottom was painted (black again, on its white erase)...
    EXPECT_EQ(at(10, page.bottom - 8), 0x000000u);
    // ...and the rest, clipped away from the paint, kept its moved pixels (still black,
    // not inverted back to white).
    EXPECT_EQ(at(10, 50), 0x000000u);
    // The icon bar's strip below the page was never touched.
    EXPECT_EQ(at(10, page.bottom + 5), 0xFFFFFFu);
}

// ---- Bitmaps ------------------------------------------------------------------------------

TEST_F(Backend, UnknownBitmapFailsToLoad) {
    EXPECT_EQ(platform->loadBitmap(1), 0);
    Size size{0, 0};
    EXPECT_FALSE(platform->bitmapSize(0, &size));
    platform->drawBitmap(kMainSurface, 0, 0, 0, 10, 10); // does nothing
    platform->deleteBitmap(0);
}

TEST_F(Backend, PicturesAtAnotherSizeAreKeptWithinTheirCapLeastRecentlyUsedFirstOut) {
    int32_t count = 0;
    const BitmapResource* sizes = resources::bitmapSizes(&count);
    ASSERT_GE(count, 4);
    std::vector<Handle> pictures;
    for (int32_t i = 0; i < 4; ++i) {
        pictures.push_back(platform->loadBitmap(sizes[i].id));
        ASSERT_NE(pictures.back(), 0);
    }
    auto id = [&](int32_t i) { return sizes[i].id; };
    // 600 x 500 pixels of four bytes: three fit the cap, four do not.
    const int32_t w = 600;
    const int32_t h = 500;
    const size_t one = static_cast<size_t>(w) * h * 4;
    ASSERT_LE(3 * one, SdlPlatform::scaledCacheCap());
    ASSERT_GT(4 * one, SdlPlatform::scaledCacheCap());
    auto draw = [&](int32_t i, int32_t width, int32_t height) {
        platform->drawBitmap(kMainSurface, pictures[static_cast<size_t>(i)], 0, 0, width, height);
    };
    draw(0, w, h);
    uint32_t first = at(150, 120);
    draw(1, w, h);
    draw(2, w, h);
    EXPECT_EQ(platform->scaledPictureCount(), 3u);
    EXPECT_EQ(platform->scaledPictureBytes(), 3 * one);
    draw(0, w, h); // used again: 1 is now the least recently used
    draw(3, w, h);
    EXPECT_EQ(platform->scaledPictureCount(), 3u);
    EXPECT_TRUE(platform->scaledPictureKept(id(0), w, h));
    EXPECT_FALSE(platform->scaledPictureKept(id(1), w, h));
    EXPECT_TRUE(platform->scaledPictureKept(id(2), w, h));
    EXPECT_TRUE(platform->scaledPictureKept(id(3), w, h));
    // A picture at its own size is drawn as it is, and takes no room.
    draw(1, sizes[1].width, sizes[1].height);
    EXPECT_EQ(platform->scaledPictureCount(), 3u);
    // One larger than the whole cap is kept alone, and it is the newest.
    draw(2, 1400, 1000);
    EXPECT_EQ(platform->scaledPictureCount(), 1u);
    EXPECT_TRUE(platform->scaledPictureKept(id(2), 1400, 1000));
    // A picture freed and made again is the same picture.
    draw(0, w, h);
    EXPECT_EQ(platform->scaledPictureCount(), 1u);
    EXPECT_EQ(at(150, 120), first);
    for (Handle picture : pictures) {
        platform->deleteBitmap(picture);
    }
}

// ---- Controls -------------------------------------------------------------------------------

TEST_F(Backend, ClickSendsTheCommandAndTheCheckBoxTicksItselfFirst) {
    Handle button = platform->createControl(ControlKind::PushButton, 513, "INSTRUCTIONS",
                                            Rect{10, 10, 150, 40});
    Handle box =
        platform->createControl(ControlKind::CheckBox, 518, "Sound", Rect{10, 60, 110, 80});
    click(20, 20);
    EXPECT_TRUE(events.has("command 513 0"));
    EXPECT_FALSE(platform->getCheck(box));
    click(15, 70);
    EXPECT_TRUE(events.has("command 518 0"));
    EXPECT_TRUE(platform->getCheck(box));
    click(15, 70);
    EXPECT_FALSE(platform->getCheck(box));
    platform->setCheck(box, true);
    EXPECT_TRUE(platform->getCheck(box));
    // Disabled, hidden or destroyed controls take no clicks.
    events.log.clear();
    platform->enableControl(button, false);
    click(20, 20);
    platform->enableControl(button, true);
    platform->showControl(button, false);
    click(20, 20);
    platform->showControl(button, true);
    platform->destroyControl(button);
    click(20, 20);
    EXPECT_FALSE(events.has("command 513 0"));
    EXPECT_FALSE(platform->getCheck(0));
}

TEST_F(Backend, ReleaseOutsideTheButtonIsNoClick) {
    platform->createControl(ControlKind::PushButton, 519, "Ok", Rect{10, 10, 60, 40});
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = 20;
    e.button.y = 20 + platform->clientTop();
    push(e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.x = 200;
    push(e);
    platform->pump();
    EXPECT_FALSE(events.has("command 519 0"));
}

TEST_F(Backend, ControlThatTurnsThePageUnderADoubleClickIsNotClickedTwice) {
    // The first click's command replaces the button with another in the same place.
    Handle first = platform->createControl(ControlKind::BorderedOwnerDrawButton, 5000, "",
                                           Rect{10, 10, 100, 40});
    Handle second = 0;
    events.log.clear();
    click(20, 20);
    ASSERT_TRUE(events.has("command 5000 0"));
    platform->destroyControl(first);
    second = platform->createControl(ControlKind::BorderedOwnerDrawButton, 5000, "",
                                     Rect{10, 10, 100, 40});
    events.log.clear();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 2;
    e.button.x = 20;
    e.button.y = 20 + platform->clientTop();
    push(e);
    e.type = SDL_MOUSEBUTTONUP;
    push(e);
    platform->pump();
    EXPECT_FALSE(events.has("command 5000 0"));
    click(20, 20); // a fresh click does
    EXPECT_TRUE(events.has("command 5000 0"));
    (void)second;
}

TEST_F(Backend, DestroyedControlsLeaveTheirSlotsToNewOnes) {
    // Page after page of controls made and destroyed: the table stays as large as the
    // most controls alive at once, and the walks visit only the live ones.
    Handle kept = platform->createControl(ControlKind::IconButton, 511, "", Rect{0, 0, 40, 20});
    std::vector<Handle> old;
    for (int32_t page = 0; page < 1000; ++page) {
        for (Handle h : old) {
            platform->destroyControl(h);
        }
        old.clear();
        for (int32_t i = 0; i < 20; ++i) {
            old.push_back(platform->createControl(ControlKind::OwnerDrawButton, 5000 + i, "",
                                                  Rect{10, 30 + 10 * i, 100, 40 + 10 * i}));
        }
    }
    EXPECT_EQ(platform->controlSlots(), 21u);
    std::vector<Handle> live = platform->controls();
    ASSERT_EQ(live.size(), 21u);
    EXPECT_EQ(live.front(), kept); // oldest first
    EXPECT_EQ(std::vector<Handle>(live.begin() + 1, live.end()), old);

    // A handle kept after its control went names nothing, not the control in its slot.
    Handle gone = old[3];
    platform->destroyControl(gone);
    Handle taker =
        platform->createControl(ControlKind::PushButton, 519, "Ok", Rect{200, 200, 260, 230});
    EXPECT_NE(taker, gone);
    EXPECT_EQ(platform->controlSlots(), 21u);
    SdlControlInfo info;
    EXPECT_FALSE(platform->controlInfo(gone, &info));
    platform->destroyControl(gone); // does nothing
    ASSERT_TRUE(platform->controlInfo(taker, &info));
    EXPECT_EQ(info.id, 519);

    // The newest control lies on top, though it took an older control's slot.
    platform->destroyControl(old[0]);
    Handle over =
        platform->createControl(ControlKind::PushButton, 520, "Over", Rect{10, 30, 100, 60});
    EXPECT_EQ(platform->controlSlots(), 21u);
    events.log.clear();
    click(50, 45); // over old[1] too
    EXPECT_TRUE(events.has("command 520 0"));
    EXPECT_FALSE(events.has("command 5001 0"));
    EXPECT_EQ(platform->controls().back(), over);
}

TEST_F(Backend, OwnerDrawnButtonIsDrawnByTheCoreOnItsOwnSurface) {
    Handle font = platform->createFont(-21, 300);
    Handle button = platform->createControl(ControlKind::BorderedOwnerDrawButton, 5003, "",
                                            Rect{50, 50, 150, 80});
    Surface given = -1;
    events.drawItem = [&](int32_t, Surface surface, Rect area) {
        given = surface;
        platform->invertRect(surface, Rect{0, 0, area.right / 2, area.bottom});
        platform->drawText(kMainSurface, font, "x", 1, Rect{0, 0, 10, 10}, 0); // not painting
    };
    platform->pump();
    EXPECT_TRUE(events.has("draw 5003 98x28")); // inside its one-pixel border
    EXPECT_EQ(given, button);
    EXPECT_EQ(at(50, 50), 0x000000u);             // the border
    EXPECT_EQ(at(60, 60), 0xFFFFFFu - 0xC0C0C0u); // the face, inverted by the core
    EXPECT_EQ(at(130, 60), 0xC0C0C0u);            // the face as it was
    // Drawing on a button's surface outside its drawing does nothing.
    platform->invertRect(button, Rect{0, 0, 100, 30});
    EXPECT_EQ(at(130, 60), 0xC0C0C0u);
    // It is not asked again for a move that keeps its size.
    events.log.clear();
    platform->moveControl(button, Rect{60, 50, 160, 80}, false);
    platform->pump();
    EXPECT_FALSE(events.has("draw 5003 98x28"));
    EXPECT_EQ(at(70, 60), 0xFFFFFFu - 0xC0C0C0u);
    platform->deleteFont(font);
}

TEST_F(Backend, EditFieldOffersEveryKeyToTheCoreFirst) {
    Handle field = platform->createControl(ControlKind::EditField, 4002, "", Rect{10, 10, 150, 34});
    platform->setEditLimit(field, 5);
    platform->focusControl(field);
    EXPECT_EQ(platform->focusedControl(), field);
    events.editKey = [](int32_t, int32_t key) {
        return key == kKeyTab || key == kKeyReturn || key == kKeyUp || key == kKeyDown;
    };
    type("herons"); // six letters into a field of five
    EXPECT_EQ(text(field), "heron");
    key(SDLK_RETURN);
    EXPECT_TRUE(events.has("edit 4002 13"));
    key(SDLK_TAB);
    EXPECT_TRUE(events.has("edit 4002 9"));
    key(SDLK_UP);
    EXPECT_TRUE(events.has("edit 4002 38"));
    EXPECT_FALSE(events.has("key 38")); // the main window does not see it
    key(SDLK_HOME);
    EXPECT_TRUE(events.has("edit 4002 36"));
    key(SDLK_DELETE);
    EXPECT_EQ(text(field), "eron");
    key(SDLK_END);
    key(SDLK_BACKSPACE);
    EXPECT_EQ(text(field), "ero");
    key(SDLK_LEFT);
    type("X");
    EXPECT_EQ(text(field), "erXo");
    key(SDLK_RIGHT);
    type("!");
    EXPECT_EQ(text(field), "erXo!");
    // A key the core uses does not reach the field.
    events.editKey = [](int32_t, int32_t key) { return key == 0x08; };
    key(SDLK_BACKSPACE);
    EXPECT_EQ(text(field), "erXo!");
    // A core that destroys the field while it handles the key is safe.
    events.editKey = [&](int32_t, int32_t key) {
        if (key == kKeyReturn) {
            platform->destroyControl(field);
            return true;
        }
        return false;
    };
    key(SDLK_RETURN);
    EXPECT_EQ(platform->focusedControl(), 0);
    type("z");
    EXPECT_EQ(text(field), "");
}

TEST_F(Backend, AnEditFieldKeepsLatinOneLettersAsOneByteAndDropsTheRest) {
    Handle field = platform->createControl(ControlKind::EditField, 4000, "", Rect{10, 10, 200, 34});
    platform->focusControl(field);
    type("caf\xC3\xA9");          // what a Compose sequence or a dead key gives
    type("\xE2\x82\xAC\xC2\x9F"); // a euro sign and a control: not Latin-1 letters or signs
    type("\xFF!");                // not UTF-8: dropped
    EXPECT_EQ(text(field), "caf\xE9!");
    key(SDLK_LEFT);
    key(SDLK_BACKSPACE); // the accented letter is one character
    EXPECT_EQ(text(field), "caf!");
    // It is drawn as a letter: the field's ink reaches further than without it.
    SDL_Rect without = ink(Rect{12, 12, 198, 32});
    type("\xC3\xA9");
    SDL_Rect with = ink(Rect{12, 12, 198, 32});
    EXPECT_GT(with.w, without.w + 3);
}

TEST_F(Backend, PasteIntoAnEditFieldTakesOneLineUpToTheLimit) {
    Handle field = platform->createControl(ControlKind::EditField, 4000, "", Rect{10, 10, 150, 34});
    platform->setEditLimit(field, 8);
    platform->focusControl(field);
    ASSERT_EQ(SDL_SetClipboardText("i am\nwren, really"), 0);
    key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(text(field), "i am wre");
    // The core saw the key first, with Ctrl's flag.
    EXPECT_TRUE(events.has("edit 4000 " + std::to_string(86 | kKeyControl)));
}

TEST_F(Backend, ClickInAnEditFieldFocusesItAndPlacesTheCaret) {
    Handle a = platform->createControl(ControlKind::EditField, 4000, "", Rect{10, 10, 200, 34});
    Handle b = platform->createControl(ControlKind::EditField, 4001, "", Rect{10, 50, 200, 74});
    platform->focusControl(b);
    type("abc");
    click(15, 20);
    EXPECT_EQ(platform->focusedControl(), a);
    type("xy");
    EXPECT_EQ(text(a), "xy");
    click(199, 60); // at the end of b's text
    type("d");
    EXPECT_EQ(text(b), "abcd");
    click(11, 60); // before its first letter
    type("_");
    EXPECT_EQ(text(b), "_abcd");
}

TEST_F(Backend, KeysGoToTheMainWindowWithoutAFocusedField) {
    key(SDLK_PAGEDOWN);
    key(SDLK_HOME);
    key(SDLK_LEFT);
    EXPECT_TRUE(events.has("key 34"));
    EXPECT_TRUE(events.has("key 36"));
    EXPECT_TRUE(events.has("key 37"));
}

TEST_F(Backend, IconButtonShowsItsPictureAndLooksDisabledWhenDisabled) {
    Handle button =
        platform->createControl(ControlKind::IconButton, 510, "Rtrn", Rect{0, 100, 66, 125});
    platform->pump();
    // The face of a push button: a black outline and the grey face.
    EXPECT_EQ(at(0, 100), 0x000000u);
    EXPECT_EQ(at(30, 112), 0xC0C0C0u);
    platform->enableControl(button, false);
    platform->pump();
    click(30, 112);
    EXPECT_FALSE(events.has("command 510 0"));
    platform->enableControl(button, true);
    click(30, 112);
    EXPECT_TRUE(events.has("command 510 0"));
}

// ---- The scroll bar ---------------------------------------------------------------------------

TEST_F(Backend, ScrollBarClampsAndReportsItsParts) {
    ScrollInfo info{0, 600, 300, 500, 0};
    platform->setScrollInfo(info, kScrollRange | kScrollPage | kScrollPos | kScrollDisableNoScroll,
                            true);
    EXPECT_EQ(platform->getScrollInfo().position, 301); // 600 - (300 - 1)
    info.position = 0;
    platform->setScrollInfo(info, kScrollPos, true);
    int32_t barX = 400 - SdlPlatform::kScrollBarWidth + 8;
    windowClick(barX, SdlPlatform::kMenuBarHeight + 5); // the up arrow
    EXPECT_TRUE(events.has("scroll 0"));
    EXPECT_TRUE(events.has("scroll 8")); // the end of the scroll on release
    windowClick(barX, 500 - 5);          // the down arrow
    EXPECT_TRUE(events.has("scroll 1"));
    windowClick(barX, 400); // the track below the thumb
    EXPECT_TRUE(events.has("scroll 3"));
    info.position = 301;
    platform->setScrollInfo(info, kScrollPos, true);
    windowClick(barX, SdlPlatform::kMenuBarHeight + 30); // the track above the thumb
    EXPECT_TRUE(events.has("scroll 2"));
}

TEST_F(Backend, DraggingTheThumbTracksItsPosition) {
    ScrollInfo info{0, 600, 300, 0, 0};
    platform->setScrollInfo(info, kScrollRange | kScrollPage | kScrollPos, true);
    int32_t barX = 400 - SdlPlatform::kScrollBarWidth + 8;
    int32_t thumbY = SdlPlatform::kMenuBarHeight + SdlPlatform::kScrollBarWidth + 10;
    std::vector<int32_t> tracked;
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = barX;
    e.button.y = thumbY;
    push(e);
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = barX;
    m.motion.y = 480; // far down: the thumb stops at the bottom
    push(m);
    platform->pump();
    EXPECT_TRUE(events.has("scroll 5"));
    EXPECT_EQ(platform->getScrollInfo().trackPosition, 301);
    e.type = SDL_MOUSEBUTTONUP;
    push(e);
    platform->pump();
    EXPECT_TRUE(events.has("scroll 4"));
    EXPECT_TRUE(events.has("scroll 8"));
}

TEST_F(Backend, DisabledScrollBarAndWheel) {
    ScrollInfo info{0, 299, 300, 0, 0}; // the page fits
    platform->setScrollInfo(info, kScrollRange | kScrollPage | kScrollPos | kScrollDisableNoScroll,
                            true);
    int32_t barX = 400 - SdlPlatform::kScrollBarWidth + 8;
    windowClick(barX, 500 - 5);
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = -1;
    push(w);
    platform->pump();
    EXPECT_FALSE(events.has("scroll 1"));
    info = ScrollInfo{0, 600, 300, 0, 0};
    platform->setScrollInfo(info, kScrollRange | kScrollPage | kScrollPos, true);
    push(w);
    platform->pump();
    EXPECT_EQ(events.count("scroll 1"), 3); // a notch is three lines
    w.wheel.y = 1;
    push(w);
    platform->pump();
    EXPECT_EQ(events.count("scroll 0"), 3);
}

// ---- The menu ---------------------------------------------------------------------------------

TEST_F(Backend, MenuOpensWithAltMAndChoosesByLetter) {
    key(SDLK_m, KMOD_LALT);
    EXPECT_TRUE(platform->menuOpen());
    type("m"); // the letter that came with Alt+M is not typed anywhere
    key(SDLK_e);
    EXPECT_FALSE(platform->menuOpen());
    EXPECT_TRUE(events.has("command 509 0"));
    events.log.clear();
    key(SDLK_m, KMOD_LALT);
    key(SDLK_DOWN);
    key(SDLK_RETURN);
    EXPECT_TRUE(events.has("command 507 0"));
    events.log.clear();
    key(SDLK_m, KMOD_LALT);
    key(SDLK_ESCAPE);
    EXPECT_FALSE(platform->menuOpen());
    EXPECT_TRUE(events.log.empty());
    // While the menu is open the keys are the menu's.
    key(SDLK_m, KMOD_LALT);
    key(SDLK_PAGEDOWN);
    EXPECT_FALSE(events.has("key 34"));
    key(SDLK_ESCAPE);
}

TEST_F(Backend, MenuWorksWithTheMouse) {
    windowClick(10, 10); // the menu bar's title
    EXPECT_TRUE(platform->menuOpen());
    // Items are 19 pixels high below a 3-pixel border, under the 20-pixel bar: the
    // fourth item, "Exit", spans 20 + 3 + 57 to 20 + 3 + 76.
    windowClick(30, 20 + 3 + 57 + 9);
    EXPECT_FALSE(platform->menuOpen());
    EXPECT_TRUE(events.has("command 509 0"));
    windowClick(10, 10);
    windowClick(300, 300); // elsewhere: closes it and does nothing else
    EXPECT_FALSE(platform->menuOpen());
}

// ---- Posted events and timers ------------------------------------------------------------------

TEST_F(Backend, PostedScrollArrivesAfterTheCurrentEvent) {
    platform->postScroll(kScrollPageDown);
    EXPECT_TRUE(events.log.empty());
    platform->pump();
    EXPECT_TRUE(events.has("scroll 3"));
}

TEST_F(Backend, PostedCloseDestroysAndQuitEndsTheLoop) {
    Handle button = platform->createControl(ControlKind::PushButton, 1, "x", Rect{0, 0, 10, 10});
    platform->postClose();
    platform->pump();
    EXPECT_TRUE(events.has("destroy"));
    EXPECT_EQ(platform->window(), nullptr);
    SdlControlInfo info;
    EXPECT_FALSE(platform->controlInfo(button, &info)); // the children went with it
    platform->postQuit(3);
    EXPECT_EQ(platform->run(), 3);
}

TEST_F(Backend, TimerFiresOnTheLoopUntilKilled) {
    platform->setTimer(1, 20);
    uint32_t start = SDL_GetTicks();
    while (!events.has("timer 1") && SDL_GetTicks() - start < 2000) {
        platform->pumpUntilPresented(30);
    }
    EXPECT_TRUE(events.has("timer 1"));
    platform->killTimer(1);
    events.log.clear();
    SDL_Delay(60);
    platform->pump();
    EXPECT_FALSE(events.has("timer 1"));
    // A timer set again replaces the old one; killing it before it is due stops it.
    platform->setTimer(1, 30);
    platform->killTimer(1);
    SDL_Delay(60);
    platform->pump();
    EXPECT_FALSE(events.has("timer 1"));
}

TEST_F(Backend, TickCountIsTheTimeSinceTheSystemStarted) {
    // The random generator's first seed: the system's uptime, not the program's.
    auto boot = [] {
        timespec t{};
        clock_gettime(CLOCK_BOOTTIME, &t);
        return static_cast<uint64_t>(t.tv_sec) * 1000u +
               static_cast<uint64_t>(t.tv_nsec) / 1000000u;
    };
    uint64_t before = boot();
    uint32_t ticks = platform->tickCount();
    uint64_t after = boot();
    EXPECT_GE(ticks, static_cast<uint32_t>(before));
    EXPECT_LE(ticks, static_cast<uint32_t>(after));
    SDL_Delay(30);
    EXPECT_GE(platform->tickCount() - ticks, 30u);
}

// ---- Messages and the system -------------------------------------------------------------------

TEST_F(Backend, MessagesWithoutABoxGoToStandardErrorAndConfirmSaysNo) {
    testing::internal::CaptureStderr();
    platform->messageBox("Page buffer Overflow", nullptr);
    bool yes = platform->confirm("Do you really want to start again?", "Beginning of Book");
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(yes);
    EXPECT_NE(out.find("Page buffer Overflow"), std::string::npos);
    EXPECT_NE(out.find("Beginning of Book: Do you really want to start again?"), std::string::npos);
}

TEST_F(Backend, OsVersionIsTheKernelRelease) {
    struct utsname name;
    ASSERT_EQ(uname(&name), 0);
    int32_t major = -1;
    int32_t minor = -1;
    platform->osVersion(&major, &minor);
    int a = 0;
    int b = 0;
    ASSERT_EQ(std::sscanf(name.release, "%d.%d", &a, &b), 2);
    EXPECT_EQ(major, a);
    EXPECT_EQ(minor, b);
}

TEST_F(Backend, ControlsNeedTheWindow) {
    platform->postClose();
    platform->pump();
    EXPECT_EQ(platform->createControl(ControlKind::PushButton, 1, "x", Rect{0, 0, 10, 10}), 0);
    EXPECT_NE(platform->lastError(), 0u);
}

// ---- The saved-state file and the running copy -------------------------------------------------

class StateFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillmoor-state-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(previous), 0);
        std::remove((folder + "/Tav.dat").c_str());
        rmdir(folder.c_str());
    }
    std::string folder;
    char previous[4096];
};

TEST_F(StateFile, CreateNewLocksAndWritesInPlace) {
    SdlPlatform a(testOptions());
    SdlPlatform b(testOptions());
    ASSERT_TRUE(a.ready());
    EXPECT_FALSE(a.stateFileExists("Tav.dat"));
    EXPECT_FALSE(a.openStateFile("Tav.dat", false)); // nothing to open
    ASSERT_TRUE(a.openStateFile("Tav.dat", true));
    EXPECT_TRUE(b.stateFileExists("Tav.dat"));
    EXPECT_FALSE(b.openStateFile("Tav.dat", true));  // it exists
    EXPECT_FALSE(b.openStateFile("Tav.dat", false)); // it is held
    uint8_t record[100];
    for (int i = 0; i < 100; ++i) {
        record[i] = static_cast<uint8_t>(i);
    }
    ASSERT_TRUE(a.writeStateFile(record, 100));
    uint8_t shorter[72];
    std::memset(shorter, 0xAB, sizeof shorter);
    ASSERT_TRUE(a.writeStateFile(shorter, 72)); // at offset 0, not truncated
    uint8_t back[128] = {};
    EXPECT_EQ(a.readStateFile(back, 128), 100);
    EXPECT_EQ(back[0], 0xAB);
    EXPECT_EQ(back[71], 0xAB);
    EXPECT_EQ(back[72], 72);
    EXPECT_EQ(back[99], 99);
    a.closeStateFile();
    ASSERT_TRUE(b.openStateFile("Tav.dat", false)); // released with the close
    EXPECT_EQ(b.readStateFile(back, 72), 72);
    EXPECT_EQ(back[5], 0xAB);
    b.closeStateFile();
}

TEST_F(StateFile, MemoryStateFileForTheTools) {
    SdlOptions options = testOptions();
    options.memoryStateFile = true;
    SdlPlatform p(options);
    EXPECT_FALSE(p.stateFileExists("Tav.dat"));
    ASSERT_TRUE(p.openStateFile("Tav.dat", true));
    const uint8_t data[3] = {1, 2, 3};
    EXPECT_TRUE(p.writeStateFile(data, 3));
    uint8_t back[8] = {};
    EXPECT_EQ(p.readStateFile(back, 8), 3);
    p.closeStateFile();
    struct stat info;
    EXPECT_NE(stat("Tav.dat", &info), 0); // nothing on disk
}

TEST_F(StateFile, SecondCopyRaisesTheRunningWindow) {
    Events events;
    SdlOptions options = testOptions();
    options.raiseRetryMs = 100;
    SdlPlatform first(options);
    ASSERT_TRUE(first.ready());
    SdlPlatform second(options);
    EXPECT_FALSE(second.raiseRunningCopy("QuillmoorBackendTest")); // nobody holds the file
    // The copy that holds the file answers at once, before its window exists.
    ASSERT_TRUE(first.openStateFile("Tav.dat", true));
    EXPECT_TRUE(second.raiseRunningCopy("QuillmoorBackendTest"));
    first.pump();
    EXPECT_EQ(first.raiseCount(), 0); // nothing to raise yet
    first.setEventSink(&events);
    ASSERT_TRUE(first.createMainWindow("T", Rect{0, 0, 300, 320}, "&Menu", kMenu, 4));
    first.showMainWindow();
    first.pump();
    EXPECT_FALSE(second.raiseRunningCopy("SomeOtherClass"));
    // The first copy answers from its own thread; its loop then raises the window.
    int32_t paints = events.paints;
    EXPECT_TRUE(second.raiseRunningCopy("QuillmoorBackendTest"));
    first.pump();
    EXPECT_EQ(first.raiseCount(), 1);
    EXPECT_GT(events.paints, paints); // and it was painted afresh
    first.postClose();
    first.pump();
    EXPECT_TRUE(second.raiseRunningCopy("QuillmoorBackendTest")); // the file is still held
    first.closeStateFile();
    EXPECT_FALSE(second.raiseRunningCopy("QuillmoorBackendTest")); // gone with the file
}

TEST_F(StateFile, ACopyThatLosesTheRaceWaitsForTheWinnerToListen) {
    // The winner holds the file but is not yet listening when the loser asks.
    SdlOptions options = testOptions();
    SdlPlatform first(options);
    SdlPlatform second(options);
    ASSERT_TRUE(first.ready());
    uint32_t start = SDL_GetTicks();
    std::thread winner([&] {
        SDL_Delay(300);
        first.openStateFile("Tav.dat", true);
    });
    EXPECT_TRUE(second.raiseRunningCopy("QuillmoorBackendTest"));
    uint32_t waited = SDL_GetTicks() - start;
    winner.join();
    EXPECT_GE(waited, 250u);
    EXPECT_LT(waited, 2000u);
    first.closeStateFile();
    // Nobody there: it gives up after raiseRetryMs.
    options.raiseRetryMs = 200;
    SdlPlatform third(options);
    start = SDL_GetTicks();
    EXPECT_FALSE(third.raiseRunningCopy("QuillmoorBackendTest"));
    waited = SDL_GetTicks() - start;
    EXPECT_GE(waited, 200u);
    EXPECT_LT(waited, 1000u);
}

TEST_F(StateFile, AFailedWriteSaysWhy) {
    SdlPlatform p(testOptions());
    ASSERT_TRUE(p.ready());
    const uint8_t record[72] = {};
    EXPECT_FALSE(p.writeStateFile(record, 72)); // not open
    EXPECT_STREQ(p.stateFileError(), "the file is not open");
    ASSERT_TRUE(p.openStateFile("Tav.dat", true));
    EXPECT_TRUE(p.writeStateFile(record, 72));
    EXPECT_STREQ(p.stateFileError(), "");
    p.closeStateFile();
    // A device that is always full: the system's own reason.
    ASSERT_TRUE(p.openStateFile("/dev/full", false));
    EXPECT_FALSE(p.writeStateFile(record, 72));
    EXPECT_STREQ(p.stateFileError(), std::strerror(ENOSPC));
    p.closeStateFile();
}

} // namespace
} // namespace qm

namespace qm {
namespace {

// ---- Sound ------------------------------------------------------------------------------------

TEST(Sound, OneCueAtATimeFromTheEmbeddedWaves) {
    if (resources::wave("THEME_OPENING").data == nullptr ||
        resources::wave("JACKDAW_CALL").data == nullptr) {
        GTEST_SKIP() << "the sounds are not in this build";
    }
    SdlOptions options = testOptions();
    options.audio = true;
    options.audioDriver = "dummy";
    SdlPlatform platform(options);
    Events events;
    platform.setEventSink(&events);
    ASSERT_TRUE(platform.createMainWindow("T", Rect{0, 0, 300, 320}, "&Menu", kMenu, 4));
    platform.showMainWindow();
    platform.playSound("THEME_OPENING"); // a long tune
    platform.pump();                     // it starts once the window is presented
    ASSERT_TRUE(platform.audioOpen());
    uint32_t tune = platform.queuedAudioBytes();
    EXPECT_GT(tune, 0u);
    platform.playSound("jackdaw_call"); // a short call, named in any case, cuts it
    platform.pump();
    uint32_t call = platform.queuedAudioBytes();
    EXPECT_GT(call, 0u);
    EXPECT_LT(call, tune / 4);
    platform.stopSound();
    EXPECT_EQ(platform.queuedAudioBytes(), 0u);
    platform.playSound("THEME_OPENING");
    platform.pump();
    platform.playSound("NO_SUCH_SOUND"); // a missing sound is silence, and still a cut
    platform.pump();
    EXPECT_EQ(platform.queuedAudioBytes(), 0u);
}

// Every embedded sound, played in turn through the device (SDL's dummy driver, which takes
// the 48 kHz mono 16-bit asked for): each is queued whole, as long as its WAVE source, while
// the sounds kept for replay stay within the cache's cap; one freed on the way plays again
// as long as the first time.
TEST(Sound, EverySoundPlaysWholeWithinTheCacheCap) {
    if (resources::waveCount() == 0) {
        GTEST_SKIP() << "the sounds are not in this build";
    }
    SdlOptions options = testOptions();
    options.audio = true;
    options.audioDriver = "dummy";
    SdlPlatform platform(options);
    Events events;
    platform.setEventSink(&events);
    ASSERT_TRUE(platform.createMainWindow("T", Rect{0, 0, 300, 320}, "&Menu", kMenu, 4));
    platform.showMainWindow();
    size_t cap = platform.soundCache().cap();
    uint32_t firstLength = 0;
    for (int32_t i = 0; i < resources::waveCount(); ++i) {
        std::string name = resources::waveName(i);
        std::string path = std::string(QM_SOURCE_DIR) + "/resources/sounds/wav/" + name + ".wav";
        SDL_AudioSpec spec{};
        uint8_t* wave = nullptr;
        uint32_t waveBytes = 0;
        ASSERT_NE(SDL_LoadWAV(path.c_str(), &spec, &wave, &waveBytes), nullptr) << path;
        SDL_FreeWAV(wave);
        platform.playSound(name.c_str());
        platform.pump();
        ASSERT_TRUE(platform.audioOpen());
        const SDL_AudioSpec& device = platform.audioSpec();
        ASSERT_EQ(device.freq, 48000);
        ASSERT_EQ(device.channels, spec.channels);
        ASSERT_EQ(SDL_AUDIO_BITSIZE(device.format), SDL_AUDIO_BITSIZE(spec.format));
        // The WAVE's length at the device's rate; the dummy device plays in real time, so a
        // little may be gone already.
        double expected = static_cast<double>(waveBytes) * device.freq / spec.freq;
        double halfSecond = device.freq * SDL_AUDIO_BITSIZE(device.format) / 8.0 / 2;
        auto queued = static_cast<double>(platform.queuedAudioBytes());
        EXPECT_LE(queued, expected + 8) << name;
        EXPECT_GE(queued + halfSecond, expected) << name;
        EXPECT_TRUE(platform.soundCache().holds(name)) << name;
        EXPECT_TRUE(platform.soundCache().bytes() <= cap || platform.soundCache().count() == 1)
            << name << ": " << platform.soundCache().bytes() << " bytes kept";
        if (i == 0) {
            firstLength = static_cast<uint32_t>(expected);
        }
    }
    std::string first = resources::waveName(0);
    EXPECT_FALSE(platform.soundCache().holds(first)) << "every sound fits the cap: no test";
    platform.playSound(first.c_str());
    platform.pump();
    EXPECT_GE(platform.queuedAudioBytes() + 48000, firstLength);
    EXPECT_LE(platform.queuedAudioBytes(), firstLength + 8);
}

TEST(Sound, NoDeviceMeansSilenceNotAnError) {
    SdlOptions options = testOptions();
    options.audio = false;
    SdlPlatform platform(options);
    platform.playSound("THEME_OPENING");
    platform.pump();
    EXPECT_FALSE(platform.audioOpen());
    EXPECT_STREQ(platform.playingSound(), "THEME_OPENING");
    platform.stopSound();
    EXPECT_STREQ(platform.playingSound(), "");
}

} // namespace
} // namespace qm
