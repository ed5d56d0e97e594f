// The command dispatch of the main window: menu and icon commands, the sound settings'
// Rtrn and Ok, answer fields, hotword and inventory buttons, and one choice per page.
// These run without an event sink, so navigation records its decision and nothing paints.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "shell/reader.h"
#include "shell_test_books.h"

namespace qm {
namespace {

// Puts a reader into a known position, passes one command id at a time to its onCommand, then
// checks the state fields and the calls logged by the headless platform. The position is three
// values: the current paragraph, the paragraph to return to, and whether the current one is on the
// story path. GoogleTest builds a new fixture for each test, but loops inside a test share one
// reader, so they set the position again on each pass. Helpers write controls and hotword records
// straight into the reader's tables instead of laying out a page, so ids, slots and counts must
// agree.
struct Commands : ::testing::Test {
    Book book = test::withFullParagraphs(test::kFixtureBook);
    HeadlessPlatform platform;
    // Declared last so that it is destroyed first, before the book and platform it was constructed
    // from.
    std::unique_ptr<Reader> reader;
    void SetUp() override {
        reader = std::make_unique<Reader>(book, platform);
        // A window for page controls; with no event sink it never paints.
        platform.createMainWindow("t", Rect{0, 0, 554, 706}, "&Menu", nullptr, 0);
        reader->window.clientRect = platform.clientRect();
        placeAt(40, 40, 1);
        // Cleared so that a screen found pending later was requested by the command under test.
        reader->state.pendingScreen = kScreenNone;
    }
    void placeAt(int16_t current, int16_t back, int32_t inStory) {
        reader->state.currentParagraph = current;
        reader->state.returnParagraph = back;
        reader->state.inStory = inStory;
    }
    // Menu, icon and button commands leave the notification at 0; an answer field's commit needs
    // kAnswerEntered.
    void command(uint32_t id, uint32_t notification = 0) { reader->onCommand(id, notification); }
    // A Sound check box on the page, as the sound settings screen enters it.
    Handle soundCheckBox(bool ticked) {
        Handle box = platform.createControl(ControlKind::CheckBox, 518, "Sound", Rect{});
        platform.setCheck(box, ticked);
        Reader& r = *reader;
        r.controls.buttonWindows[0] =
            platform.createControl(ControlKind::PushButton, 519, "Ok", Rect{});
        r.controls.buttonWindows[1] = box;
        r.controls.buttonCount = 2;
        // This is the check box's slot in buttonWindows, not its handle or id: Ok takes slot 0 and
        // the box slot 1.
        r.screens.soundCheckBox = 1;
        r.state.soundScreenShown = 1;
        return box;
    }
    // An answer field on the page whose window holds `text`, taking maxChars.
    void answerField(int16_t index, int16_t maxChars, const char* text) {
        Reader& r = *reader;
        Handle field = platform.createControl(ControlKind::EditField, 4000 + index, "", Rect{});
        platform.typeText(field, text); // no limit set: the window holds it all
        r.controls.fields[index].maxChars = maxChars;
        r.controls.fieldWindows[index] = field;
        // The count grows to cover the slot and never shrinks. Index 1 on a page without fields
        // gives a count of 2, with slot 0 left as it was.
        if (r.controls.fieldCount <= index) {
            r.controls.fieldCount = static_cast<int16_t>(index + 1);
        }
    }
    Hotword& hotword(int16_t index, char kind, int16_t controlId, int16_t target) {
        Hotword& h = reader->hotwords.records[index];
        // Clears the whole record, answers and fallback included, so a test must set those after
        // this call, through the returned reference or the table.
        std::memset(&h, 0, sizeof h);
        h.kind = kind;
        h.controlId = controlId;
        h.target = target;
        if (reader->hotwords.hotwordCount <= index) {
            reader->hotwords.hotwordCount = static_cast<int16_t>(index + 1);
        }
        return h;
    }
    uint8_t sound() const { return reader->saved.bytes[kSavedSound]; }
};

// Three outcomes share the table. 501, 502, 503, 506 and 508 move to a paragraph off the story
// path; 504, 507 and 513 keep paragraph 40 but leave the story path and set a pending screen; the
// remaining ids change nothing, among them 518, the id of the sound check box.
TEST_F(Commands, MenuAndIconCommandsStepAsideOrShowAScreen) {
    struct Case {
        uint32_t id;
        int16_t current;
        int32_t inStory;
        int32_t pending;
    };
    // From story paragraph 40; the return paragraph always stays 40.
    const Case cases[] = {
        {501, 6, 0, kScreenNone},           {502, 3, 0, kScreenNone},  {503, 4, 0, kScreenNone},
        {504, 40, 0, kScreenSoundSettings}, {506, 7, 0, kScreenNone},  {507, 40, 0, kScreenAbout},
        {508, 5, 0, kScreenNone},           {513, 40, 0, kScreenHelp}, {505, 40, 1, kScreenNone},
        {514, 40, 1, kScreenNone},          {518, 40, 1, kScreenNone}, {3999, 40, 1, kScreenNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        placeAt(40, 40, 1);
        reader->state.pendingScreen = kScreenNone;
        command(c.id);
        EXPECT_EQ(reader->state.currentParagraph, c.current);
        EXPECT_EQ(reader->state.returnParagraph, 40);
        EXPECT_EQ(reader->state.inStory, c.inStory);
        EXPECT_EQ(reader->state.pendingScreen, c.pending);
    }
}

TEST_F(Commands, ExitClosesTheWindowAfterTheCurrentEvent) {
    platform.clearLog();
    command(509);
    // Exactly one call is logged, the posted close, so the window still exists when the command
    // returns.
    ASSERT_EQ(platform.callCount(), 1);
    EXPECT_EQ(platform.call(0).kind, CallKind::PostClose);
    EXPECT_TRUE(platform.windowExists());
}

TEST_F(Commands, StartingAgainAsksFirstAndOnYesResetsEverything) {
    Reader& r = *reader;
    // The refusal runs first and must leave all the values set below intact; the acceptance then
    // clears them and puts both paragraphs at 2, on the story path.
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        placeAt(12, 40, 0);
        r.story.items[0].held = 1;
        r.story.items[0].value = 3;
        r.story.restartPoints[0].saved = 1;
        r.layout.layoutBold = 1;
        platform.confirmAnswer = yes;
        platform.clearLog();
        command(500);
        const Call* asked = platform.lastCall(CallKind::Confirm);
        ASSERT_NE(asked, nullptr);
        EXPECT_STREQ(asked->text, "Do you really want to start again?");
        EXPECT_STREQ(asked->caption, "Beginning of Book");
        EXPECT_EQ(r.state.currentParagraph, yes ? 2 : 12);
        EXPECT_EQ(r.state.returnParagraph, yes ? 2 : 40);
        EXPECT_EQ(r.state.inStory, yes ? 1 : 0);
        EXPECT_EQ(r.story.items[0].held, yes ? 0 : 1);
        EXPECT_EQ(r.story.items[0].value, yes ? 0 : 3);
        EXPECT_EQ(r.story.restartPoints[0].saved, yes ? 0 : 1);
        EXPECT_EQ(r.layout.layoutBold, yes ? 0 : 1);
        EXPECT_EQ(platform.countCalls(CallKind::Update), yes ? 1 : 0);
    }
}

TEST_F(Commands, ReturnComesBackToTheStoryOnlyFromASideTrip) {
    // Already on the story path, so the command must make no platform call at all.
    placeAt(40, 40, 1);
    platform.clearLog();
    command(510);
    EXPECT_EQ(platform.callCount(), 0);

    placeAt(4, 40, 0);
    command(510);
    EXPECT_EQ(reader->state.currentParagraph, 40);
    EXPECT_EQ(reader->state.returnParagraph, 40);
    EXPECT_EQ(reader->state.inStory, 1);
}

TEST_F(Commands, TheSoundSettingChangesOnlyThroughOkOrReturn) {
    struct Case {
        uint32_t id;
        bool ticked;
        uint8_t before;
        uint8_t after;
        int16_t current;
    };
    // 519 and 510 store the tick and go back to 40; the row starting at 7 shows that an unticked
    // box replaces any earlier value with 0. Ticking alone (518) saves nothing, and leaving by
    // 503, 513 or 511 drops the tick.
    const Case cases[] = {
        {519, true, 0, 1, 40},  {519, false, 1, 0, 40}, {510, true, 0, 1, 40},
        {510, false, 7, 0, 40}, {518, true, 0, 0, 30},  {503, true, 0, 0, 4},
        {513, true, 0, 0, 30},  {511, true, 0, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.ticked ? " ticked" : " not ticked"));
        placeAt(30, 40, 0);
        reader->saved.bytes[kSavedSound] = c.before;
        soundCheckBox(c.ticked);
        command(c.id);
        EXPECT_EQ(sound(), c.after);
        EXPECT_EQ(reader->state.currentParagraph, c.current);
    }
}

TEST_F(Commands, OkReturnsToTheStoryWhateverThePath) {
    // In this same position a plain Rtrn does nothing, yet Ok still stores the tick and navigates,
    // which the single Update shows.
    placeAt(40, 40, 1);
    reader->saved.bytes[kSavedSound] = 1;
    soundCheckBox(false);
    command(519);
    EXPECT_EQ(sound(), 0);
    EXPECT_EQ(reader->state.currentParagraph, 40);
    EXPECT_EQ(reader->state.inStory, 1);
    EXPECT_EQ(platform.countCalls(CallKind::Update), 1);
}

TEST_F(Commands, WithoutTheSoundScreenOkAndReturnLeaveTheSetting) {
    Reader& r = *reader;
    // Index 1 is the real box with the screen flag off; 5 is past the two buttons and -1 is before
    // the first. The box is unticked while the saved value is 1, so reading it by mistake would
    // show as 0.
    for (int16_t index : {int16_t{1}, int16_t{5}, int16_t{-1}}) {
        SCOPED_TRACE(index);
        placeAt(30, 40, 0);
        r.saved.bytes[kSavedSound] = 1;
        soundCheckBox(false);
        // Must follow soundCheckBox(), which sets both of these to their valid values.
        r.screens.soundCheckBox = index;
        r.state.soundScreenShown = index == 1 ? 0 : 1; // not shown, or an index off the page
        command(519);
        EXPECT_EQ(sound(), 1);
        EXPECT_EQ(r.state.currentParagraph, 40);
    }
}

TEST_F(Commands, NextAndPrevFollowTheirTargets) {
    Reader& r = *reader;
    r.state.nextTarget = NavTarget{kTargetNone, 0};
    r.state.prevTarget = NavTarget{kTargetNone, 0};
    platform.clearLog();
    command(511);
    command(512);
    EXPECT_EQ(platform.callCount(), 0);

    // Targets count paragraphs from 0 and the state from 1, so 11 leads to paragraph 12. The
    // return paragraph moves too, as this is a step in the story and not a side trip.
    r.state.nextTarget = NavTarget{kTargetParagraph, 11};
    command(511);
    EXPECT_EQ(r.state.currentParagraph, 12);
    EXPECT_EQ(r.state.returnParagraph, 12);
    // A screen target sets the pending screen instead of naming a paragraph.
    r.state.prevTarget = NavTarget{kTargetScreen, kScreenTitle};
    command(512);
    EXPECT_EQ(r.state.pendingScreen, kScreenTitle);
}

TEST_F(Commands, AFieldCommitCutsTheTextToTheFieldsLength) {
    struct Case {
        int16_t maxChars;
        const char* inWindow;
        const char* typed;
    };
    // A limit of 5 keeps "lante" from "lanterns", zero and negative limits give an empty answer,
    // and 300 leaves the 11-character text whole.
    const Case cases[] = {
        {5, "lanterns", "lante"},
        {10, "quill", "quill"},
        {0, "ink", ""},
        {-3, "ink", ""},
        {5, "", ""},
        {300, "long answer", "long answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxChars << " '" << c.inWindow << "'");
        reader->state.choiceBusy = 1; // the copy happens all the same
        // Filling the buffer leaves no terminator in it, so the comparison below also depends on
        // the copy writing its own.
        std::memset(reader->window.typedAnswer, 'x', kTypedAnswerSize);
        answerField(0, c.maxChars, c.inWindow);
        command(4000, kAnswerEntered);
        EXPECT_STREQ(reader->window.typedAnswer, c.typed);
    }
}

TEST_F(Commands, OnlyACommittedAnswerIsActedOn) {
    // A match leads to paragraph 11 and a miss to 21, so the final paragraph tells which branch
    // ran.
    hotword(0, 'S', 4001, 10).fallbackTarget = 20;
    std::strcpy(reader->hotwords.records[0].answer1, "ink");
    // Field 0 holds a different text to prove that 4001 reads the field in slot 1, its id less
    // 4000.
    answerField(0, 5, "quill");
    answerField(1, 5, "INK");
    command(4001, 0x300); // a change notification
    command(4001, 0x100); // focus
    EXPECT_EQ(reader->state.choiceBusy, 0);
    EXPECT_EQ(reader->state.currentParagraph, 40);

    command(4001, kAnswerEntered);
    EXPECT_STREQ(reader->window.typedAnswer, "INK");
    EXPECT_EQ(reader->state.choiceBusy, 1);
    // "INK" matched the stored "ink", so case does not count.
    EXPECT_EQ(reader->state.currentParagraph, 11);
}

TEST_F(Commands, AFieldThePageDoesNotHaveIsIgnored) {
    // With one field, 4001 is just past the end and 4999 far past it. Both are dropped before the
    // copy and before the page's choice is taken.
    answerField(0, 5, "ink");
    std::strcpy(reader->window.typedAnswer, "before");
    command(4001, kAnswerEntered);
    command(4999, kAnswerEntered);
    EXPECT_STREQ(reader->window.typedAnswer, "before");
    EXPECT_EQ(reader->state.choiceBusy, 0);
}

TEST_F(Commands, OneChoicePerPage) {
    Reader& r = *reader;
    hotword(0, 'M', 5000, 10);
    hotword(1, 'M', 5001, 20);
    // Target and fallback are equal, so this answer would lead to 31 whether or not it matched,
    // and being refused is what keeps paragraph 11.
    hotword(2, 'S', 4000, 30).fallbackTarget = 30;
    answerField(0, 5, "any");
    command(5000);
    EXPECT_EQ(r.state.currentParagraph, 11);
    // Without a rebuild in between, nothing more is accepted.
    command(5000);
    command(5001);
    command(4000, kAnswerEntered);
    EXPECT_EQ(r.state.currentParagraph, 11);
    EXPECT_STREQ(r.window.typedAnswer, "any"); // copied, not acted on

    r.state.choiceBusy = 0; // what the next rebuild does
    command(5001);
    EXPECT_EQ(r.state.currentParagraph, 21);
}

TEST_F(Commands, AButtonNoRecordCarriesStillTakesThePagesChoice) {
    hotword(0, 'M', 5000, 10);
    // No record has this id, yet the press sets choiceBusy, so the valid button pressed next is
    // refused and the paragraph stays 40.
    command(5007);
    EXPECT_EQ(reader->state.choiceBusy, 1);
    command(5000);
    EXPECT_EQ(reader->state.currentParagraph, 40);
}

TEST_F(Commands, OnTheInventoryAButtonOpensItsItem) {
    Reader& r = *reader;
    hotword(0, 'M', 5000, 90); // left over from the page before: not looked at
    r.state.inventoryShown = 1;
    // The slot that holds the button's id selects the item, so 5000 in slot 1 means item 1.
    // Following the leftover hotword would have led to 91.
    r.screens.inventoryButtons[0] = -1;
    r.screens.inventoryButtons[1] = 5000;
    command(5000);
    EXPECT_EQ(r.state.currentParagraph, 12); // Quill's paragraph index 11
    // Looking at an item is a side trip: the return paragraph stays 40, where a hotword choice is
    // a step in the story.
    EXPECT_EQ(r.state.returnParagraph, 40);
    EXPECT_EQ(r.state.inStory, 0);
}

} // namespace
} // namespace qm
