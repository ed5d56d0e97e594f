// The SDL backend against the platform interface, on SDL's offscreen video driver with
// the software renderer: the window and its painting, bitmaps, the scroll bar, the menu,
// posted events and timers, and messages and the system, checked by their pixels and
// events. The controls, the saved-state file and the sound have test files of their own.

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/test/sdl_backend_fixture.h"
#include "resources/resources.h"

namespace qm {
namespace {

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

} // namespace
} // namespace qm
