// Painting and scrolling the page: the scroll range, the scroll requests, the heading band,
// the repaint after controls moved, what carries from one pass to the next, and the rebuild.

#include <cstring>
#include <string>
#include <vector>

#include "page_fixture.h"

namespace qm {
namespace {

// Drives the reader's paint, scroll and rebuild functions against a platform that logs its calls,
// then checks both the log and the state left in the reader. A page is composed as display items;
// paintPage lays them out, sets the scroll range and paints a second time when the pass moved a
// control or the page origin. scrollPage moves the bar and the window contents and then repaints,
// while a requested rebuild runs inside the next paintPage and replaces the items. Bar position
// and page origin have to stay negatives of each other, and many tests clear the log after their
// setup so that counts cover one step only.
constexpr uint32_t kRangeMask = kScrollRange | kScrollPage | kScrollPos | kScrollDisableNoScroll;

// The fixture is made afresh for each test but not for each row of a case table: rows share one
// reader and one platform, so a loop has to reset whatever the row before it left behind.
struct PagePaint : test::PageFixture {
    // A page `height` pixels high: line breaks of 20 pixels.
    void composeTallPage(int32_t height) {
        Reader& r = *reader;
        r.layout.fontHeight = 20;
        r.layout.lineHeight = 20;
        // A height that is not a multiple of 20 is rounded up: 500 gives 25 breaks, 510 would give
        // 26. The breaks are only queued here; the content height is known once a paint has laid
        // them out.
        for (int32_t y = 0; y < height; y += 20) {
            addLineBreak(r);
        }
    }
    // Puts the scroll bar and the page at a position, as earlier scrolling would have.
    void scrollTo(int32_t position) {
        // The other fields stay zero, which does no harm because the kScrollPos mask passes on the
        // position alone and leaves range and page size as they are.
        ScrollInfo info{};
        info.position = position;
        platform.setScrollInfo(info, kScrollPos, true);
        // Read back from the bar instead of using the argument, so that bar and page agree even if
        // the bar clamps the request. The origin is the negated position: 50 gives -50.
        reader->scroll.pageOrigin = -platform.scrollBar().get().position;
        // Drops the call made just above, so that a test counts only what its own request causes.
        platform.clearLog();
    }
    // Asks the bar, not the reader, so that a test can check the bar and pageOrigin separately and
    // notice when they drift apart.
    int32_t position() const { return platform.scrollBar().get().position; }
};

// ---- The scroll range ---------------------------------------------------------------------

TEST_F(PagePaint, TheScrollRangeCoversThePageInWholePages) {
    struct Case {
        int32_t content;
        int32_t page;
        int32_t maximum;
        int32_t barPage;
    };
    // The maximum is the content rounded up to whole pages: 601 in 300 takes three pages, so 900.
    // Content that fits in one page gives the page height less one, 299, which leaves the bar
    // nothing to scroll, since the last position is maximum - page + 1 = 0.
    const Case cases[] = {
        {500, 300, 600, 300},
        {600, 300, 600, 300},
        {601, 300, 900, 300},
        {300, 300, 299, 300},
        {100, 300, 299, 300},
        {0, 300, 299, 300},
        // No room for the page: the range is the content, with no page to divide by.
        {250, 0, 250, 0},
        {250, -43, 250, 0},
        {0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.content) + " in " + std::to_string(c.page));
        Reader& r = *reader;
        platform.clearLog();
        r.scroll.pageOrigin = 0;
        r.scroll.pageHeight = c.page;
        // No row has a content height of -1, so the update always sees a changed page and cannot
        // be skipped as one already measured.
        r.scroll.lastContentHeight = -1;
        r.layout.currentY = c.content;
        updateScrollRange(r);
        const Call* set = platform.lastCall(CallKind::SetScrollInfo);
        ASSERT_NE(set, nullptr);
        // The position is part of the update, so a new range also sets the bar to match the page
        // origin, here 0.
        EXPECT_EQ(set->mask, kRangeMask);
        EXPECT_EQ(set->scroll.minimum, 0);
        EXPECT_EQ(set->scroll.maximum, c.maximum);
        EXPECT_EQ(set->scroll.page, c.barPage);
        EXPECT_EQ(set->scroll.position, 0);
        EXPECT_EQ(r.scroll.scrollMaximum, c.maximum);
        EXPECT_EQ(r.scroll.lastContentHeight, c.content);
        EXPECT_EQ(r.scroll.lastPageHeight, c.page);
        // With the origin already at 0, a new range moves nothing and asks for no second pass.
        EXPECT_EQ(r.scroll.controlsMoved, 0);
    }
}

TEST_F(PagePaint, APaintThatChangesNothingLeavesTheScrollBarAlone) {
    Reader& r = *reader;
    composeTallPage(600);
    paintPage(r);
    EXPECT_EQ(platform.countCalls(CallKind::SetScrollInfo), 1);
    // 600 pixels in pages of 257 need three pages, so the maximum is 771.
    EXPECT_EQ(platform.scrollBar().get().maximum, 3 * 257);

    scrollPage(r, kScrollLineDown); // its repaint finds the same page
    paintPage(r);
    EXPECT_EQ(platform.countCalls(CallKind::SetScrollInfo), 2); // the scroll's own
    EXPECT_EQ(position(), 16);
    EXPECT_EQ(r.scroll.pageOrigin, -16);
}

TEST_F(PagePaint, ANewPageHeightWhileScrolledSetsTheRangeAndRepaintsFromTheTop) {
    Reader& r = *reader;
    composeTallPage(600);
    paintPage(r);
    scrollPage(r, kScrollLineDown);
    // The resize makes a scroll bar call of its own, so the log is cleared after it; the one call
    // counted below then belongs to the paint.
    setPageHeight(r, 443); // page height 400
    platform.clearLog();
    paintPage(r);
    EXPECT_EQ(platform.countCalls(CallKind::SetScrollInfo), 1);
    // 600 pixels in pages of 400 take two pages. Setting the range returns the position from 16 to
    // 0, so what the first pass drew at origin -16 is out of place and has to be drawn again.
    EXPECT_EQ(platform.scrollBar().get().maximum, 800);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(r.scroll.pageOrigin, 0);
    EXPECT_EQ(platform.countCalls(CallKind::BeginPaint), 2); // drawn again at the top
    EXPECT_EQ(r.scroll.controlsMoved, 0);
}

TEST_F(PagePaint, TheWindowsSizeSetsThePageHeight) {
    struct Case {
        int32_t clientHeight;
        int32_t pageHeight;
        int32_t barPage;
    };
    // The page is the client height less 43. At 20 the page height is kept as -23, but the bar is
    // given 0, so the negative value never reaches it.
    const Case cases[] = {{300, 257, 257}, {43, 0, 0}, {20, -23, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientHeight);
        Reader& r = *reader;
        scrollTo(50);
        setPageHeight(r, c.clientHeight);
        EXPECT_EQ(r.scroll.pageHeight, c.pageHeight);
        const Call* set = platform.lastCall(CallKind::SetScrollInfo);
        ASSERT_NE(set, nullptr);
        // kScrollPos is absent, unlike in the range update of a paint: a resize leaves the bar's
        // position alone.
        EXPECT_EQ(set->mask, kScrollRange | kScrollPage | kScrollDisableNoScroll);
        EXPECT_EQ(set->scroll.maximum, r.scroll.scrollMaximum);
        EXPECT_EQ(set->scroll.page, c.barPage);
        EXPECT_EQ(r.scroll.pageOrigin, -50); // the origin waits for the next paint
    }
}

// ---- Scrolling ----------------------------------------------------------------------------

TEST_F(PagePaint, LineDownThenPageDownStopsAtTheLastPosition) {
    Reader& r = *reader;
    composeTallPage(500);
    setPageHeight(r, 343); // page height 300: the range is 0 to 600
    paintPage(r);
    // Two pages of 300 for 500 pixels. The last position is 600 - 300 + 1 = 301, the limit that
    // the scrolling tests below rely on.
    ASSERT_EQ(platform.scrollBar().get().maximum, 600);

    platform.clearLog();
    EXPECT_EQ(scrollPage(r, kScrollLineDown), 0);
    EXPECT_EQ(r.scroll.pageOrigin, -16);
    const Call* moved = platform.lastCall(CallKind::ScrollWindow);
    ASSERT_NE(moved, nullptr);
    // Negative because the contents move up when the position grows.
    EXPECT_EQ(moved->value, -16);
    EXPECT_EQ(moved->rect.bottom, kPageBottom);              // the icon bar stays where it is
    EXPECT_EQ(platform.countCalls(CallKind::BeginPaint), 1); // the uncovered strip

    scrollPage(r, kScrollPageDown);
    // A page down adds the page height, 16 + 300 = 316, which is past the last position and so is
    // cut to 301.
    EXPECT_EQ(position(), 301); // not 316
    EXPECT_EQ(r.scroll.pageOrigin, -301);
}

TEST_F(PagePaint, ScrollRequestsMoveThePageWithinTheRange) {
    struct Case {
        int32_t from;
        int32_t request;
        int32_t to;
    };
    // A line is 16 and a page is 300, both clamped to 0 to 301: a line up from 10 would be -6 and
    // gives 0, and a page up from 301 gives 1. The last three rows, with an unlisted code among
    // them, leave the page at 50.
    const Case cases[] = {
        {0, kScrollLineUp, 0},
        {0, kScrollLineDown, 16},
        {20, kScrollLineUp, 4},
        {10, kScrollLineUp, 0},
        {16, kScrollPageDown, 301},
        {301, kScrollPageDown, 301},
        {301, kScrollPageUp, 1},
        {100, kScrollPageUp, 0},
        {100, kScrollTop, 0},
        {0, kScrollBottom, 301},
        {50, kScrollThumbPosition, 50},
        {50, kScrollEnd, 50},
        {50, 99, 50},
    };
    Reader& r = *reader;
    composeTallPage(500);
    setPageHeight(r, 343);
    paintPage(r);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.request));
        // The page is composed and painted once for the whole table; this sets the start of each
        // row and empties the log for the counts below.
        scrollTo(c.from);
        scrollPage(r, c.request);
        EXPECT_EQ(position(), c.to);
        EXPECT_EQ(r.scroll.pageOrigin, -c.to);
        // A request that ends where it began, such as a page down at 301, must neither shift the
        // window nor paint.
        EXPECT_EQ(platform.countCalls(CallKind::ScrollWindow), c.from == c.to ? 0 : 1);
        EXPECT_EQ(platform.countCalls(CallKind::BeginPaint), c.from == c.to ? 0 : 1);
    }
}

TEST_F(PagePaint, DraggingTheThumbScrollsToItsTrackPosition) {
    Reader& r = *reader;
    composeTallPage(500);
    setPageHeight(r, 343);
    paintPage(r);
    platform.dragThumb(123);
    // The bar's track position is taken as it is, not as a step from the current position.
    EXPECT_EQ(position(), 123);
    EXPECT_EQ(r.scroll.pageOrigin, -123);
    platform.dragThumb(5000); // clamped by the bar
    EXPECT_EQ(position(), 301);
}

TEST_F(PagePaint, ScrollingMovesTheControlsWithThePage) {
    Reader& r = *reader;
    addHotwordTextButton(r, "Go");
    composeTallPage(500);
    setPageHeight(r, 343);
    paintPage(r);
    Handle button = r.controls.buttonWindows[0];
    // The button is the first item, so it lies at the top of the unscrolled page; the -16 checked
    // later is then purely the scroll.
    ASSERT_EQ(platform.control(button)->rect.top, 0);

    platform.clearLog();
    scrollPage(r, kScrollLineDown);
    EXPECT_EQ(platform.control(button)->rect.top, -16);
    // The reader keeps its own copy of the control's place. It has to follow the window, or later
    // passes would go on finding the control moved.
    EXPECT_EQ(r.controls.buttons[0].y, -16);
    // The pass records the place that the scroll gave the control, and so paints again.
    EXPECT_EQ(platform.countCalls(CallKind::MoveControl), 1);
    // One pass for the scroll and one because the button's recorded place changed. The second
    // finds it in place, so the count stops at two.
    EXPECT_EQ(platform.countCalls(CallKind::BeginPaint), 2);
    EXPECT_EQ(r.scroll.controlsMoved, 0);
}

// ---- Painting -----------------------------------------------------------------------------

TEST_F(PagePaint, TheHeadingIsInvertedOnlyAtTheTopOfThePage) {
    Reader& r = *reader;
    addHeading(r, "The Mill");
    composeTallPage(500);
    paintPage(r);
    // The page holds no other text, only line breaks, so the last text drawn is the heading.
    const Call* heading = platform.lastCall(CallKind::DrawText);
    ASSERT_NE(heading, nullptr);
    EXPECT_STREQ(heading->text, "The Mill");
    EXPECT_EQ(heading->handle, r.window.boldFont);
    EXPECT_EQ(heading->mask, kTextNoPrefix | kTextSingleLine | kTextCentre);
    EXPECT_EQ(heading->rect.left, 0);
    EXPECT_EQ(heading->rect.right, kClient); // across the whole window
    EXPECT_EQ(heading->rect.bottom, 25);
    ASSERT_EQ(platform.countCalls(CallKind::InvertRect), 1);
    EXPECT_EQ(platform.lastCall(CallKind::InvertRect)->rect.bottom, 25);

    platform.clearLog();
    // 16 pixels leave part of the 25 pixel band in view, so the heading is still drawn, at -16,
    // but without the inversion.
    scrollPage(r, kScrollLineDown);
    heading = platform.lastCall(CallKind::DrawText);
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->rect.top, -16);
    EXPECT_EQ(platform.countCalls(CallKind::InvertRect), 0);
}

TEST_F(PagePaint, AHeadingShowsWhatFitsOnItsOneLine) {
    struct Case {
        const char* heading;
        const char* shown;
    };
    // The first heading is cut after its last whole word, 33 characters with the space, since the
    // 34th would split 'and'. The second has no space to break at and is cut at exactly 34.
    const Case cases[] = {
        // 276 pixels at 8 a character: 34 characters.
        {"A very long heading that goes on and on", "A very long heading that goes on "},
        {"Abcdefghijklmnopqrstuvwxyzabcdefghijklmnop", "Abcdefghijklmnopqrstuvwxyzabcdefgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        Reader& r = *reader;
        // Empties the items and their text, so that the heading is again the first thing on the
        // page and the row before is not drawn along with it.
        r.displayList.count = 0;
        r.textPool.count = 0;
        addHeading(r, c.heading);
        addText(r, "x");
        platform.clearLog();
        paintPage(r);
        std::vector<Call> drawn = calls(CallKind::DrawText);
        // One draw for the heading and one for 'x': the part cut off is not drawn on a second
        // line.
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_STREQ(drawn[0].text, c.shown);
        EXPECT_EQ(drawn[1].rect.top, 25); // the page goes on below the one line
    }
}

TEST_F(PagePaint, APageWhoseControlsMovedIsPaintedOnceMore) {
    Reader& r = *reader;
    addText(r, "Choose ");
    addHotwordTextButton(r, "Go");
    paintPage(r);
    // The first pass finds where the button belongs, moves it and invalidates the page; the second
    // finds it already there. That is why one move goes with two paints.
    EXPECT_EQ(platform.countCalls(CallKind::BeginPaint), 2);
    EXPECT_EQ(platform.countCalls(CallKind::MoveControl), 1);
    EXPECT_EQ(platform.countCalls(CallKind::Invalidate), 1);
    EXPECT_EQ(r.scroll.controlsMoved, 0);
    // Both passes have ended their paint, so none is left open by the repeat.
    EXPECT_EQ(platform.paintDepth(), 0);

    platform.clearLog();
    paintPage(r);
    EXPECT_EQ(platform.countCalls(CallKind::BeginPaint), 1);
    EXPECT_EQ(platform.countCalls(CallKind::Invalidate), 0);
}

TEST_F(PagePaint, BoldAndAlignmentCarryFromOnePassToTheNext) {
    Reader& r = *reader;
    addText(r, "ab ");
    addBoldOn(r);
    addText(r, "cd");
    addLineBreak(r);
    // This comes after the line break, when both texts are already placed, so the first pass still
    // draws them from the left edge at 24. Its effect shows in the next pass.
    addAlignment(r, 1);
    paintPage(r);
    std::vector<Call> first = calls(CallKind::DrawText);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].handle, r.window.lightFont);
    EXPECT_EQ(first[0].rect.left, 24);
    EXPECT_EQ(first[1].handle, r.window.boldFont);
    // 'ab ' is 21 wide in the light font and 24 in bold, which tells the two passes apart: 'cd'
    // follows at +21 here and at +24 in the second pass.
    EXPECT_EQ(first[1].rect.left, 24 + 21);
    EXPECT_EQ(r.layout.layoutBold, 1);
    EXPECT_EQ(r.layout.drawBold, 1);
    EXPECT_EQ(r.layout.alignment, 1);

    // The next pass starts bold and centred, as the last one ended.
    platform.clearLog();
    paintPage(r);
    std::vector<Call> second = calls(CallKind::DrawText);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].handle, r.window.boldFont);
    // (276 - 40) / 2 = 118. Even 'ab ', which stands before the bold item, is now bold, because a
    // pass does not reset the state it inherits.
    EXPECT_EQ(second[0].rect.left, (276 - 40) / 2); // 'ab cd' is 40 in bold
    EXPECT_EQ(second[1].rect.left, (276 - 40) / 2 + 24);
}

// ---- Rebuilding ---------------------------------------------------------------------------

TEST_F(PagePaint, ARebuildPutsTheScrollBarBackAtTheTopAndDropsTheOldPage) {
    Reader& r = *reader;
    addHotwordTextButton(r, "Go");
    addEditField(r, 4);
    composeTallPage(500);
    setPageHeight(r, 343);
    paintPage(r);
    scrollPage(r, kScrollPageDown);
    // Makes sure that the bar really is away from the top; otherwise the 0 expected after the
    // rebuild would prove nothing.
    ASSERT_EQ(position(), 300);

    // What navigation does: a rebuild from the top.
    r.state.currentParagraph = 5; // a page without text
    r.state.rebuildRequested = 1;
    // Only the origin is reset here. The bar still stands at 300, and the rebuild has to bring it
    // back.
    r.scroll.pageOrigin = 0;
    platform.clearLog();
    paintPage(r);
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(r.state.rebuildRequested, 0);
    // The button and the edit field. Their windows belong to the old page and have to go along
    // with its items, or they would stay on top of the new one.
    EXPECT_EQ(platform.countCalls(CallKind::DestroyControl), 2);
    EXPECT_EQ(platform.aliveControls(), 0);
    for (int32_t i = 0; i < r.displayList.count; ++i) {
        EXPECT_NE(r.displayList.items[i].kind, kItemButton);
        EXPECT_NE(r.displayList.items[i].kind, kItemField);
    }
}

TEST_F(PagePaint, ARebuildResetsThePageAndMeasuresTheFont) {
    Reader& r = *reader;
    addHotwordTextButton(r, "Go");
    addText(r, "old");
    // Stale values from here on, one for each thing the rebuild must clear. Paragraph 5 has no
    // text, so nothing in the new page sets the targets again.
    r.pending.count = 3;
    r.pending.poolCount = 12;
    r.scroll.lastContentHeight = 480;
    r.state.choiceBusy = 1;
    r.state.inventoryShown = 1;
    r.state.soundScreenShown = 1;
    r.state.nextTarget = NavTarget{kTargetParagraph, 9};
    r.state.prevTarget = NavTarget{kTargetScreen, 2};
    r.state.currentParagraph = 5;
    // The rebuild has to ask the platform for these values; the layout fields checked below are
    // not set by the test itself.
    platform.defaultMetrics = TextMetrics{18, 9};
    rebuildPage(r);
    EXPECT_EQ(r.layout.fontHeight, 18);
    EXPECT_EQ(r.layout.averageCharWidth, 9);
    EXPECT_EQ(r.layout.tabUnit, 18);
    EXPECT_EQ(r.controls.buttonCount, 0);
    EXPECT_EQ(r.controls.fieldCount, 0);
    EXPECT_EQ(r.controls.provisionalY, 0);
    EXPECT_EQ(r.pending.count, 0);
    EXPECT_EQ(r.pending.poolCount, 0);
    EXPECT_EQ(r.scroll.lastContentHeight, 0);
    EXPECT_EQ(r.state.choiceBusy, 0);
    EXPECT_EQ(r.state.inventoryShown, 0);
    EXPECT_EQ(r.state.soundScreenShown, 0);
    EXPECT_EQ(r.state.nextTarget.kind, kTargetNone);
    EXPECT_EQ(r.state.prevTarget.kind, kTargetNone);
    for (int32_t i = 0; i < r.displayList.count; ++i) {
        EXPECT_NE(r.displayList.items[i].kind, kItemButton);
    }
    // The scroll bar goes back to the top before anything else is composed.
    const Call* top = platform.lastCall(CallKind::SetScrollInfo);
    ASSERT_NE(top, nullptr);
    // Only the position is sent, and it is the last scroll bar call of the rebuild: the new range
    // waits until a paint has measured the content.
    EXPECT_EQ(top->mask, kScrollPos | kScrollDisableNoScroll);
    EXPECT_EQ(top->scroll.position, 0);
}

TEST_F(PagePaint, ARebuildEndsBySettingTheReturnNextAndPrevIcons) {
    struct Case {
        int32_t inStory;
        int32_t pendingScreen;
        bool returnEnabled;
        bool nextEnabled;
        bool prevEnabled;
    };
    // Return is enabled only outside the story. Next and Prev depend on whether the new page has
    // set a target, not on what the page before had.
    const Case cases[] = {
        {1, kScreenNone, false, false, false},
        {0, kScreenNone, true, false, false},
        {1, kScreenBookInfo, false, true, true}, // the screen sets both targets
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inStory * 10 + c.pendingScreen);
        Reader& r = *reader;
        r.state.currentParagraph = 2;
        r.state.inStory = c.inStory;
        r.state.pendingScreen = c.pendingScreen;
        // Left over on purpose: if the rebuild did not clear it, Next would be enabled in the
        // first two rows.
        r.state.nextTarget = NavTarget{kTargetParagraph, 5}; // from the page before
        platform.clearLog();
        rebuildPage(r);
        std::vector<Call> enabled = calls(CallKind::EnableControl);
        ASSERT_EQ(enabled.size(), 3u); // Rtrn, Next, Prev, once each, at the end
        EXPECT_EQ(enabled[0].value, c.returnEnabled ? 1 : 0);
        EXPECT_EQ(enabled[1].value, c.nextEnabled ? 1 : 0);
        EXPECT_EQ(enabled[2].value, c.prevEnabled ? 1 : 0);
        // The icons come last because the targets they depend on are set while the page is
        // composed.
        EXPECT_EQ(platform.call(platform.callCount() - 1).kind, CallKind::EnableControl);
    }
}

TEST_F(PagePaint, ARebuildComposesFromTheFirstSourceThatApplies) {
    struct Case {
        int16_t paragraph;
        int32_t pendingScreen;
        const char* text; // the paragraph text afterwards
        int32_t inventoryShown;
    };
    // 'kept' serves as a marker: only assembling a paragraph from the book overwrites the text, so
    // its survival shows that another source was used. The row after the inventory rows also shows
    // that inventoryShown is cleared by the next rebuild.
    const Case cases[] = {
        {2, kScreenNone, "one two ", 0}, // assembled from the book
        {3, kScreenNone, "two three ", 0},
        {2, kScreenPresents, "kept", 0}, // a pending screen comes before the paragraph
        {5, kScreenNone, "kept", 0},     // no text: the last text is scanned again
        {6, kScreenNone, "kept", 1},     // the inventory
        {6, kScreenPresents, "kept", 1}, // which comes before a pending screen
        {7, kScreenHelp, "kept", 0},     // the hints page
        {300, kScreenNone, "kept", 0},   // no such paragraph: as one without text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paragraph * 10 + c.pendingScreen);
        Reader& r = *reader;
        // Written again for each row, since the first two replace it with text from the book.
        std::strcpy(r.paragraphText, "kept");
        r.state.currentParagraph = c.paragraph;
        r.state.pendingScreen = c.pendingScreen;
        platform.clearLog();
        rebuildPage(r);
        EXPECT_STREQ(r.paragraphText, c.text);
        EXPECT_EQ(r.state.inventoryShown, c.inventoryShown);
        // Even paragraph 300, which does not exist, is handled without a message to the user.
        EXPECT_EQ(platform.countCalls(CallKind::MessageBox), 0);
    }
}

} // namespace
} // namespace qm
