// Line layout on the headless metrics: fitting text, flushing the pending line, tab stops,
// line heights, the limits of a line, and placing the page's controls.

#include <cstring>
#include <string>
#include <vector>

#include "page_fixture.h"

namespace qm {
namespace {

constexpr uint32_t kPieceFlags = kTextNoPrefix | kTextSingleLine | kTextVCentre;

struct PageLayout : test::PageFixture {
    // A pass with the given right limit (the margins and origin as a paint sets them).
    void passWith(int32_t rightLimit) {
        LayoutState& layout = reader->layout;
        layout.currentX = kLeftMargin;
        layout.currentY = 0;
        layout.leftMargin = kLeftMargin;
        layout.rightLimit = rightLimit;
        layOutPage(*reader);
    }
    std::vector<int32_t> drawnLengths() const {
        std::vector<int32_t> out;
        for (const Call& c : calls(CallKind::DrawText)) {
            out.push_back(c.value);
        }
        return out;
    }
    std::vector<int32_t> drawnTops() const {
        std::vector<int32_t> out;
        for (const Call& c : calls(CallKind::DrawText)) {
            out.push_back(c.rect.top);
        }
        return out;
    }
};

// ---- fitText ------------------------------------------------------------------------------

struct FitCase {
    const char* text;
    int32_t width;
    int32_t lineHeight;
    int32_t result;
    const char* out;
    int32_t widthAfter;
    int32_t lineHeightAfter;
};

TEST_F(PageLayout, FitTextBreaksAfterBlanksAndNeedsStrictlyLessRoom) {
    const FitCase cases[] = {
        // Room for 'one two ' (56) but not for the whole text (91).
        {"one two three", 60, 16, 8, "one two ", 56, 25},
        {"one two three", 91, 16, 8, "one two ", 56, 25},
        {"one two three", 92, 16, 13, "one two three", 91, 25},
        {"word", 29, 16, 4, "word", 28, 25},
        {"word", 28, 16, 0, "", 28, 16},    // exactly as wide as the room: no fit
        {"one two", 28, 16, 0, "", 28, 16}, // 'one ' exactly fills the room
        {"one two", 29, 16, 4, "one ", 28, 25},
        {"one two", 40, 30, 4, "one ", 28, 30}, // a taller line stays as tall
        {"", 100, 16, 0, "", 100, 16},
        {"a  b", 20, 16, 2, "a ", 14, 25}, // 'a  ' is 21: the second blank does not fit
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
        int32_t width = c.width;
        int32_t lineHeight = c.lineHeight;
        char out[kFitBufferSize];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(fitText(*reader, out, c.text, lineHeight, width, reader->window.lightFont),
                  c.result);
        EXPECT_STREQ(out, c.out);
        EXPECT_EQ(width, c.widthAfter);
        EXPECT_EQ(lineHeight, c.lineHeightAfter);
    }
}

TEST_F(PageLayout, FitTextMeasuresInTheFontItIsGiven) {
    int32_t width = 60;
    int32_t lineHeight = 16;
    char out[kFitBufferSize];
    // Bold is 8 a character: 'one two ' is 64, too wide; 'one ' is 32.
    EXPECT_EQ(fitText(*reader, out, "one two three", lineHeight, width, reader->window.boldFont),
              4);
    EXPECT_EQ(width, 32);
}

TEST_F(PageLayout, FitTextNeverWritesPastItsBuffer) {
    struct Case {
        std::string text;
        int32_t result;
    };
    const Case cases[] = {
        {std::string(600, 'x'), 0},         // a run longer than the buffer: wider than any line
        {"ab " + std::string(600, 'x'), 3}, // the break before the run
        {std::string(499, 'x'), 499},       // just fits with its NUL
        {std::string(500, 'x'), 0},         {std::string(498, 'x') + " tail", 499},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        char out[kFitBufferSize + 8];
        std::memset(out, '#', sizeof out);
        int32_t width = 1000000;
        int32_t lineHeight = 16;
        EXPECT_EQ(
            fitText(*reader, out, c.text.c_str(), lineHeight, width, reader->window.lightFont),
            c.result);
        EXPECT_EQ(std::strlen(out), static_cast<size_t>(c.result));
        for (int32_t i = kFitBufferSize; i < kFitBufferSize + 8; ++i) {
            EXPECT_EQ(out[i], '#');
        }
    }
}

// ---- flushLine ----------------------------------------------------------------------------

TEST_F(PageLayout, FlushedLinesStartByTheirAlignment) {
    // The line: a text piece, a tab gap of 20 and a text piece of 30.
    struct Case {
        int16_t alignment;
        int32_t firstWidth;
        int32_t rightLimit;
        int32_t startX;
    };
    const Case cases[] = {
        {0, 50, 276, 24},   {1, 50, 276, 88}, {2, 50, 276, 176}, // a total of 100
        {1, 51, 276, 87},                                        // (276 - 101) / 2 drops the half
        {1, 151, 100, -50},                                      // and truncates towards zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment * 1000 + c.firstWidth);
        Reader& r = *reader;
        platform.clearLog();
        r.layout.alignment = c.alignment;
        r.layout.rightLimit = c.rightLimit;
        r.layout.currentY = 10;
        r.layout.lineHeight = 25;
        r.pending.items[0] =
            PendingItem{kItemText, 3, static_cast<int16_t>(c.firstWidth), "abc", 0};
        r.pending.items[1] = PendingItem{kItemTab, 0, 20, nullptr, 0};
        r.pending.items[2] = PendingItem{kItemText, 1, 30, "d", 0};
        r.pending.count = 3;
        r.pending.poolCount = 6;
        flushLine(r);
        std::vector<Call> drawn = calls(CallKind::DrawText);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].rect.left, c.startX);
        EXPECT_EQ(drawn[0].rect.top, 10);
        EXPECT_EQ(drawn[0].rect.right, c.rightLimit);
        EXPECT_EQ(drawn[0].rect.bottom, 35);
        EXPECT_EQ(drawn[0].mask, kPieceFlags);
        EXPECT_STREQ(drawn[0].text, "abc");
        EXPECT_EQ(drawn[1].rect.left, c.startX + c.firstWidth + 20);
        EXPECT_EQ(r.pending.count, 0);
        EXPECT_EQ(r.pending.poolCount, 0);
    }
}

// ---- Tabs, breaks and line heights --------------------------------------------------------

TEST_F(PageLayout, TabsAdvanceToTheNextStop) {
    struct Case {
        int32_t tabUnit;
        int32_t rightLimit;
        int32_t tabs;
        int32_t textX;
    };
    const Case cases[] = {
        {14, 276, 1, 28},                  // 24 -> 28
        {14, 276, 2, 42},                  // 28 -> 42: a full unit from a stop
        {14, 40, 2, 28},                   // 42 would not be left of the right limit: nothing
        {10, 276, 1, 30}, {0, 276, 1, 24}, // no stops without a measured font
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabUnit * 1000 + c.rightLimit * 10 + c.tabs);
        Reader& r = *reader;
        r.displayList.count = 0;
        r.textPool.count = 0;
        platform.clearLog();
        r.layout.tabUnit = c.tabUnit;
        for (int32_t i = 0; i < c.tabs; ++i) {
            addTab(r);
        }
        addText(r, "x");
        passWith(c.rightLimit);
        std::vector<Call> drawn = calls(CallKind::DrawText);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].rect.left, c.textX);
    }
}

TEST_F(PageLayout, BreaksStepByTheTallestItemOfTheLine) {
    struct Case {
        int32_t breakKind; // 0: none
        int32_t staysOnLine;
        int32_t textY;
    };
    const Case cases[] = {
        {kItemParagraphBreak, 1, 300}, // twice the picture's 150
        {kItemLineBreak, 1, 150},
        {0, 0, 150},                   // the picture ends its line
        {kItemParagraphBreak, 0, 182}, // then an empty line of the font's height, twice
        {0, 1, 0},                     // the text follows on the picture's line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.breakKind * 10 + c.staysOnLine);
        Reader& r = *reader;
        r.displayList.count = 0;
        r.textPool.count = 0;
        platform.clearLog();
        addPicture(r, 1, c.staysOnLine); // bitmap 1705, 225 by 150
        if (c.breakKind == kItemParagraphBreak) {
            addParagraphBreak(r);
        } else if (c.breakKind == kItemLineBreak) {
            addLineBreak(r);
        }
        addText(r, "x");
        passWith(kRightLimit);
        const Call* picture = platform.lastCall(CallKind::DrawBitmap);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->id, 1705);
        EXPECT_EQ(picture->rect.left, 24);
        EXPECT_EQ(picture->rect.top, 0);
        EXPECT_EQ(picture->rect.bottom, 150);
        std::vector<Call> drawn = calls(CallKind::DrawText);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].rect.top, c.textY);
        EXPECT_EQ(drawn[0].rect.left, c.textY == 0 ? 24 + 225 : 24);
        // Each picture is loaded once to be measured and once to be drawn, and let go.
        EXPECT_EQ(platform.countCalls(CallKind::LoadBitmap), 2);
        EXPECT_EQ(platform.aliveBitmaps(), 0);
    }
}

TEST_F(PageLayout, AnItemTooWideForTheRestOfTheLineStartsANewOne) {
    Reader& r = *reader;
    addText(r, "abcdef"); // 42 wide: 210 are left, the picture needs 225
    addPicture(r, 1, 1);
    passWith(kRightLimit);
    EXPECT_EQ(platform.lastCall(CallKind::DrawText)->rect.top, 0);
    EXPECT_EQ(platform.lastCall(CallKind::DrawBitmap)->rect.top, 25); // one line lower
    EXPECT_EQ(platform.lastCall(CallKind::DrawBitmap)->rect.left, 24);
}

TEST_F(PageLayout, APictureThatCannotBeLoadedTakesTheLineButDrawsNothing) {
    Reader& r = *reader;
    addPictureResource(r, 999); // not among the resources
    addText(r, "x");
    passWith(kRightLimit);
    EXPECT_EQ(platform.countCalls(CallKind::DrawBitmap), 0);
    EXPECT_EQ(platform.countCalls(CallKind::DeleteBitmap), 0);
    ASSERT_EQ(calls(CallKind::DrawText).size(), 1u);
    EXPECT_EQ(platform.lastCall(CallKind::DrawText)->rect.left, 24); // the text on a new line
}

TEST_F(PageLayout, AWrappingTextDrawsItsFullLinesAtOnceAndLeavesItsLastPending) {
    Reader& r = *reader;
    // 35 characters (245) fit into the 252 between the margins.
    addAlignment(r, 2);
    addText(r, "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii ");
    addBoldOn(r);
    addText(r, "dd");
    addBoldOff(r);
    passWith(kRightLimit);
    std::vector<Call> drawn = calls(CallKind::DrawText);
    ASSERT_EQ(drawn.size(), 3u);
    // The full first line, drawn at once with the alignment.
    EXPECT_STREQ(drawn[0].text, "aaaa bbbb cccc dddd eeee ffff gggg ");
    EXPECT_EQ(drawn[0].mask, kTextRight | kPieceFlags);
    EXPECT_EQ(drawn[0].rect.left, 24);
    EXPECT_EQ(drawn[0].rect.top, 0);
    EXPECT_EQ(drawn[0].handle, r.window.lightFont);
    // The second line: the rest, then the bold text on the same line, right-aligned together
    // (70 + 16 wide).
    EXPECT_STREQ(drawn[1].text, "hhhh iiii ");
    EXPECT_EQ(drawn[1].mask, kPieceFlags);
    EXPECT_EQ(drawn[1].rect.left, 276 - 86);
    EXPECT_EQ(drawn[1].rect.top, 26);
    EXPECT_EQ(drawn[1].handle, r.window.lightFont);
    EXPECT_STREQ(drawn[2].text, "dd");
    EXPECT_EQ(drawn[2].rect.left, 276 - 16);
    EXPECT_EQ(drawn[2].rect.top, 26);
    EXPECT_EQ(drawn[2].handle, r.window.boldFont);
    EXPECT_EQ(r.layout.currentY, 52); // the last line ends one pixel below its height
}

TEST_F(PageLayout, AWordWiderThanTheLineIsBrokenSoThatAllOfItShows) {
    struct Case {
        std::string text;
        int32_t rightLimit;
        std::vector<int32_t> lengths;
    };
    const std::string w60(60, 'w');
    const Case cases[] = {
        // 'ab ' fits; the word goes to a line of its own, 35 characters, then the rest.
        {"ab " + w60 + " end", 276, {3, 35, 25 + 4}},
        // No room at all between the margins: one character a line.
        {"abc d", 20, {1, 1, 1, 1, 1}},
        // A run longer than the fitting buffer on a wide line: cut where the buffer ends.
        {std::string(600, 'w') + " end", 5976, {499, 101 + 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        Reader& r = *reader;
        r.displayList.count = 0;
        r.textPool.count = 0;
        platform.clearLog();
        addText(r, c.text.c_str());
        passWith(c.rightLimit);
        EXPECT_EQ(drawnLengths(), c.lengths);
        if (c.text.size() < kCallTextSize) {
            EXPECT_EQ(drawnText(), c.text);
        }
        std::vector<int32_t> tops = drawnTops();
        for (size_t i = 1; i < tops.size(); ++i) {
            EXPECT_GT(tops[i], tops[i - 1]); // every piece on a line of its own
        }
    }
}

// ---- The limits of one line ---------------------------------------------------------------

TEST_F(PageLayout, AFullPendingLineEndsEarlyAsAWrappedLine) {
    Reader& r = *reader;
    for (int i = 0; i < 6; ++i) {
        addText(r, "a");
        addBoldOn(r);
        addText(r, "b");
        addBoldOff(r);
    }
    passWith(kRightLimit);
    std::vector<Call> drawn = calls(CallKind::DrawText);
    ASSERT_EQ(drawn.size(), 12u);
    EXPECT_EQ(drawnText(), "abababababab");
    // Ten items make a line: texts 1 to 5, 6 to 10, then 11 and 12.
    const int32_t tops[] = {0, 0, 0, 0, 0, 26, 26, 26, 26, 26, 52, 52};
    for (size_t i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].rect.top, tops[i]);
        EXPECT_EQ(drawn[i].handle, i % 2 == 0 ? r.window.lightFont : r.window.boldFont);
    }
    EXPECT_EQ(drawn[5].rect.left, 24); // the early end starts the next line at the margin
}

TEST_F(PageLayout, TextThatTheLinePoolCannotHoldGoesOnTheNextLine) {
    openWindow(1600, 300); // 221 characters fit on a line
    Reader& r = *reader;
    std::string first;
    for (int i = 0; i < 30; ++i) {
        first += "abcd "; // 150
    }
    std::string second;
    for (int i = 0; i < 12; ++i) {
        second += "efgh "; // 60: it fits on the line but not into what is left of the pool
    }
    addText(r, first.c_str());
    addBoldOn(r);
    addText(r, second.c_str());
    pass();
    EXPECT_EQ(drawnLengths(), (std::vector<int32_t>{150, 60}));
    EXPECT_EQ(drawnTops(), (std::vector<int32_t>{0, 26}));
    EXPECT_EQ(calls(CallKind::DrawText)[1].handle, r.window.boldFont);
}

TEST_F(PageLayout, APieceLongerThanTheLinePoolIsCutAtABlank) {
    openWindow(1600, 300);
    Reader& r = *reader;
    std::string text;
    for (int i = 0; i < 42; ++i) {
        text += "abcd "; // 210, all on one line, more than the pool's 199
    }
    addText(r, text.c_str());
    pass();
    EXPECT_EQ(drawnLengths(), (std::vector<int32_t>{195, 15}));
    EXPECT_EQ(drawnTops(), (std::vector<int32_t>{0, 26}));
}

TEST_F(PageLayout, ItemsOfNoKnownKindAreSkipped) {
    Reader& r = *reader;
    addText(r, "ab ");
    for (int32_t kind : {7, 11, 99, 0, -3}) {
        r.displayList.items[r.displayList.count++].kind = kind;
    }
    // A control item that names no control of the page.
    r.displayList.items[r.displayList.count] = PageItem{kItemButton, 42, 0, nullptr, 0};
    r.displayList.count++;
    addText(r, "cd");
    passWith(kRightLimit);
    EXPECT_EQ(drawnText(), "ab cd");
    EXPECT_EQ(drawnTops(), (std::vector<int32_t>{0, 0}));
}

// ---- Controls -----------------------------------------------------------------------------

TEST_F(PageLayout, ControlsReachingTheIconBarAreHidden) {
    struct Case {
        bool field;
        int32_t top;
        bool visible;
    };
    const Case cases[] = {
        {false, kPageBottom - 29, false}, // the button's bottom exactly at the icon bar
        {false, kPageBottom - 30, true},
        {true, kPageBottom - 24, false},
        {true, kPageBottom - 25, true},
        {false, -100, true}, // scrolled above the window: stays shown
        {false, kPageBottom + 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        Reader& r = *reader;
        destroyPageControls(r);
        r.controls.buttonCount = 0;
        r.controls.fieldCount = 0;
        r.displayList.count = 0;
        Handle window;
        if (c.field) {
            addEditField(r, 3); // 24 high
            window = r.controls.fieldWindows[0];
        } else {
            addHotwordTextButton(r, "Go"); // 29 high
            window = r.controls.buttonWindows[0];
        }
        r.scroll.pageOrigin = c.top;
        pass();
        const HeadlessControl* control = platform.control(window);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->visible, c.visible);
        EXPECT_EQ(control->rect.top, c.top);
        EXPECT_EQ(control->rect.left, 24);
    }
}

TEST_F(PageLayout, ASecondPassOverAnUnchangedPageMovesNothing) {
    Reader& r = *reader;
    addText(r, "Take ");
    addHotwordTextButton(r, "Go"); // 26 by 29
    addEditField(r, 3);            // 44 by 24
    addText(r, " now");
    pass();
    EXPECT_EQ(r.scroll.controlsMoved, 1);
    EXPECT_EQ(platform.countCalls(CallKind::MoveControl), 2);
    const HeadlessControl* button = platform.control(r.controls.buttonWindows[0]);
    const HeadlessControl* field = platform.control(r.controls.fieldWindows[0]);
    EXPECT_EQ(button->rect.left, 24 + 35);
    EXPECT_EQ(button->rect.right, 24 + 35 + 26);
    EXPECT_EQ(field->rect.left, 24 + 35 + 26 + 2);
    EXPECT_EQ(field->rect.bottom, 24);
    EXPECT_TRUE(button->visible);
    EXPECT_EQ(platform.focusedControl(), r.controls.fieldWindows[0]);
    // The line is as tall as its tallest item, the button.
    EXPECT_EQ(platform.lastCall(CallKind::DrawText)->rect.bottom, 29);

    r.scroll.controlsMoved = 0;
    platform.clearLog();
    pass();
    EXPECT_EQ(r.scroll.controlsMoved, 0);
    EXPECT_EQ(platform.countCalls(CallKind::MoveControl), 0);
    EXPECT_EQ(platform.countCalls(CallKind::ShowControl), 2);
}

TEST_F(PageLayout, PictureButtonsTakeNoGapAfterThem) {
    Reader& r = *reader;
    addHotwordPictureButton(r, 4); // 22 by 22
    addHotwordTextButton(r, "Go");
    pass();
    EXPECT_EQ(platform.control(r.controls.buttonWindows[0])->rect.left, 24);
    EXPECT_EQ(platform.control(r.controls.buttonWindows[1])->rect.left, 24 + 22);
    // Laying out does not touch a picture button's own bitmap.
    EXPECT_EQ(platform.countCalls(CallKind::DeleteBitmap), 0);
}

} // namespace
} // namespace qm
