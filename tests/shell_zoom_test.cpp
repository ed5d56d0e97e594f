// The zoom: the settings file that keeps it (and every way it can be bad), its steps, and
// the window it makes: fonts, pictures, icon bar and size as if the dpi were multiplied.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "shell/reader.h"
#include "shell_test_books.h"

namespace qm {
namespace {

// Checks the zoom from the settings text up to the window on screen. The first tests call the
// parser, the formatter and the step function directly. The ZoomedReader tests then start a whole
// Reader on a headless platform, change the zoom or the dpi, and read fonts, pictures, icon bar
// and frame back from the call log. Whatever start-up reads, such as the settings file, the dpi
// and the work area, has to be set before start() is called.
int32_t parse(const char* text) {
    return parseSettingsZoom(text, static_cast<int32_t>(std::strlen(text)));
}

TEST(SettingsFile, OnlyAWholeNumberInRangeUnderReaderIsAZoom) {
    struct Case {
        const char* text;
        int32_t zoom;
    };
    // Spaces and letter case do not matter, and 100 is the answer to everything unusable. 49 and
    // 301 lie just outside the range, while 50 and 300 are accepted. A later zoom line replaces an
    // earlier one even when it is bad: 150 then abc gives 100, abc then 120 gives 120.
    const Case cases[] = {
        {"", 100},
        {"\n\n", 100},
        {"[reader]\nzoom=150\n", 150},
        {"[reader]\r\nzoom = 200\r\n", 200},
        {"  [ Reader ]  \n  ZOOM=  50  \n", 50},
        {"# mine\n; also mine\n[reader]\n\nzoom=300", 300},
        {"[other]\nzoom=150\n[reader]\nlook=plain\n", 100}, // another section's zoom
        {"zoom=150\n", 100},                                // outside any section
        {"[reader]\nzoom=49\n", 100},
        {"[reader]\nzoom=301\n", 100},
        {"[reader]\nzoom=-100\n", 100},
        {"[reader]\nzoom=150x\n", 100},
        {"[reader]\nzoom=1.5\n", 100},
        {"[reader]\nzoom=99999\n", 100},
        {"[reader]\nzoom=\n", 100},
        {"[reader]\nzoom=150\nzoom=abc\n", 100}, // the last line says
        {"[reader]\nzoom=abc\nzoom=120\n", 120},
        {"[reader\nzoom=150\n", 100},
        {"\x01\xff\xfe[reader]\x00zoom=150", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(c.text), c.zoom);
    }
    // A negative length is how a failed read is passed on, and it outweighs the good text beside
    // it.
    EXPECT_EQ(parseSettingsZoom("[reader]\nzoom=150\n", -1), 100); // unreadable
    EXPECT_EQ(parseSettingsZoom(nullptr, 10), 100);
    // A length is a length: what lies beyond it is not read.
    EXPECT_EQ(parseSettingsZoom("[reader]\nzoom=150\n", 16), 100);
    // The section line is 9 characters with its newline and zoom=150 is 8, so 17 just covers the
    // number. At 16 the parser sees zoom=15, which is below 50 and gives 100.
    EXPECT_EQ(parseSettingsZoom("[reader]\nzoom=150\n", 17), 150);
}

TEST(SettingsFile, WhatIsWrittenReadsBackAsTheSameZoom) {
    char text[kSettingsSize];
    // Goes through all 251 values, not just the multiples of ten that the keys reach, since a user
    // may write any of them by hand.
    for (int32_t zoom = kZoomMinimum; zoom <= kZoomMaximum; ++zoom) {
        int32_t n = formatSettings(zoom, text);
        // The returned length leaves out the terminating zero, and so can go straight to the
        // parser.
        ASSERT_EQ(n, static_cast<int32_t>(std::strlen(text)));
        ASSERT_EQ(parseSettingsZoom(text, n), zoom);
    }
    formatSettings(120, text);
    // The leading newline in the pattern means that the section cannot be the first thing in the
    // text.
    EXPECT_NE(std::strstr(text, "\n[reader]\nzoom=120\n"), nullptr);
}

TEST(Zoom, StepsOfTenWithinFiftyToThreeHundred) {
    struct Case {
        int32_t zoom;
        int32_t up, down;
    };
    // A step goes to the next multiple of ten, not ten further: 155 goes to 160 or 150. Values out
    // of range are brought to the nearest limit first, so 20 counts as 50 and steps up to 60, and
    // 900 counts as 300 and steps down to 290.
    const Case cases[] = {
        {100, 110, 90}, {50, 60, 50},    {300, 300, 290}, {155, 160, 150},
        {51, 60, 50},   {299, 300, 290}, {20, 60, 50},    {900, 300, 290},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(zoomStep(c.zoom, true), c.up);
        EXPECT_EQ(zoomStep(c.zoom, false), c.down);
    }
    int32_t steps = 0;
    // Ends only if each step moves forward: (300 - 50) / 10 = 25.
    for (int32_t z = kZoomMinimum; z < kZoomMaximum; z = zoomStep(z, true)) {
        ++steps;
    }
    EXPECT_EQ(steps, 25);
}

// Holds one platform and one Reader, with helpers that read the newest result from the log. SetUp
// only prepares the platform; start() is separate so that a test can first put settings, dpi or
// work area in place.
struct ZoomedReader : ::testing::Test {
    Book book = test::withFullParagraphs(test::kFixtureBook);
    HeadlessPlatform platform;
    std::unique_ptr<Reader> reader;
    void SetUp() override {
        platform.setBitmapCatalog(test::kBitmaps, sizeof test::kBitmaps / sizeof test::kBitmaps[0]);
        // Large enough for the biggest window asked for at 200%, 1058 by 1412, so that the work
        // area does not cut it. The key test sets a smaller one on purpose.
        platform.workArea = Rect{0, 0, 2560, 1440};
    }
    void start() {
        reader = std::make_unique<Reader>(book, platform);
        int32_t code = -1;
        ASSERT_TRUE(startUp(*reader, &code));
    }
    // The em height of the newest font, negative as Windows expects it. Needs a font to exist, so
    // call it after start().
    int32_t fontHeight() const { return platform.lastCall(CallKind::CreateFont)->id; }
    // The presents screen's logo, 225 by 150 at its own size.
    Size logo() const {
        // Runs backwards from the last call to index 0, so the latest drawing is found first. If
        // the logo was never drawn, the size is 0 by 0.
        for (int32_t i = platform.callCount(); i-- > 0;) {
            const Call& c = platform.call(i);
            if (c.kind == CallKind::DrawBitmap && c.id == 1705) {
                return Size{c.rect.right - c.rect.left, c.rect.bottom - c.rect.top};
            }
        }
        return Size{0, 0};
    }
    // Follows the first button only and keeps its last move, so the result is the present height
    // after several layouts; 0 means that the bar was never laid out.
    int32_t iconBarHeight() const {
        const Call* move = nullptr;
        for (int32_t i = 0; i < platform.callCount(); ++i) {
            const Call& c = platform.call(i);
            if (c.kind == CallKind::MoveControl && c.handle == reader->window.iconButtons[0]) {
                move = &c;
            }
        }
        return move != nullptr ? move->rect.bottom - move->rect.top : 0;
    }
};

TEST_F(ZoomedReader, ABadSettingsFileStartsAtOneHundredAndTheNextWriteIsSound) {
    struct Case {
        const char* name;
        const char* text; // null: no file
        bool unreadable;
    };
    const Case cases[] = {
        {"missing", nullptr, false},
        {"empty", "", false},
        {"unreadable", "[reader]\nzoom=200\n", true},
        {"nonsense",
         "\x7f"
         "ELF\x02\x01\x01 zoom zoom",
         false},
        {"out of range", "[reader]\nzoom=1000\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The platform is rebuilt in place, which gives the row an empty log and no settings file.
        // SetUp has to follow, as the new platform lacks the catalog and the work area.
        platform.~HeadlessPlatform();
        new (&platform) HeadlessPlatform();
        SetUp();
        if (c.text != nullptr) {
            platform.setSettingsFile(c.text);
        }
        // This row's text holds a good 200, so ending at 100 shows that the failed read decided,
        // not the text.
        platform.settingsUnreadable = c.unreadable;
        start();
        EXPECT_EQ(reader->window.zoom, 100);
        const Call* made = platform.lastCall(CallKind::CreateMainWindow);
        EXPECT_EQ(made->rect.right - made->rect.left, 529);
        EXPECT_EQ(made->rect.bottom - made->rect.top, 706);
        EXPECT_EQ(fontHeight(), -21);
        // At 96 dpi and 100% nothing needs scaling, so start-up must make neither of these calls.
        EXPECT_EQ(platform.countCalls(CallKind::ResizeMainWindow), 0);
        EXPECT_EQ(platform.countCalls(CallKind::SetImageScale), 0);
        EXPECT_EQ(platform.countCalls(CallKind::WriteSettings), 0); // nothing is lost yet

        EXPECT_TRUE(reader->onKeyDown(kKeyPlus | kKeyControl));
        EXPECT_EQ(reader->window.zoom, 110);
        ASSERT_EQ(platform.countCalls(CallKind::WriteSettings), 1);
        ASSERT_TRUE(platform.settingsPresent());
        const char* written = platform.settingsText();
        EXPECT_EQ(parseSettingsZoom(written, static_cast<int32_t>(std::strlen(written))), 110);
        // The saved state keeps its 72 bytes, the zoom is not among them.
        platform.closeWindow();
        shutDown(*reader);
        EXPECT_EQ(platform.stateFileSize(), SAVED_STATE_SIZE);
    }
}

TEST_F(ZoomedReader, FontsPicturesIconBarAndWindowFollowTheDpiTimesTheZoom) {
    struct Case {
        int32_t dpi;
        int32_t zoom; // from the settings file
        int32_t font; // the em height of 16 points
        int32_t scale;
        int32_t width, height; // the window's outer size asked for
    };
    // The font is 16 * dpi * zoom / 100 / 72, rounded: 144 dpi at 200% counts as 288 dpi and gives
    // 64. The scale is dpi * zoom / 96, here 300. The window's size follows the zoom alone: 529 by
    // 706 at 192 dpi too, and 264 by 353 at 50%.
    const Case cases[] = {
        {96, 100, -21, 100, 529, 706},   {144, 100, -32, 150, 529, 706},
        {192, 100, -43, 200, 529, 706},  {96, 50, -11, 50, 264, 353},
        {96, 200, -43, 200, 1058, 1412}, {144, 200, -64, 300, 1058, 1412},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dpi << " dpi, zoom " << c.zoom);
        platform.~HeadlessPlatform();
        new (&platform) HeadlessPlatform();
        SetUp();
        platform.dpiValue = c.dpi;
        // Rows at 100 run without a file and so cover the default as well.
        if (c.zoom != 100) {
            char text[kSettingsSize];
            formatSettings(c.zoom, text);
            platform.setSettingsFile(text);
        }
        start();
        EXPECT_EQ(fontHeight(), c.font);
        EXPECT_EQ(pictureScale(*reader), c.scale);
        EXPECT_EQ(platform.imageScale(), c.scale);
        Size picture = logo();
        // Pictures round to the nearest pixel, the icon bar rounds down: at 150% the logo is 338
        // wide and the bar 37 high.
        EXPECT_EQ(picture.width, (225 * c.scale + 50) / 100);
        EXPECT_EQ(picture.height, (150 * c.scale + 50) / 100);
        EXPECT_EQ(iconBarHeight(), 25 * c.scale / 100);
        Rect frame = platform.mainFrame();
        EXPECT_EQ(frame.right - frame.left, c.width);
        EXPECT_EQ(frame.bottom - frame.top, c.height);
        // The proportions of text and picture stay as they are at 96 dpi.
        double ratio = static_cast<double>(picture.width) / -fontHeight();
        // Rounding to whole pixels needs this tolerance. The 50% row is the furthest off: 113 / 11
        // against 225 / 21 is about 0.96.
        EXPECT_NEAR(ratio / (225.0 / 21), 1.0, 0.05);
    }
}

TEST_F(ZoomedReader, TheKeysStepTheZoomWithinTheWorkAreaAndCtrlZeroResetsIt) {
    platform.workArea = Rect{0, 0, 1024, 768};
    start();
    Reader& r = *reader;
    int32_t pending = r.state.pendingScreen;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(r.onKeyDown(kKeyAdd | kKeyControl));
    }
    EXPECT_EQ(r.window.zoom, 130);
    EXPECT_EQ(fontHeight(), -28); // 124 dpi
    Rect frame = platform.mainFrame();
    // 706 * 1.3 is 917, more than the 768 available. The width, 529 * 1.3 = 687, fits in 1024 and
    // is not reduced along with the height.
    EXPECT_EQ(frame.bottom - frame.top, 768); // 917 asked for: the work area's height
    EXPECT_EQ(frame.right - frame.left, 687);
    EXPECT_EQ(r.window.clientRect.right, platform.clientRect().right);
    // The page was laid out again: the logo at 130%, and still the presents screen.
    EXPECT_EQ(logo().width, (225 * 130 + 50) / 100);
    EXPECT_EQ(r.state.pendingScreen, pending);

    EXPECT_TRUE(r.onKeyDown('0' | kKeyControl));
    EXPECT_EQ(r.window.zoom, 100);
    EXPECT_EQ(fontHeight(), -21);
    frame = platform.mainFrame();
    EXPECT_EQ(frame.right - frame.left, 529);
    // Back to 706 although the height had been cut to 768: the size is worked out from the
    // unzoomed one, not from the present frame.
    EXPECT_EQ(frame.bottom - frame.top, 706);
    EXPECT_EQ(platform.imageScale(), 100);
    // Five presses reach 50. The other three change nothing, and the write count below shows that
    // they write nothing.
    for (int i = 0; i < 8; ++i) {
        r.onKeyDown(kKeyMinus | kKeyControl);
    }
    EXPECT_EQ(r.window.zoom, 50);
    int32_t writes = platform.countCalls(CallKind::WriteSettings);
    EXPECT_EQ(writes, 3 + 1 + 5); // one each time the zoom changed
    // Minus or 0 alone, or with Shift, are no zoom.
    EXPECT_FALSE(r.onKeyDown(kKeyMinus));
    EXPECT_FALSE(r.onKeyDown('0' | kKeyShift));
    EXPECT_EQ(r.window.zoom, 50);
    // A settings file that cannot be written loses nothing but the zoom of the next run.
    platform.settingsUnwritable = true;
    EXPECT_TRUE(r.onKeyDown(kKeyPlus | kKeyControl));
    // The new zoom holds for this run although it could not be saved.
    EXPECT_EQ(r.window.zoom, 60);
}

TEST_F(ZoomedReader, AScreenOfAnotherResolutionRescalesTheWindowButKeepsTheZoom) {
    char text[kSettingsSize];
    formatSettings(150, text);
    platform.setSettingsFile(text);
    start();
    Reader& r = *reader;
    EXPECT_EQ(fontHeight(), -32);
    int32_t writes = platform.countCalls(CallKind::WriteSettings);
    int32_t resizes = platform.countCalls(CallKind::ResizeMainWindow);
    // 192 dpi at 150% counts as 288 dpi, so the scale is 300: the logo is 225 * 3 = 675 wide and
    // the bar 25 * 3 = 75 high.
    r.onDpiChanged(192); // the window moved to a 192-dpi monitor
    EXPECT_EQ(r.window.zoom, 150);
    EXPECT_EQ(fontHeight(), -64); // 288 dpi
    EXPECT_EQ(platform.imageScale(), 300);
    EXPECT_EQ(logo().width, 675);
    EXPECT_EQ(iconBarHeight(), 75);
    // The system proposes the window's new size itself; the zoom file is not touched.
    EXPECT_EQ(platform.countCalls(CallKind::WriteSettings), writes);
    EXPECT_EQ(platform.countCalls(CallKind::ResizeMainWindow), resizes);
    int32_t fonts = platform.countCalls(CallKind::CreateFont);
    // Neither the dpi already in use nor a dpi of 0 may rebuild the fonts.
    r.onDpiChanged(192);
    r.onDpiChanged(0);
    EXPECT_EQ(platform.countCalls(CallKind::CreateFont), fonts);
}

} // namespace
} // namespace qm
