// Whole sessions on the headless platform: start-up, the opening sequence, choices, side
// trips, the sound settings, restart points, the inventory and shutdown, driven as a
// reader would drive them, with the real interpreter and page.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "shell/reader.h"
#include "shell_test_books.h"
#include "tools/bookc/compiler.h"

namespace qm {
namespace {

constexpr int16_t kMaxParagraphs = 162;

const char kSessionBook[] = R"(
@title Session Book
@copyright The testers
@language English
@author The author
@logo 1
@description A book for whole sessions.
@title-picture 2
@website https://example.org/session
@contact contact@example.org
@support support@example.org
@picture 0 1100 160 130
@picture 1 1705 160 130
@picture 2 1706 160 130
@sound 0 FIRST_SOUND
@item 0 "Lantern" 10 4 "unlit" "bright" "low" "spent"
@item 1 "Quill" 11 3 "dry" "inked" "shining"
@restart 0 "" 1
@paragraphs 147

@paragraph 2
<H>The Start<J> <s *0> The story begins. <M "To forty" 39> <N %0 "Take the lantern" 39> <G>

@paragraph 3
Restart here. <u *0 "Back to the start">{ from the top }<G>

@paragraph 4
The objective. <M "Twelve" 11> <G>

@paragraph 5
The credits. <G>

@paragraph 11
<H>Lantern<J> A lantern. <G>

@paragraph 12
<H>Quill<J> Twelve. <G>

@paragraph 40
Forty. <R %0 2 "Brighten" 39> <S (ink) 56 41> <n 56> <G>

@paragraph 42
Wrong answer. <G>

@paragraph 57
Fifty-seven. <m "Back to forty" 39> <G>
)";

using test::savedParagraph;

// A valid record: the paragraph, the sound setting and the marker.
test::SavedRecord savedAt(int16_t paragraph, uint8_t sound) {
    return test::SavedRecord().paragraph(paragraph).sound(sound).marker(SAVED_STATE_MARKER);
}

struct Session : ::testing::Test {
    bookc::CompiledBook book;
    HeadlessPlatform platform;
    std::unique_ptr<Reader> reader;

    void SetUp() override {
        std::vector<bookc::Diagnostic> diagnostics;
        bool compiled = bookc::compileBook("session.book", kSessionBook, book, diagnostics);
        std::string found;
        for (const bookc::Diagnostic& d : diagnostics) {
            found += d.toString() + "\n";
        }
        ASSERT_TRUE(compiled) << found;
        platform.setBitmapCatalog(test::kBitmaps, sizeof test::kBitmaps / sizeof test::kBitmaps[0]);
    }
    void TearDown() override {
        // No session here runs into an overflow or a missing paragraph.
        const Call* message = platform.lastCall(CallKind::MessageBox);
        EXPECT_EQ(message, nullptr) << (message != nullptr ? message->text : "");
    }
    void start() {
        reader = std::make_unique<Reader>(book.book, platform);
        int32_t code = -1;
        ASSERT_TRUE(startUp(*reader, &code));
        ASSERT_EQ(code, 0);
    }
    void startAt(int16_t paragraph, uint8_t sound = 1) {
        test::SavedRecord record = savedAt(paragraph, sound);
        platform.setStateFile(record.bytes, SAVED_STATE_SIZE);
        start();
    }
    // The window's close box, the end of the event loop, then shutdown.
    void quit() {
        platform.closeWindow();
        ASSERT_TRUE(platform.quitPosted());
        EXPECT_EQ(shutDown(*reader), 0);
    }
    // A menu command (the menu is the platform's, not a control of the window).
    void menu(uint32_t id) { reader->onCommand(id, 0); }
    // A click on the icon or page control that carries `id`.
    void click(int32_t id) {
        Handle control = platform.controlById(id);
        ASSERT_NE(control, 0) << "no control " << id;
        platform.click(control);
    }
    // The first button on the page whose label is `label`.
    void choose(const char* label) {
        const Reader& r = *reader;
        for (int16_t i = 0; i < r.controls.buttonCount; ++i) {
            if (std::strcmp(r.controls.buttons[i].text, label) == 0) {
                platform.click(r.controls.buttonWindows[i]);
                return;
            }
        }
        FAIL() << "no button '" << label << "'";
    }
    void answer(const char* text) {
        Handle field = platform.controlById(4000);
        ASSERT_NE(field, 0);
        platform.typeText(field, text);
        reader->onEditKey(4000, kKeyReturn);
    }
    // The page's texts and headings in order, joined with '|'.
    std::string page() const {
        std::string out;
        const Reader& r = *reader;
        for (int16_t i = 0; i < r.displayList.count; ++i) {
            const PageItem& item = r.displayList.items[i];
            if (item.kind == kItemText || item.kind == kItemHeading) {
                out += out.empty() ? "" : "|";
                out += item.text;
            }
        }
        return out;
    }
    bool pageHas(const char* text) const { return page().find(text) != std::string::npos; }
    bool iconEnabled(int32_t position) const {
        const HeadlessControl* c = platform.control(reader->window.iconButtons[position]);
        return c != nullptr && c->enabled;
    }
    // The resource identifier of the picture an icon shows.
    uint32_t iconPicture(int32_t position) const {
        Handle button = reader->window.iconButtons[position];
        for (int32_t i = platform.callCount() - 1; i >= 0; --i) {
            const Call& c = platform.call(i);
            if (c.kind == CallKind::SetButtonImage && c.handle == button) {
                return c.mask;
            }
        }
        return 0;
    }
    const ReaderState& state() const { return reader->state; }
};

TEST_F(Session, AFirstRunShowsTheOpeningSequenceAndSavesANewRecord) {
    platform.removeStateFile();
    start();
    EXPECT_TRUE(platform.stateFileHidden());
    EXPECT_TRUE(pageHas("Presents"));
    EXPECT_FALSE(iconEnabled(kIconPositionReturn));
    EXPECT_FALSE(iconEnabled(kIconPositionNext));
    EXPECT_FALSE(iconEnabled(kIconPositionPrev));
    EXPECT_EQ(iconPicture(kIconPositionNext), 1115u);
    EXPECT_TRUE(platform.timerActive(1));

    platform.advanceTime(1999);
    EXPECT_TRUE(pageHas("Presents"));
    platform.advanceTime(1);
    EXPECT_EQ(page(), "Session Book"); // the title screen

    platform.advanceTime(2000);
    EXPECT_TRUE(pageHas("v" QM_VERSION));
    EXPECT_TRUE(pageHas(" author: The author"));
    EXPECT_FALSE(platform.timerActive(1));
    EXPECT_TRUE(iconEnabled(kIconPositionNext));
    EXPECT_TRUE(iconEnabled(kIconPositionPrev));
    EXPECT_FALSE(iconEnabled(kIconPositionReturn));
    EXPECT_EQ(iconPicture(kIconPositionNext), 1111u);
    EXPECT_EQ(iconPicture(kIconPositionPrev), 1110u);
    EXPECT_EQ(iconPicture(kIconPositionReturn), 1113u);
    EXPECT_NE(platform.controlById(IDC_HELP), 0); // the INSTRUCTIONS button

    click(IDC_NEXT);
    EXPECT_TRUE(pageHas("The story begins."));
    EXPECT_EQ(state().currentParagraph, 2);
    EXPECT_EQ(state().inStory, 1);
    EXPECT_FALSE(iconEnabled(kIconPositionNext));

    quit();
    ASSERT_EQ(platform.stateFileSize(), 72);
    const uint8_t* data = platform.stateFileData();
    EXPECT_EQ(savedParagraph(data), 2);
    EXPECT_EQ(data[2], 1);
    EXPECT_EQ(data[28], 84);
    EXPECT_FALSE(platform.stateFileOpen());
}

TEST_F(Session, PrevOnTheBookInformationShowsTheTitleAndThenTheInformationAgain) {
    platform.removeStateFile();
    start();
    platform.advanceTime(4000);
    ASSERT_TRUE(pageHas("v" QM_VERSION));
    click(IDC_PREV);
    EXPECT_EQ(page(), "Session Book");
    platform.advanceTime(2000);
    EXPECT_TRUE(pageHas("v" QM_VERSION));
    EXPECT_FALSE(platform.timerActive(1));
}

TEST_F(Session, ASavedParagraphStartsThereWithoutOpeningScreens) {
    startAt(57);
    EXPECT_EQ(page(), "Fifty-seven. ");
    EXPECT_EQ(platform.countCalls(CallKind::SetTimer), 0);
    EXPECT_FALSE(iconEnabled(kIconPositionReturn));
    EXPECT_EQ(state().returnParagraph, 57);
    choose("Back to forty");
    EXPECT_TRUE(pageHas("Forty."));
    EXPECT_TRUE(iconEnabled(kIconPositionNext)); // <n 56>
    click(IDC_NEXT);
    EXPECT_EQ(state().currentParagraph, 57);
}

TEST_F(Session, QuittingOnTheInventoryAfterSteppingAsideSavesTheStoryParagraph) {
    startAt(40);
    choose("Brighten"); // Lantern to "low", back to 40
    reader->story.items[0].held = 1;
    click(IDM_INFORMATION);
    EXPECT_EQ(state().currentParagraph, 6);
    EXPECT_EQ(state().inventoryShown, 1);
    EXPECT_EQ(page(), "You have the following items| : low");
    EXPECT_TRUE(iconEnabled(kIconPositionReturn));
    EXPECT_EQ(iconPicture(kIconPositionReturn), 1109u);

    menu(IDM_EXIT);
    EXPECT_FALSE(platform.dispatchPosted()); // the window closes
    EXPECT_EQ(shutDown(*reader), 0);
    const uint8_t* data = platform.stateFileData();
    EXPECT_EQ(savedParagraph(data), 40);
    EXPECT_EQ(data[36], 2); // the lantern's value
    EXPECT_EQ(data[37], 1); // held
}

TEST_F(Session, AnInventoryItemOpensItsPageAsideAndReturnComesBack) {
    startAt(40);
    reader->story.items[1].held = 1;
    reader->story.items[1].value = 2;
    click(IDM_INFORMATION);
    choose("Quill");
    EXPECT_EQ(state().currentParagraph, 12);
    EXPECT_TRUE(pageHas("Twelve."));
    EXPECT_EQ(state().inStory, 0);
    click(IDC_RETURN);
    EXPECT_EQ(state().currentParagraph, 40);
    EXPECT_EQ(state().inStory, 1);
    EXPECT_FALSE(iconEnabled(kIconPositionReturn));
}

TEST_F(Session, ARestartPointRecordedAndThenRestored) {
    startAt(2);
    platform.advanceTime(4000);
    click(IDC_NEXT);
    ASSERT_TRUE(pageHas("The story begins."));
    EXPECT_EQ(reader->story.restartPoints[0].saved, 1); // <s *0> on this page

    choose("Take the lantern");
    EXPECT_EQ(state().currentParagraph, 40);
    EXPECT_EQ(reader->story.items[0].held, 1);
    choose("Brighten");
    EXPECT_EQ(reader->story.items[0].value, 2);

    click(IDM_RESTART); // the Rstrt icon
    EXPECT_EQ(state().currentParagraph, 3);
    EXPECT_EQ(state().inStory, 0);
    EXPECT_TRUE(pageHas("from the top"));
    choose("Back to the start");
    EXPECT_EQ(reader->story.items[0].held, 0);
    EXPECT_EQ(reader->story.items[0].value, 0);
    EXPECT_EQ(state().currentParagraph, 2);
    EXPECT_EQ(state().returnParagraph, 2);
    EXPECT_EQ(state().inStory, 1);

    quit();
    const uint8_t* data = platform.stateFileData();
    EXPECT_EQ(data[68], 1); // the restart point stays recorded
    EXPECT_EQ(savedParagraph(data), 2);
}

TEST_F(Session, ARestartPointRecordedInAnEarlierRunIsOfferedAgain) {
    test::SavedRecord record = savedAt(40, 1);
    record.bytes[36] = 3; // the lantern "spent", held
    record.bytes[37] = 1;
    record.bytes[64] = 0; // at the restart point: not held, "bright"
    record.bytes[65] = 1;
    record.bytes[68] = 1;
    platform.setStateFile(record.bytes, SAVED_STATE_SIZE);
    start();
    click(IDM_RESTART);
    choose("Back to the start");
    EXPECT_EQ(reader->story.items[0].held, 0);
    EXPECT_EQ(reader->story.items[0].value, 1);
    EXPECT_EQ(state().currentParagraph, 2); // the compiled-in paragraph of the point
}

// The saved file comes from outside: a state beyond the lantern's four is brought back to
// its last one, and the inventory shows a state the lantern has.
TEST_F(Session, AnOutOfRangeSavedStateShowsAsTheItemsLastState) {
    test::SavedRecord record = savedAt(40, 1);
    record.bytes[36] = 200;
    record.bytes[37] = 9;
    platform.setStateFile(record.bytes, SAVED_STATE_SIZE);
    start();
    click(IDM_INFORMATION);
    EXPECT_EQ(page(), "You have the following items| : spent");
    quit();
    EXPECT_EQ(platform.stateFileData()[36], 3);
    EXPECT_EQ(platform.stateFileData()[37], 1);
}

TEST_F(Session, TypedAnswersLeadOnAndOnlyTheFirstChoiceCounts) {
    startAt(40);
    answer("INK");
    EXPECT_EQ(state().currentParagraph, 57);
    EXPECT_STREQ(reader->window.typedAnswer, "INK");

    choose("Back to forty");
    answer("ox");
    EXPECT_EQ(state().currentParagraph, 42);

    quit();
    startAt(40);                  // a later run
    reader->state.choiceBusy = 1; // a choice was already taken on this page
    answer("ink");
    EXPECT_EQ(state().currentParagraph, 40);
    EXPECT_STREQ(reader->window.typedAnswer, "ink");
}

TEST_F(Session, OkOnTheSoundScreenChangesTheSettingAndLeavingByTheMenuDoesNot) {
    startAt(40, 0);
    menu(IDM_SOUNDS);
    ASSERT_EQ(state().soundScreenShown, 1);
    Handle box = platform.controlById(IDC_SOUND);
    ASSERT_NE(box, 0);
    EXPECT_FALSE(platform.control(box)->checked);
    EXPECT_TRUE(iconEnabled(kIconPositionReturn));

    platform.click(box); // ticking alone changes nothing
    EXPECT_EQ(reader->saved.bytes[kSavedSound], 0);
    click(IDC_SOUND_OK);
    EXPECT_EQ(reader->saved.bytes[kSavedSound], 1);
    EXPECT_EQ(state().currentParagraph, 40);
    EXPECT_EQ(state().inStory, 1);

    menu(IDM_SOUNDS);
    box = platform.controlById(IDC_SOUND);
    ASSERT_NE(box, 0);
    EXPECT_TRUE(platform.control(box)->checked);
    platform.click(box);
    menu(IDM_OBJECTIVE);
    EXPECT_EQ(reader->saved.bytes[kSavedSound], 1);
    EXPECT_TRUE(pageHas("The objective."));

    menu(IDM_SOUNDS);
    platform.click(platform.controlById(IDC_SOUND));
    click(IDC_RETURN); // Rtrn stores the box too
    EXPECT_EQ(reader->saved.bytes[kSavedSound], 0);
    EXPECT_EQ(state().currentParagraph, 40);

    quit();
    EXPECT_EQ(platform.stateFileData()[2], 0);
}

// Whatever the reader chooses from the menu or the icon bar while the opening sequence
// runs ends it: the chosen page shows and stays, no timer runs on, and Rtrn comes back to
// paragraph 2 as a page of the story, not to the rest of the sequence.
TEST_F(Session, AChoiceDuringTheOpeningSequenceEndsItAndShowsWhatWasChosen) {
    struct Case {
        uint32_t command;
        const char* shows;
    };
    const Case cases[] = {
        {IDM_OBJECTIVE, "The objective."},
        {IDM_CREDITS, "The credits."},
        {IDM_RESTART, "Restart here."},
        {IDM_ABOUT, "A 2.8.15; B 84"},
        {IDM_SOUNDS, nullptr},
        {IDC_HELP, "Displays this screen"},
        {IDM_INFORMATION, "You have the following items"},
        {IDM_HINTS, "The idea of an Ta"},
    };
    for (const Case& c : cases) {
        for (uint32_t after : {0u, 2000u}) { // on the presents screen, on the title screen
            SCOPED_TRACE(testing::Message() << "command " << c.command << " at " << after);
            platform.removeStateFile();
            start();
            platform.advanceTime(after);
            ASSERT_EQ(page(), after == 0 ? "Presents" : "Session Book");
            menu(c.command);
            std::string chosen = page();
            if (c.shows != nullptr) {
                EXPECT_NE(chosen.find(c.shows), std::string::npos) << chosen;
            } else {
                EXPECT_EQ(state().soundScreenShown, 1); // a screen of controls, no text
            }
            EXPECT_EQ(state().pendingScreen, kScreenNone);
            EXPECT_FALSE(platform.timerActive(kOpeningTimerId));
            platform.advanceTime(10000);
            EXPECT_EQ(page(), chosen); // not replaced by the next screen or paragraph 2
            EXPECT_EQ(state().soundScreenShown, c.shows == nullptr ? 1 : 0);
            EXPECT_EQ(state().inStory, 0);
            click(IDC_RETURN);
            EXPECT_TRUE(pageHas("The story begins."));
            EXPECT_EQ(state().inStory, 1);
            platform.advanceTime(10000);
            EXPECT_TRUE(pageHas("The story begins."));
            quit();
        }
    }
}

TEST_F(Session, StartingAgainDuringTheOpeningSequenceShowsParagraphTwo) {
    platform.removeStateFile();
    start();
    platform.confirmAnswer = false; // No: nothing was chosen, the sequence goes on
    menu(IDM_BEGINNING);
    EXPECT_TRUE(platform.timerActive(kOpeningTimerId));
    platform.advanceTime(2000);
    EXPECT_EQ(page(), "Session Book");
    platform.confirmAnswer = true;
    menu(IDM_BEGINNING);
    EXPECT_TRUE(pageHas("The story begins."));
    EXPECT_FALSE(platform.timerActive(kOpeningTimerId));
    platform.advanceTime(10000);
    EXPECT_TRUE(pageHas("The story begins."));
}

// Next and Prev are no choice while the sequence's first screens show (they lead nowhere),
// and keep their meaning on the book information screen.
TEST_F(Session, NextAndPrevLeaveTheOpeningSequenceRunning) {
    platform.removeStateFile();
    start();
    click(IDC_NEXT);
    click(IDC_PREV);
    EXPECT_EQ(page(), "Presents");
    EXPECT_TRUE(platform.timerActive(kOpeningTimerId));
    platform.advanceTime(4000);
    ASSERT_TRUE(pageHas("v" QM_VERSION));
    click(IDC_PREV); // the title screen, and the information again 2 s later
    EXPECT_EQ(page(), "Session Book");
    platform.advanceTime(2000);
    ASSERT_TRUE(pageHas("v" QM_VERSION));
    click(IDC_NEXT);
    EXPECT_TRUE(pageHas("The story begins."));
    EXPECT_EQ(state().inStory, 1);
    EXPECT_EQ(state().returnParagraph, 2);
}

TEST_F(Session, HelpFromTheInventoryIsShownAtOnce) {
    startAt(40);
    click(IDM_INFORMATION);
    click(IDC_HELP); // the "?" icon
    EXPECT_TRUE(pageHas("Displays this screen"));
    EXPECT_EQ(state().pendingScreen, kScreenNone);
    click(IDM_INFORMATION);
    EXPECT_EQ(page(), "You have the following items");
    click(IDC_RETURN);
    EXPECT_TRUE(pageHas("Forty."));
}

TEST_F(Session, StartingAgainFromTheMenu) {
    startAt(40);
    reader->story.items[0].held = 1;
    reader->story.restartPoints[0].saved = 1;
    menu(IDM_OBJECTIVE);
    platform.confirmAnswer = false;
    menu(IDM_BEGINNING);
    EXPECT_TRUE(pageHas("The objective."));
    EXPECT_EQ(reader->story.items[0].held, 1);

    platform.confirmAnswer = true;
    menu(IDM_BEGINNING);
    EXPECT_TRUE(pageHas("The story begins."));
    EXPECT_EQ(state().returnParagraph, 2);
    EXPECT_EQ(reader->story.items[0].held, 0);
    EXPECT_FALSE(iconEnabled(kIconPositionReturn));
    // Paragraph 2 records the restart point afresh as it is built.
    EXPECT_EQ(reader->story.restartPoints[0].saved, 1);
}

TEST_F(Session, ASecondCopyWhileOneRunsRaisesItAndEnds) {
    startAt(57);
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "found" : "not found");
        HeadlessPlatform second;
        test::SavedRecord record = savedAt(57, 1);
        second.setStateFile(record.bytes, SAVED_STATE_SIZE);
        second.stateFileHeldElsewhere = true; // the first copy holds it
        second.runningCopy = running;
        Reader other(book.book, second);
        int32_t code = 0;
        EXPECT_FALSE(startUp(other, &code));
        EXPECT_EQ(code, 1);
        EXPECT_FALSE(second.windowExists());
        EXPECT_EQ(second.countCalls(CallKind::RaiseRunningCopy), 1);
        EXPECT_EQ(second.countCalls(CallKind::MessageBox), running ? 0 : 1);
        EXPECT_EQ(second.countCalls(CallKind::WriteStateFile), 0);
    }
    EXPECT_TRUE(platform.windowExists()); // the first copy runs on
    quit();
    EXPECT_EQ(savedParagraph(platform.stateFileData()), 57);
}

// The book the program carries: the opening, every menu page and a walk through its
// choices build without a single message.
TEST(SessionWithTheBook, OpensEveryMenuPageAndWalksOnWithoutAMessage) {
    bookc::CompiledBook book;
    std::vector<bookc::Diagnostic> diagnostics;
    ASSERT_TRUE(bookc::compileBookFile(QM_SOURCE_DIR "/book/quillmoor.book", book, diagnostics));
    std::vector<BitmapResource> catalog(
        test::kBitmaps, test::kBitmaps + sizeof test::kBitmaps / sizeof test::kBitmaps[0]);
    for (const PictureEntry& p : book.pictures) {
        catalog.push_back(BitmapResource{p.bitmapId, 160, 130});
    }
    HeadlessPlatform platform;
    platform.setBitmapCatalog(catalog.data(), static_cast<int32_t>(catalog.size()));
    Reader r(book.book, platform);
    int32_t code = -1;
    ASSERT_TRUE(startUp(r, &code));
    platform.advanceTime(4000);
    platform.click(platform.controlById(IDC_NEXT));
    ASSERT_EQ(r.state.currentParagraph, 2);
    ASSERT_GT(r.controls.buttonCount, 0);

    for (uint32_t id : {501u, 502u, 503u, 504u, 506u, 507u, 508u, 513u}) {
        SCOPED_TRACE(id);
        r.onCommand(id, 0);
        EXPECT_GT(r.displayList.count, 0);
        EXPECT_EQ(r.state.inStory, 0);
        r.onCommand(IDC_RETURN, 0);
        EXPECT_EQ(r.state.currentParagraph, 2);
        EXPECT_EQ(r.state.inStory, 1);
    }

    // A walk that takes one of each page's choices at random (the same walk every run).
    std::minstd_rand pick(20261218);
    int32_t pagesSeen = 0;
    bool seen[kMaxParagraphs + 1] = {};
    for (int32_t step = 0; step < 200; ++step) {
        Handle choices[kMaxButtons];
        int32_t count = 0;
        for (int16_t i = 0; i < r.controls.buttonCount; ++i) {
            const HeadlessControl* c = platform.control(r.controls.buttonWindows[i]);
            if (c != nullptr && c->alive && c->id >= kHotwordButtonIdBase) {
                choices[count++] = r.controls.buttonWindows[i];
            }
        }
        if (count == 0) {
            r.onCommand(IDM_BEGINNING, 0); // an ending, or a page that takes a typed answer
            continue;
        }
        platform.click(choices[pick() % static_cast<uint32_t>(count)]);
        platform.advanceTime(100);
        int16_t p = r.state.currentParagraph;
        if (p >= 1 && p <= kMaxParagraphs && !seen[p]) {
            seen[p] = true;
            ++pagesSeen;
        }
    }
    EXPECT_GT(pagesSeen, 5); // the walk gets about the book
    const Call* message = platform.lastCall(CallKind::MessageBox);
    EXPECT_EQ(message, nullptr) << (message != nullptr ? message->text : "");

    int16_t back = r.state.returnParagraph;
    platform.closeWindow();
    EXPECT_EQ(shutDown(r), 0);
    EXPECT_EQ(test::savedParagraph(platform.stateFileData()), back);
}

} // namespace
} // namespace qm
