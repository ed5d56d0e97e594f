// The main window: its size and fonts from the screen, the icon bar, the keys, sizing
// limits, the timer and the end of the window.

#include <gtest/gtest.h>

#include <memory>

#include "fixture_book.h"
#include "shell/reader.h"

namespace qm {
namespace {

// Runs the main window against a headless platform that logs the calls it receives, then checks
// the log and the Reader's fields. SetUp gives each test a new platform and Reader but makes no
// window, so a test that needs one calls createMainWindow first and the others call a handler such
// as onSize or onKeyDown directly. The log grows through a test, so clearLog comes before a step
// whose calls are to be counted alone. The menu test stands apart and reads only a constant table.
struct MainWindowTest : ::testing::Test {
    HeadlessPlatform platform;
    // Declared after the platform it is built on, so it is destroyed first.
    std::unique_ptr<Reader> reader;
    void SetUp() override {
        platform.setBitmapCatalog(test::kBitmaps, sizeof test::kBitmaps / sizeof test::kBitmaps[0]);
        reader = std::make_unique<Reader>(test::kFixtureBook, platform);
    }
    // Finds the n-th call of one kind, counting from 0 and ignoring other kinds. The count drops
    // only on a matching kind, because && skips n-- otherwise: with n = 2, two matches are passed
    // over and the third is returned. Too few matches give null, so callers assert before they use
    // the result.
    const Call* nth(CallKind kind, int32_t n) const {
        for (int32_t i = 0; i < platform.callCount(); ++i) {
            if (platform.call(i).kind == kind && n-- == 0) {
                return &platform.call(i);
            }
        }
        return nullptr;
    }
};

TEST_F(MainWindowTest, SizeAndFontsFollowTheScreen) {
    struct Case {
        int32_t screenHeight;
        int32_t dpi;
        int32_t width, height;
        float points;
        int32_t fontHeight;
    };
    // The heights fit 92% of the screen with a floor of 320, the widths three quarters of that
    // height, both cut to whole pixels: 768 gives 706 and 529, while 300 would give 276 and so
    // becomes 320 by 240. Rows 599 and 600 stand on either side of the change from 10 to 16
    // points. Font heights are points * dpi / 72, rounded: 16 at 120 dpi is 26.67, so 27. The
    // minus sign asks Windows for an em height, not a cell height.
    const Case cases[] = {
        {768, 96, 529, 706, 16.0f, -21},  {599, 96, 413, 551, 10.0f, -13},
        {600, 96, 414, 552, 16.0f, -21},  {480, 96, 330, 441, 10.0f, -13},
        {300, 96, 240, 320, 10.0f, -13},  {768, 120, 529, 706, 16.0f, -27},
        {480, 120, 330, 441, 10.0f, -17}, {1080, 96, 744, 993, 16.0f, -21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenHeight << " at " << c.dpi << " dpi");
        HeadlessPlatform p;
        p.setBitmapCatalog(test::kBitmaps, sizeof test::kBitmaps / sizeof test::kBitmaps[0]);
        p.screenHeightValue = c.screenHeight;
        p.dpiValue = c.dpi;
        Reader r(test::kFixtureBook, p);
        ASSERT_TRUE(createMainWindow(r));
        const Call* made = p.lastCall(CallKind::CreateMainWindow);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->rect.left, 20);
        EXPECT_EQ(made->rect.top, 0);
        EXPECT_EQ(made->rect.right - made->rect.left, c.width);
        EXPECT_EQ(made->rect.bottom - made->rect.top, c.height);
        EXPECT_STREQ(made->text, "Fixture");
        EXPECT_STREQ(made->caption, "&Menu");
        // The same count that the MainMenu test expects of kMainMenuCount.
        EXPECT_EQ(made->value, 9);
        EXPECT_EQ(r.window.pageFontPoints, c.points);
        // Bold first, then light, both at the same height.
        ASSERT_GE(p.countCalls(CallKind::CreateFont), 2);
        int32_t first = 0;
        // Needs no bound of its own: the assertion above has already proved that a CreateFont call
        // exists.
        while (p.call(first).kind != CallKind::CreateFont) {
            ++first;
        }
        EXPECT_EQ(p.call(first).id, c.fontHeight);
        EXPECT_EQ(p.call(first).value, 700);
        EXPECT_EQ(r.window.boldFont, p.call(first).handle);
        // Taking the last call also proves that no other font is created after the light one.
        const Call* light = p.lastCall(CallKind::CreateFont);
        EXPECT_EQ(light->id, c.fontHeight);
        EXPECT_EQ(light->value, 300);
        EXPECT_EQ(r.window.lightFont, light->handle);
    }
}

TEST_F(MainWindowTest, CreationRecordsTheClientAreaThenShowsAndPaints) {
    Reader& r = *reader;
    // Starts at a value other than the expected 0, so that the check below proves that creation
    // resets it.
    r.layout.layoutBold = 1;
    ASSERT_TRUE(createMainWindow(r));
    Rect client = platform.clientRect();
    EXPECT_EQ(r.window.clientRect.right, client.right);
    EXPECT_EQ(r.window.clientRect.bottom, client.bottom);
    EXPECT_EQ(r.window.pageRect.right, client.right);
    EXPECT_EQ(r.window.pageRect.bottom, client.bottom - 25);
    EXPECT_EQ(r.layout.layoutBold, 0);
    // Shown after creation, then updated so that the first page is built.
    int32_t shown = -1;
    for (int32_t i = 0; i < platform.callCount(); ++i) {
        if (platform.call(i).kind == CallKind::ShowMainWindow) {
            shown = i;
        }
    }
    // Also fails when no show was logged, since shown is then still -1.
    ASSERT_GT(shown, 0);
    EXPECT_EQ(platform.call(0).kind, CallKind::CreateMainWindow);
    // Keeps the next line from reading past the end of the log.
    ASSERT_LT(shown + 1, platform.callCount());
    EXPECT_EQ(platform.call(shown + 1).kind, CallKind::Update);
}

TEST_F(MainWindowTest, TheIconBarHasSixPictureButtonsAlongTheBottom) {
    Reader& r = *reader;
    ASSERT_TRUE(createMainWindow(r));
    Rect client = platform.clientRect();
    // Whole-number division: at creation all six buttons get this same width, and up to five
    // pixels may stay free at the right. Only a later onSize gives the remainder to the last
    // button.
    int32_t w = client.right / 6;
    struct Expected {
        const char* text;
        int32_t command;
        uint16_t picture;
        uint16_t disabled;
    };
    const Expected buttons[] = {
        {"?", 513, 1112, 0},       {"Rstrt", 502, 1107, 0},   {"Info", 501, 1108, 0},
        {"Rtrn", 510, 1109, 1113}, {"Prev", 512, 1110, 1114}, {"Next", 511, 1111, 1115},
    };
    // Button by button, the enabled picture and then the disabled one. The first three buttons
    // have no disabled picture and load one each, the last three load two, which makes nine.
    const uint16_t loadOrder[] = {1112, 1107, 1108, 1109, 1113, 1110, 1114, 1111, 1115};
    for (int32_t i = 0; i < 9; ++i) {
        const Call* load = nth(CallKind::LoadBitmap, i);
        ASSERT_NE(load, nullptr);
        EXPECT_EQ(load->id, loadOrder[i]);
    }
    for (int32_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(buttons[k].text);
        const Call* made = nth(CallKind::CreateControl, k);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->value, static_cast<int32_t>(ControlKind::IconButton));
        EXPECT_EQ(made->id, buttons[k].command);
        EXPECT_STREQ(made->text, buttons[k].text);
        EXPECT_EQ(made->rect.left, k * w);
        EXPECT_EQ(made->rect.right, k * w + w);
        EXPECT_EQ(made->rect.top, client.bottom - 25);
        EXPECT_EQ(made->rect.bottom, client.bottom);
        EXPECT_EQ(r.window.iconButtons[k], made->handle);
        // Every button starts with its enabled picture.
        const Call* image = nth(CallKind::SetButtonImage, k);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->handle, made->handle);
        // The call carries the picture's number in mask and the loaded bitmap's handle in value.
        EXPECT_EQ(image->mask, buttons[k].picture);
        EXPECT_EQ(image->value, r.window.iconPictures[k]);
        if (buttons[k].disabled == 0) {
            EXPECT_EQ(r.window.iconDisabledPictures[k], 0);
        } else {
            EXPECT_NE(r.window.iconDisabledPictures[k], 0);
        }
    }
}

TEST_F(MainWindowTest, LayingOutTheIconBarGivesTheLastButtonWhatIsLeft) {
    Reader& r = *reader;
    for (int32_t k = 0; k < 6; ++k) {
        // Made-up handles stand in for real buttons, so the layout can be tested without creating
        // a window and each move can be matched to its button.
        r.window.iconButtons[k] = 100 + k;
    }
    // 530 / 6 is 88, so five buttons take 440 and the last gets the remaining 90. The bar's 25
    // pixels leave 375 for the page.
    r.onSize(530, 400);
    EXPECT_EQ(r.window.pageRect.right, 530);
    EXPECT_EQ(r.window.pageRect.bottom, 375);
    const int32_t lefts[] = {0, 88, 176, 264, 352, 440};
    const int32_t widths[] = {88, 88, 88, 88, 88, 90};
    for (int32_t k = 0; k < 6; ++k) {
        const Call* move = nth(CallKind::MoveControl, k);
        ASSERT_NE(move, nullptr);
        EXPECT_EQ(move->handle, 100 + k);
        EXPECT_EQ(move->rect.left, lefts[k]);
        EXPECT_EQ(move->rect.right - move->rect.left, widths[k]);
        EXPECT_EQ(move->rect.top, 375);
        EXPECT_EQ(move->rect.bottom, 400);
        EXPECT_EQ(move->value, 1); // repainted
    }
}

TEST_F(MainWindowTest, SixKeysScrollAndTheOthersAreLeftAlone) {
    struct Case {
        int32_t key;
        int32_t request; // -1: not used
    };
    const Case cases[] = {
        {0x21, 2}, {0x22, 3},  {0x23, 7},  {0x24, 6},  {0x26, 0},
        {0x28, 1}, {0x25, -1}, {0x27, -1}, {0x0D, -1}, {'A', -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Empties the log so that call 0 below belongs to this key.
        platform.clearLog();
        bool used = reader->onKeyDown(c.key);
        EXPECT_EQ(used, c.request >= 0);
        if (c.request >= 0) {
            ASSERT_EQ(platform.callCount(), 1);
            EXPECT_EQ(platform.call(0).kind, CallKind::PostScroll);
            EXPECT_EQ(platform.call(0).id, c.request);
        } else {
            // An unused key must leave no trace, besides returning false.
            EXPECT_EQ(platform.callCount(), 0);
        }
    }
}

TEST_F(MainWindowTest, AProposedRectangleIsClampedToTheSizeLimits) {
    struct Case {
        Rect proposed;
        Rect result;
    };
    // Width is held between 200 and 400, height only from below at 200, as the 900 row shows. Left
    // and top stay and the far edges move: 10 to 160 is 150 wide, so right becomes 10 + 200 = 210.
    const Case cases[] = {
        {{10, 20, 160, 170}, {10, 20, 210, 220}}, {{10, 20, 510, 420}, {10, 20, 410, 420}},
        {{0, 0, 300, 900}, {0, 0, 300, 900}},     {{0, 0, 200, 200}, {0, 0, 200, 200}},
        {{0, 0, 400, 199}, {0, 0, 400, 200}},     {{5, 5, 406, 500}, {5, 5, 405, 500}},
    };
    for (const Case& c : cases) {
        // A copy, because onSizing changes the rectangle in place.
        Rect r = c.proposed;
        reader->onSizing(&r);
        EXPECT_EQ(r.left, c.result.left);
        EXPECT_EQ(r.top, c.result.top);
        EXPECT_EQ(r.right, c.result.right);
        EXPECT_EQ(r.bottom, c.result.bottom);
    }
}

TEST_F(MainWindowTest, AnyTimerStepsTheOpeningSequence) {
    for (int32_t id : {1, 7}) {
        platform.clearLog();
        // Cleared for both ids, so the second pass cannot succeed on the flag set by the first.
        reader->state.rebuildRequested = 0;
        reader->onTimer(id);
        ASSERT_GE(platform.callCount(), 1);
        EXPECT_EQ(platform.call(0).kind, CallKind::KillTimer);
        // Timer 1 is the one stopped, even when the id passed in was 7.
        EXPECT_EQ(platform.call(0).id, 1);
        EXPECT_EQ(reader->state.rebuildRequested, 1);
        EXPECT_EQ(platform.countCalls(CallKind::Invalidate), 1);
    }
}

TEST_F(MainWindowTest, OnlyOwnerDrawnButtonsAreDrawn) {
    Reader& r = *reader;
    r.onDrawItem(518, 7, Rect{0, 0, 40, 20});
    r.onDrawItem(4000, 7, Rect{0, 0, 40, 20});
    // The log was not cleared, so this also requires that setting up the Reader made no logged
    // call.
    EXPECT_EQ(platform.callCount(), 0);
}

TEST_F(MainWindowTest, DestroyingTheWindowDeletesBothFontsAndEndsTheLoop) {
    Reader& r = *reader;
    ASSERT_TRUE(createMainWindow(r));
    // Copied before the close, so the comparison does not depend on what destruction leaves in the
    // fields.
    Handle bold = r.window.boldFont;
    Handle light = r.window.lightFont;
    platform.clearLog();
    platform.closeWindow();
    ASSERT_EQ(platform.countCalls(CallKind::DeleteFont), 2);
    // The fonts go in the reverse of the order in which they were created.
    EXPECT_EQ(nth(CallKind::DeleteFont, 0)->handle, light);
    EXPECT_EQ(nth(CallKind::DeleteFont, 1)->handle, bold);
    EXPECT_TRUE(platform.quitPosted());
    EXPECT_EQ(platform.exitCode(), 0);
}

TEST(MainMenu, NineItemsInOrder) {
    struct Expected {
        int32_t id;
        const char* text;
    };
    // The ids skip 505, so an id cannot be worked out from its position. 501 and 502 are also the
    // commands of the Info and Rstrt buttons in the icon bar.
    const Expected items[] = {
        {500, "Start at the &Beginning"},
        {501, "&Information"},
        {502, "&Restart"},
        {503, "&Objective"},
        {504, "&Sounds"},
        {506, "&Hints"},
        {507, "&About ..."},
        {508, "&Credits"},
        {509, "&Exit"},
    };
    // Must be an ASSERT: with a shorter table the loop would read past its end.
    ASSERT_EQ(kMainMenuCount, 9);
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(kMainMenu[i].id, items[i].id);
        EXPECT_STREQ(kMainMenu[i].text, items[i].text);
    }
}

} // namespace
} // namespace qm
