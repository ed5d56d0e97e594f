// Navigation: story steps and side trips, built-in screens, the Next and Prev targets, the
// special-screen step of a rebuild and the Rtrn, Next and Prev icons.

#include <gtest/gtest.h>

#include <memory>

#include "shell/reader.h"
#include "shell_test_books.h"

namespace qm {
namespace {

// These tests drive the reader's navigation functions against a headless platform that records
// each call made to it. A test puts the reader's state in a known place, makes one or more
// navigation calls, then compares the state and the recorded calls with what the step should
// leave. Navigation only changes state and asks for a repaint, while RunSpecialScreen builds a
// screen's content and so needs the hand-made window. The log runs on from call to call, so loops
// clear it before the step they measure. The book and platform are declared before the reader and
// therefore outlive it.
struct Navigation : ::testing::Test {
    Book book = test::withFullParagraphs(test::kFixtureBook);
    HeadlessPlatform platform;
    std::unique_ptr<Reader> reader;
    // Opens no window and must leave the call log empty: several tests expect a count of 0, or
    // exactly three calls, without clearing the log first.
    void SetUp() override {
        platform.setBitmapCatalog(test::kBitmaps, sizeof test::kBitmaps / sizeof test::kBitmaps[0]);
        reader = std::make_unique<Reader>(book, platform);
    }
    // A window for the controls that a screen step creates (no events: nothing paints).
    void openWindow() {
        platform.createMainWindow("t", Rect{0, 0, 554, 706}, "&Menu", nullptr, 0);
        // The window is created on the platform directly, so the reader's own record of its size
        // and fonts has to be filled in by hand.
        reader->window.clientRect = platform.clientRect();
        reader->window.lightFont = platform.createFont(-21, 300);
        reader->window.boldFont = platform.createFont(-21, 700);
    }
    // Writes the fields directly, without a navigation call, so nothing is logged. The pending
    // screen, rebuild flag and scroll position keep their old values; a test that depends on them
    // sets them itself.
    void placeAt(int16_t current, int16_t back, int32_t inStory) {
        reader->state.currentParagraph = current;
        reader->state.returnParagraph = back;
        reader->state.inStory = inStory;
    }
    // The last navigation call asked for a rebuild at the top of the page and repainted.
    void expectRebuildRequested() {
        EXPECT_EQ(reader->state.rebuildRequested, 1);
        EXPECT_EQ(reader->scroll.pageOrigin, 0);
        // Keeps the index callCount - 2 from going negative. A failed ASSERT leaves only this
        // helper; the calling test carries on.
        ASSERT_GE(platform.callCount(), 2);
        EXPECT_EQ(platform.call(platform.callCount() - 2).kind, CallKind::Invalidate);
        EXPECT_EQ(platform.call(platform.callCount() - 1).kind, CallKind::Update);
    }
};

// A story step moves both paragraphs and sets inStory; an aside step moves only the current one
// and clears inStory. Follow takes whichever matches the present path: going to 12 from 30 with 40
// behind gives a return paragraph of 12 when inStory is 1, but leaves 40 when it is 0.
TEST_F(Navigation, GoToParagraphChoosesStoryStepOrAsideStepByModeAndPath) {
    struct Case {
        int32_t inStory;
        int32_t mode;
        int16_t current, back, inStoryAfter;
    };
    // Before each case the reader is on paragraph 30 with 40 to return to.
    const Case cases[] = {
        {1, kGoFollow, 12, 12, 1}, {1, kGoStory, 12, 12, 1}, {1, kGoAside, 12, 40, 0},
        {0, kGoFollow, 12, 40, 0}, {0, kGoStory, 12, 12, 1}, {0, kGoAside, 12, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "inStory " << c.inStory << " mode " << c.mode);
        placeAt(30, 40, c.inStory);
        reader->state.rebuildRequested = 0;
        // The flag and the scroll position start at values other than the expected 1 and 0, so the
        // check shows that this call changed them.
        reader->scroll.pageOrigin = -48;
        platform.clearLog();
        GoToParagraph(*reader, 12, c.mode);
        EXPECT_EQ(reader->state.currentParagraph, c.current);
        EXPECT_EQ(reader->state.returnParagraph, c.back);
        EXPECT_EQ(reader->state.inStory, c.inStoryAfter);
        expectRebuildRequested();
        EXPECT_EQ(platform.countCalls(CallKind::Update), 1); // one rebuild, not two
    }
}

TEST_F(Navigation, AMenuPageKeepsTheReturnParagraphThroughFollowSteps) {
    Reader& r = *reader;
    placeAt(2, 2, 1);
    // With inStory at 1, Follow is a story step, so 40 becomes the paragraph that the aside steps
    // below must preserve.
    GoToParagraph(r, 40, kGoFollow); // a story hotword
    EXPECT_EQ(r.state.returnParagraph, 40);
    r.state.inStory = 0; // the objective command steps aside
    GoToParagraph(r, kObjectiveParagraph, kGoFollow);
    GoToParagraph(r, 12, kGoFollow); // a hotword on the objective page
    EXPECT_EQ(r.state.currentParagraph, 12);
    EXPECT_EQ(r.state.returnParagraph, 40);
    EXPECT_EQ(r.state.inStory, 0);
    // The story mode has to be explicit: inStory is 0 here, so Follow would show 40 but stay on
    // the aside path.
    GoToParagraph(r, r.state.returnParagraph, kGoStory); // what Rtrn does
    EXPECT_EQ(r.state.currentParagraph, 40);
    EXPECT_EQ(r.state.inStory, 1);
}

// The argument counts from 0 and paragraphs from 1, so 10 shows 11. Starting with inStory at 1
// still ends aside, unlike a Follow step.
TEST_F(Navigation, VisitParagraphShowsTheIndexPlusOneAsideWhateverThePath) {
    for (int32_t inStory : {0, 1}) {
        placeAt(30, 40, inStory);
        platform.clearLog();
        VisitParagraph(*reader, 10);
        EXPECT_EQ(reader->state.currentParagraph, 11);
        EXPECT_EQ(reader->state.returnParagraph, 40);
        EXPECT_EQ(reader->state.inStory, 0);
        expectRebuildRequested();
    }
}

TEST_F(Navigation, ShowSpecialScreenOnlySetsThePendingScreen) {
    placeAt(30, 40, 1);
    reader->state.pendingScreen = kScreenNone;
    ShowSpecialScreen(*reader, kScreenAbout);
    EXPECT_EQ(reader->state.pendingScreen, kScreenAbout);
    EXPECT_EQ(reader->state.currentParagraph, 30);
    EXPECT_EQ(reader->state.returnParagraph, 40);
    EXPECT_EQ(reader->state.inStory, 1);
    expectRebuildRequested();
}

// The inventory and hints pages are composed before a pending screen is looked at, so a
// screen chosen there is shown in place of the paragraph to return to.
TEST_F(Navigation, AScreenChosenOnAPageWithoutTextIsShownAtOnce) {
    struct Case {
        int16_t current, back;
        int16_t currentAfter;
    };
    // The current paragraph changes only if it has no text and the return paragraph does: 1 with 2
    // behind moves to 2, while 4 and 12 stay although 40 is behind them.
    const Case cases[] = {
        {kInventoryParagraph, 40, 40},
        {kHintsParagraph, 40, 40},
        {1, 2, 2},
        {kInventoryParagraph, kHintsParagraph, kInventoryParagraph}, // nowhere better
        {4, 40, 4},
        {12, 40, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " back " << c.back);
        placeAt(c.current, c.back, 0);
        ShowSpecialScreen(*reader, kScreenHelp);
        EXPECT_EQ(reader->state.currentParagraph, c.currentAfter);
        // The move is not a story step: the return paragraph and the path stay as they were.
        EXPECT_EQ(reader->state.returnParagraph, c.back);
        EXPECT_EQ(reader->state.inStory, 0);
        EXPECT_EQ(reader->state.pendingScreen, kScreenHelp);
    }
}

TEST_F(Navigation, TheLastSettingOfATargetCounts) {
    Reader& r = *reader;
    SetNextParagraph(r, 20);
    SetNextParagraph(r, 21);
    EXPECT_EQ(r.state.nextTarget.kind, kTargetParagraph);
    EXPECT_EQ(r.state.nextTarget.value, 21);
    SetPrevParagraph(r, 5);
    // A target is one kind with one value, so setting a screen replaces the paragraph 5 entirely
    // instead of standing beside it.
    SetPrevScreen(r, kScreenTitle);
    EXPECT_EQ(r.state.prevTarget.kind, kTargetScreen);
    EXPECT_EQ(r.state.prevTarget.value, kScreenTitle);
    EXPECT_EQ(platform.callCount(), 0); // setting a target never rebuilds
}

TEST_F(Navigation, FollowingATargetByItsKind) {
    Reader& r = *reader;
    placeAt(30, 40, 1);
    r.state.pendingScreen = kScreenNone;
    // The value 7 is ignored because the kind is none; not even a repaint is asked for.
    FollowTarget(r, NavTarget{kTargetNone, 7});
    EXPECT_EQ(platform.callCount(), 0);
    EXPECT_EQ(r.state.currentParagraph, 30);

    FollowTarget(r, NavTarget{kTargetParagraph, 1}); // index 1: paragraph 2, Follow
    EXPECT_EQ(r.state.currentParagraph, 2);
    EXPECT_EQ(r.state.returnParagraph, 2);

    FollowTarget(r, NavTarget{kTargetScreen, kScreenTitle});
    EXPECT_EQ(r.state.pendingScreen, kScreenTitle);
    EXPECT_EQ(r.state.currentParagraph, 2);
}

TEST_F(Navigation, TheSpecialScreenStepByPendingScreen) {
    openWindow();
    Reader& r = *reader;
    struct Case {
        int32_t pending;
        int32_t pendingAfter;
        bool timer;
        bool bookInfo; // targets and the INSTRUCTIONS button
    };
    // The opening screens form a chain: presents leaves title pending, title leaves the book
    // information pending, and each sets a timer for the next. The book information ends the chain
    // with none pending. Numbers that name no screen stay pending untouched.
    const Case cases[] = {
        {kScreenPresents, kScreenTitle, true, false},
        {kScreenTitle, kScreenBookInfo, true, false},
        {kScreenBookInfo, kScreenNone, false, true},
        {kScreenHelp, kScreenNone, false, false},
        {kScreenAbout, kScreenNone, false, false},
        {kScreenSoundSettings, kScreenNone, false, false},
        {5, 5, false, false}, // no such screen: nothing at all
        {8, 8, false, false},
        {-1, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.pending);
        // The previous case's controls are destroyed before the button count that covers them is
        // zeroed. The log is cleared after this, so their destruction does not count against cases
        // that expect no calls.
        destroyPageControls(r);
        r.controls.buttonCount = 0;
        r.displayList.count = 0;
        r.textPool.count = 0;
        r.state.nextTarget = NavTarget{kTargetNone, 0};
        r.state.prevTarget = NavTarget{kTargetNone, 0};
        r.state.pendingScreen = c.pending;
        r.state.inStory = 1;
        platform.clearLog();
        RunSpecialScreen(r);
        EXPECT_EQ(r.state.pendingScreen, c.pendingAfter);
        EXPECT_EQ(platform.countCalls(CallKind::SetTimer), c.timer ? 1 : 0);
        if (c.timer) {
            const Call* t = platform.lastCall(CallKind::SetTimer);
            // The same timer id that OpeningTimerStep kills.
            EXPECT_EQ(t->id, 1);
            EXPECT_EQ(t->value, 2000);
        }
        EXPECT_EQ(platform.countCalls(CallKind::Invalidate), 0); // never a nested rebuild
        if (c.bookInfo) {
            EXPECT_EQ(r.state.nextTarget.kind, kTargetParagraph);
            // A zero-based index: following it leads to paragraph 2.
            EXPECT_EQ(r.state.nextTarget.value, 1);
            EXPECT_EQ(r.state.prevTarget.kind, kTargetScreen);
            EXPECT_EQ(r.state.prevTarget.value, kScreenTitle);
            ASSERT_GE(r.displayList.count, 1);
            // The button must be the last item laid out; its value is an index into the controls'
            // button records, where the label is kept.
            const PageItem& last = r.displayList.items[r.displayList.count - 1];
            EXPECT_EQ(last.kind, kItemButton);
            EXPECT_STREQ(r.controls.buttons[last.value].text, "INSTRUCTIONS");
            const Call* made = platform.lastCall(CallKind::CreateControl);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->id, IDC_HELP);
            EXPECT_EQ(made->value, static_cast<int32_t>(ControlKind::PushButton));
        } else {
            EXPECT_EQ(r.state.nextTarget.kind, kTargetNone);
            EXPECT_EQ(r.state.prevTarget.kind, kTargetNone);
        }
        // An unchanged pending screen marks the unknown numbers, which must add no items and make
        // no platform calls.
        if (c.pendingAfter == c.pending) {
            EXPECT_EQ(r.displayList.count, 0);
            EXPECT_EQ(platform.callCount(), 0);
        }
    }
}

TEST_F(Navigation, IconBarShowsEnabledOrDisabledPicturesAndMatchingState) {
    Reader& r = *reader;
    for (int32_t k = 0; k < kIconButtons; ++k) {
        // Each button and picture gets its own made-up handle, offset by its position, so a
        // mixed-up button or picture shows as a wrong number.
        r.window.iconButtons[k] = 11 + k;
        r.window.iconPictures[k] = 21 + k;
        r.window.iconDisabledPictures[k] = 31 + k;
    }
    struct Case {
        int32_t rtrn, next, prev;
    };
    // The 2 shows that a nonzero value other than 1 also enables a button, and that the platform
    // is still handed exactly 1.
    const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}, {1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rtrn << c.next << c.prev);
        platform.clearLog();
        UpdateIconBar(r, c.rtrn, c.next, c.prev);
        ASSERT_EQ(platform.callCount(), 6);
        // Rtrn, Next, Prev in that order: the picture, then the enabled state.
        const int32_t positions[] = {kIconPositionReturn, kIconPositionNext, kIconPositionPrev};
        const int32_t wanted[] = {c.rtrn, c.next, c.prev};
        for (int32_t b = 0; b < 3; ++b) {
            int32_t k = positions[b];
            // Each button takes two calls, so Next, with b at 1, owns calls 2 and 3. The handles
            // go by the icon's position k, not by b.
            const Call& image = platform.call(2 * b);
            const Call& enable = platform.call(2 * b + 1);
            EXPECT_EQ(image.kind, CallKind::SetButtonImage);
            EXPECT_EQ(image.handle, 11 + k);
            EXPECT_EQ(image.value, wanted[b] != 0 ? 21 + k : 31 + k);
            EXPECT_EQ(enable.kind, CallKind::EnableControl);
            EXPECT_EQ(enable.handle, 11 + k);
            EXPECT_EQ(enable.value, wanted[b] != 0 ? 1 : 0);
        }
    }
}

// The kill must come before the repaint: a rebuild showing the title screen sets timer 1 again,
// and a later kill would stop that new timer. The pending screen is left for the rebuild to use
// up, which does not run here.
TEST_F(Navigation, TheTimerStepKillsTheTimerFirstAndLeavesThePendingScreen) {
    Reader& r = *reader;
    r.state.pendingScreen = kScreenTitle;
    r.state.rebuildRequested = 0;
    OpeningTimerStep(r);
    ASSERT_EQ(platform.callCount(), 3);
    EXPECT_EQ(platform.call(0).kind, CallKind::KillTimer);
    EXPECT_EQ(platform.call(0).id, 1);
    EXPECT_EQ(platform.call(1).kind, CallKind::Invalidate);
    EXPECT_EQ(platform.call(2).kind, CallKind::Update);
    EXPECT_EQ(r.state.rebuildRequested, 1);
    EXPECT_EQ(r.state.pendingScreen, kScreenTitle);
}

} // namespace
} // namespace qm
