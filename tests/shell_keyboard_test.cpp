// Keyboard play: the Tab order through a page's hotwords, answer fields and picture
// buttons and then the icon bar, controls out of view scrolled in, the focus a new page
// starts with, and Return and Space pressing what has the focus.

#include <gtest/gtest.h>

#include "page_fixture.h"

namespace qm {
namespace {

struct KeyboardTest : test::PageFixture {
    Handle icons[kIconButtons] = {};
    int16_t north = 0, west = 0, south = 0, field = 0;

    void SetUp() override {
        PageFixture::SetUp();
        Reader& r = *reader;
        const int32_t commands[kIconButtons] = {513, 502, 501, 510, 512, 511};
        for (int32_t k = 0; k < kIconButtons; ++k) {
            icons[k] = platform.createControl(ControlKind::IconButton, commands[k], "",
                                              Rect{k * 50, 275, k * 50 + 50, 300});
            r.window.iconButtons[k] = icons[k];
        }
        r.window.iconDisabled[kIconPositionReturn] = 1; // Rtrn, on the story path
    }

    // A page with a hotword and an answer field on its first line, a plain picture and a
    // picture hotword below, and a last hotword far below the page's bottom.
    void buildPage() {
        Reader& r = *reader;
        addText(r, "Go ");
        north = addHotwordTextButton(r, "north");
        addText(r, " or answer ");
        field = addEditField(r, 5);
        addLineBreak(r);
        addPicture(r, 4, 0); // 1719, 22 by 22: not a control
        west = addHotwordPictureButton(r, 4);
        for (int i = 0; i < 14; ++i) {
            addLineBreak(r);
        }
        south = addHotwordTextButton(r, "south");
        paintPage(r);
    }

    Handle button(int16_t id) const { return reader->controls.buttonWindows[id - 5000]; }
    Handle fieldWindow() const { return reader->controls.fieldWindows[0]; }

    // The focused control's place, as the layout last put it.
    bool inView(int16_t id) const {
        const HotwordButton& b = reader->controls.buttons[id - 5000];
        return b.y >= 0 && b.y + b.height < kPageBottom;
    }
};

bool operator==(FocusStop a, FocusStop b) {
    return a.kind == b.kind && a.index == b.index;
}

TEST_F(KeyboardTest, TheOrderIsReadingOrderThenTheEnabledIcons) {
    buildPage();
    Reader& r = *reader;
    ASSERT_FALSE(inView(south)); // the last hotword lies below the page's bottom
    FocusStop stops[kMaxFocusStops];
    int32_t n = focusOrder(r, stops, kMaxFocusStops);
    const FocusStop expected[] = {
        {kFocusButton, 0}, {kFocusField, 0}, {kFocusButton, 1}, {kFocusButton, 2}, {kFocusIcon, 0},
        {kFocusIcon, 1},   {kFocusIcon, 2},  {kFocusIcon, 4},   {kFocusIcon, 5},
    };
    ASSERT_EQ(n, 9);
    for (int32_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(stops[i] == expected[i]);
    }
    // Round at both ends; from no stop, Tab starts at the first and Shift+Tab at the last.
    EXPECT_TRUE(nextFocusStop(r, FocusStop{kFocusIcon, 5}, false) == expected[0]);
    EXPECT_TRUE(nextFocusStop(r, expected[0], true) == expected[8]);
    EXPECT_TRUE(nextFocusStop(r, FocusStop{kFocusNone, 0}, false) == expected[0]);
    EXPECT_TRUE(nextFocusStop(r, FocusStop{kFocusNone, 0}, true) == expected[8]);
    EXPECT_TRUE(nextFocusStop(r, FocusStop{kFocusIcon, 2}, false) == expected[7]); // Rtrn skipped
    // A small capacity still counts every stop.
    EXPECT_EQ(focusOrder(r, stops, 2), 9);
}

TEST_F(KeyboardTest, TabWalksTheOrderScrollingEachControlIntoView) {
    buildPage();
    Reader& r = *reader;
    focusNewPage(r);
    EXPECT_TRUE(r.focus.current == (FocusStop{kFocusField, 0})); // as the layout put it
    EXPECT_EQ(platform.focusedControl(), fieldWindow());
    EXPECT_EQ(platform.countCalls(CallKind::ShowFocusRing), 0);

    ASSERT_TRUE(keyboardKey(r, kKeyTab));
    EXPECT_EQ(platform.focusedControl(), button(west));
    EXPECT_TRUE(platform.focusRingShown());
    EXPECT_EQ(r.scroll.pageOrigin, 0); // in view: nothing scrolls

    ASSERT_TRUE(keyboardKey(r, kKeyTab));
    EXPECT_EQ(platform.focusedControl(), button(south));
    EXPECT_LT(r.scroll.pageOrigin, 0);
    EXPECT_TRUE(inView(south));
    EXPECT_TRUE(platform.control(button(south))->visible);
    EXPECT_EQ(platform.scrollBar().get().position, -r.scroll.pageOrigin);

    const int32_t icons[] = {0, 1, 2, 4, 5};
    for (int32_t k : icons) {
        ASSERT_TRUE(keyboardKey(r, kKeyTab));
        EXPECT_EQ(platform.focusedControl(), this->icons[k]);
    }
    // Round again to the first hotword, now above the view: the page scrolls back.
    ASSERT_TRUE(keyboardKey(r, kKeyTab));
    EXPECT_EQ(platform.focusedControl(), button(north));
    EXPECT_TRUE(inView(north));
    // Shift+Tab goes back round to Next.
    ASSERT_TRUE(keyboardKey(r, kKeyTab | kKeyShift));
    EXPECT_EQ(platform.focusedControl(), this->icons[5]);
    EXPECT_EQ(platform.countCalls(CallKind::ShowFocusRing), 1);
}

TEST_F(KeyboardTest, TabGoesOnFromWhereAClickPutTheFocus) {
    buildPage();
    Reader& r = *reader;
    focusNewPage(r);
    platform.focusControl(icons[kIconPositionInfo]); // a click on Info gave it the focus
    ASSERT_TRUE(keyboardKey(r, kKeyTab));
    EXPECT_EQ(platform.focusedControl(), icons[kIconPositionPrev]); // Rtrn is disabled
    platform.focusControl(button(west));
    ASSERT_TRUE(keyboardKey(r, kKeyReturn));
    EXPECT_EQ(platform.lastCall(CallKind::ClickControl)->id, west);
}

TEST_F(KeyboardTest, ReturnAndSpacePressTheFocusedButtonAsAClick) {
    buildPage();
    Reader& r = *reader;
    focusNewPage(r);
    // In the answer field Return is the field's (the commit), not a button's press.
    EXPECT_FALSE(keyboardKey(r, kKeyReturn));
    EXPECT_EQ(sink.commands, 0);
    keyboardKey(r, kKeyTab | kKeyShift); // back to "north"
    ASSERT_EQ(platform.focusedControl(), button(north));
    ASSERT_TRUE(keyboardKey(r, kKeyReturn));
    EXPECT_EQ(sink.commands, 1);
    EXPECT_EQ(platform.lastCall(CallKind::ClickControl)->id, north);
    for (int i = 0; i < 5; ++i) { // back round through Next, Prev, Info, Rstrt to ?
        keyboardKey(r, kKeyTab | kKeyShift);
    }
    ASSERT_EQ(platform.focusedControl(), icons[kIconPositionHelp]);
    ASSERT_TRUE(keyboardKey(r, kKeySpace));
    EXPECT_EQ(sink.commands, 2);
    EXPECT_EQ(platform.lastCall(CallKind::ClickControl)->id, 513);
    // Ctrl+Return is no press.
    EXPECT_FALSE(keyboardKey(r, kKeyReturn | kKeyControl));
    EXPECT_EQ(sink.commands, 2);
}

TEST_F(KeyboardTest, InAnAnswerFieldShiftTabAndTabWhenBlankMoveOnAndTabAfterAnAnswerCommits) {
    buildPage();
    Reader& r = *reader;
    focusNewPage(r);
    int32_t id = kEditFieldIdBase;
    platform.typeText(fieldWindow(), "  ");
    ASSERT_TRUE(fieldFocusKey(r, id, kKeyTab));
    EXPECT_EQ(platform.focusedControl(), button(west));
    // The next layout pass (a scroll by a line) leaves the focus where the keyboard put it.
    scrollPage(r, kScrollLineDown);
    EXPECT_EQ(r.scroll.pageOrigin, -kScrollLine);
    EXPECT_EQ(platform.focusedControl(), button(west));

    platform.focusControl(fieldWindow()); // the reader clicks into the field
    ASSERT_TRUE(fieldFocusKey(r, id, kKeyTab | kKeyShift));
    EXPECT_EQ(platform.focusedControl(), button(north));

    platform.typeText(fieldWindow(), "oak");
    EXPECT_FALSE(fieldFocusKey(r, id, kKeyTab)); // left to the field's filter: the commit
    EXPECT_FALSE(fieldFocusKey(r, id, kKeyHome));
    EXPECT_FALSE(fieldFocusKey(r, id, 'A'));
    EXPECT_FALSE(fieldFocusKey(r, id + 7, kKeyTab | kKeyShift)); // no such field
}

TEST_F(KeyboardTest, ANewPageFocusesItsFirstHotwordInViewOrNothing) {
    Reader& r = *reader;
    addTextButton(r, "INSTRUCTIONS", 513); // a fixed button is no hotword
    int16_t first = addHotwordTextButton(r, "first");
    addHotwordTextButton(r, "second");
    paintPage(r);
    focusNewPage(r);
    EXPECT_EQ(platform.focusedControl(), button(first));
    EXPECT_TRUE(r.focus.current == (FocusStop{kFocusButton, 1}));
    EXPECT_FALSE(platform.focusRingShown()); // the ring waits for the keyboard

    rebuildPage(r);
    platform.clearLog();
    for (int i = 0; i < 20; ++i) {
        addLineBreak(r);
    }
    int16_t low = addHotwordTextButton(r, "low");
    paintPage(r);
    focusNewPage(r);
    EXPECT_EQ(platform.countCalls(CallKind::FocusControl), 0);
    EXPECT_TRUE(r.focus.current == (FocusStop{kFocusNone, 0}));
    ASSERT_TRUE(keyboardKey(r, kKeyTab));
    EXPECT_EQ(platform.focusedControl(), button(low));
    EXPECT_TRUE(inView(low));
}

TEST_F(KeyboardTest, WithoutAnyControlTabFindsTheIconsAndWithoutThoseNothing) {
    Reader& r = *reader;
    addText(r, "Nothing to choose.");
    paintPage(r);
    focusNewPage(r);
    ASSERT_TRUE(keyboardKey(r, kKeyTab | kKeyShift));
    EXPECT_EQ(platform.focusedControl(), icons[kIconPositionNext]);
    // A new page without hotwords leaves the focus on the icon while it stays enabled.
    focusNewPage(r);
    EXPECT_TRUE(r.focus.current == (FocusStop{kFocusIcon, kIconPositionNext}));
    r.window.iconDisabled[kIconPositionNext] = 1;
    focusNewPage(r);
    EXPECT_TRUE(r.focus.current == (FocusStop{kFocusNone, 0}));

    for (Handle& icon : r.window.iconButtons) {
        icon = 0;
    }
    platform.clearLog();
    EXPECT_TRUE(keyboardKey(r, kKeyTab)); // used, though there is nowhere to go
    EXPECT_EQ(platform.countCalls(CallKind::FocusControl), 0);
    EXPECT_FALSE(keyboardKey(r, kKeySpace));
}

} // namespace
} // namespace qm
