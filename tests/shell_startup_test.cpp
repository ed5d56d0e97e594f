// Start-up and shutdown: the saved-state file as the lock, the 72-byte record, the place
// the reader starts at, and what is written back.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "shell/reader.h"
#include "shell_test_books.h"

namespace qm {
namespace {

using test::savedMarker;
using test::savedParagraph;
using Record = test::SavedRecord;

// Runs startUp and shutDown on a Reader over a HeadlessPlatform and checks what passes between the
// saved-state file and the reader's state. A typical test plants a record with file(), calls
// start(), looks at the reader, then calls stop() and reads the bytes the platform now holds. The
// platform outlives the readers, so its file and call log carry over from one run to the next. A
// test that starts several times therefore ends the previous run before it plants the next file.
struct StartUp : ::testing::Test {
    // The full set of numbers, 1 to 147, lets a record name a page such as 57, which the plain
    // fixture book does not reach.
    Book book = test::withFullParagraphs(test::kFixtureBook);
    HeadlessPlatform platform;
    std::unique_ptr<Reader> reader;
    void SetUp() override {
        platform.setBitmapCatalog(test::kBitmaps, sizeof test::kBitmaps / sizeof test::kBitmaps[0]);
    }
    // Takes effect at the next start(), which is where the book is handed to a Reader.
    void useBook(const Book& b) { book = b; }
    // Takes any size, so a test can plant a file shorter or longer than the 72-byte record.
    void file(const uint8_t* data, int32_t size) { platform.setStateFile(data, size); }
    void file(const Record& record) { file(record.bytes, SAVED_STATE_SIZE); }
    bool start(int32_t* exitCode = nullptr) {
        // The new Reader is built before the assignment destroys the old one, so an earlier run
        // must already have been shut down by the test.
        reader = std::make_unique<Reader>(book, platform);
        // Starts at a value the tests do not expect, so a startUp that left the code unset would
        // not pass for 0.
        int32_t code = -1;
        bool started = startUp(*reader, &code);
        if (exitCode != nullptr) {
            *exitCode = code;
        }
        return started;
    }
    // Needs a start() before it, as it dereferences the reader. The Reader object is kept
    // afterwards, and the result is shutDown's exit code, 0 when the record was written and 1 when
    // the write failed.
    int32_t stop() {
        platform.closeWindow();
        return shutDown(*reader);
    }
    const ReaderState& state() const { return reader->state; }
};

TEST_F(StartUp, AFirstRunCreatesTheFileHiddenAndStartsAtTheBeginningWithSound) {
    platform.removeStateFile();
    int32_t code = -1;
    ASSERT_TRUE(start(&code));
    EXPECT_EQ(code, 0);
    const Call* open = platform.lastCall(CallKind::OpenStateFile);
    ASSERT_NE(open, nullptr);
    EXPECT_STREQ(open->text, "Tavrel3Quillmoor.dat");
    EXPECT_EQ(open->value, 1); // created
    EXPECT_TRUE(platform.stateFileHidden());
    EXPECT_TRUE(platform.stateFileOpen());
    // A file that was just created holds no record, so start-up goes straight to the defaults:
    // paragraph 2 and sound on.
    EXPECT_EQ(platform.countCalls(CallKind::ReadStateFile), 0);
    EXPECT_EQ(state().currentParagraph, 2);
    EXPECT_EQ(state().returnParagraph, 2);
    EXPECT_EQ(state().pendingScreen, kScreenTitle); // the first paint showed the presents screen
    EXPECT_EQ(reader->saved.bytes[kSavedSound], 1);
    EXPECT_TRUE(platform.windowExists());

    EXPECT_EQ(stop(), 0);
    EXPECT_FALSE(platform.stateFileOpen());
    ASSERT_EQ(platform.stateFileSize(), 72);
    const uint8_t* data = platform.stateFileData();
    EXPECT_EQ(savedParagraph(data), 2);
    EXPECT_EQ(data[2], 1);
    EXPECT_EQ(savedMarker(data), 84u);
    // Bytes 3 to 27 lie between the sound byte at 2 and the marker at 28 to 31; in a new record
    // they stay zero.
    for (int32_t i = 3; i < 28; ++i) {
        EXPECT_EQ(data[i], 0) << i;
    }
}

TEST_F(StartUp, TheSavedParagraphDecidesWhereTheReaderStarts) {
    struct Case {
        int16_t saved;
        int16_t starts;
    };
    // 1, 6 and 7 have no text: the reader never saves them, and they are no story page.
    const Case cases[] = {{57, 57}, {0, 2}, {148, 2}, {-5, 2}, {1, 2},     {6, 2},
                          {7, 2},   {3, 3}, {8, 8},   {2, 2},  {147, 147}, {32767, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved);
        // On the first pass there is no window and no reader yet, hence the null test before
        // shutDown.
        platform.closeWindow();
        if (reader) {
            shutDown(*reader);
        }
        // Has to follow the shutdown above, which writes its own record. Planted earlier, the row
        // {0, 2} would be overwritten by the 57 of the row before it.
        file(Record().paragraph(c.saved).marker(84).sound(1));
        ASSERT_TRUE(start());
        EXPECT_EQ(platform.lastCall(CallKind::OpenStateFile)->value, 0); // opened
        EXPECT_EQ(state().currentParagraph, c.starts);
        EXPECT_EQ(state().returnParagraph, c.starts);
        EXPECT_EQ(state().inStory, 1);
        // The title screen belongs to paragraph 2 however it was reached: a saved 2 shows it just
        // as a rejected 148 does, while a saved 3 goes straight to its page.
        EXPECT_EQ(state().pendingScreen, c.starts == 2 ? kScreenTitle : kScreenNone);
    }
}

// The upper limit comes from the book, not from a fixed 147: paragraph 8 is a valid start in the
// full book but lies past the end of this one.
TEST_F(StartUp, ParagraphsBeyondTheBooksOwnCountStartAtTheBeginning) {
    useBook(test::kFixtureBook); // paragraphs 1 to 7
    file(Record().paragraph(8).marker(84));
    ASSERT_TRUE(start());
    EXPECT_EQ(state().currentParagraph, 2);
}

TEST_F(StartUp, AValidRecordRestoresItemsRestartPointAndSound) {
    Record record;
    record.paragraph(57).marker(84).sound(0).item(0, 2, 1).item(1, 1, 0);
    // Restart-point pairs store held first and value second, the reverse of the item slots at 36
    // and 52, where the value comes first.
    record.bytes[64] = 1; // item 0 held at the restart point, value 3
    record.bytes[65] = 3;
    record.bytes[66] = 0; // item 1 not held, value 2
    record.bytes[67] = 2;
    record.bytes[68] = 1; // the restart point was recorded
    file(record);
    ASSERT_TRUE(start());
    const StoryState& s = reader->story;
    EXPECT_EQ(s.items[0].value, 2);
    EXPECT_EQ(s.items[0].held, 1);
    EXPECT_EQ(s.items[1].value, 1);
    EXPECT_EQ(s.items[1].held, 0);
    EXPECT_EQ(s.restartSnapshots[0][0].held, 1);
    EXPECT_EQ(s.restartSnapshots[0][0].value, 3);
    EXPECT_EQ(s.restartSnapshots[0][1].held, 0);
    EXPECT_EQ(s.restartSnapshots[0][1].value, 2);
    EXPECT_EQ(s.restartPoints[0].saved, 1);
    EXPECT_EQ(s.restartPoints[0].paragraphIndex, 1); // compiled in, not saved
    EXPECT_EQ(reader->saved.bytes[kSavedSound], 0);
}

// The marker is one short of 84, so paragraph 57 and the item are ignored, yet the sound byte is
// still honoured: it stays 0 instead of taking the first run's 1.
TEST_F(StartUp, ARecordWithoutTheMarkerIsNoSavedState) {
    file(Record().paragraph(57).marker(83).sound(0).item(0, 2, 1));
    ASSERT_TRUE(start());
    EXPECT_EQ(state().currentParagraph, 2);
    EXPECT_EQ(state().pendingScreen, kScreenTitle);
    EXPECT_EQ(reader->story.items[0].value, 0);
    EXPECT_EQ(reader->story.items[0].held, 0);
    EXPECT_EQ(reader->saved.bytes[kSavedSound], 0); // the byte is still the setting
    stop();
    // Shutdown stamps the right marker, so the next start will accept this record.
    EXPECT_EQ(savedMarker(platform.stateFileData()), 84u);
    EXPECT_EQ(savedParagraph(platform.stateFileData()), 2);
}

TEST_F(StartUp, AShortFileRestoresNothingButKeepsItsBytes) {
    struct Case {
        int32_t size;
        uint8_t sound;
    };
    Record full;
    full.paragraph(57).marker(84).sound(1).item(0, 2, 1);
    // A nonzero byte just past the sound byte: the 71-byte file must keep it, and the 3-byte file,
    // which ends before it, must show 0 there.
    full.bytes[3] = 0xA5;
    // With 71 bytes the paragraph and marker are both present, but one missing byte is enough to
    // restore nothing. Three bytes just reach the sound byte at index 2; two do not, so sound
    // reads 0. An existing empty file also gives 0, unlike a missing file, which gives 1.
    const Case cases[] = {{71, 1}, {3, 1}, {2, 0}, {0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        platform.closeWindow();
        if (reader) {
            shutDown(*reader);
        }
        file(full.bytes, c.size);
        ASSERT_TRUE(start());
        EXPECT_EQ(state().currentParagraph, 2);
        EXPECT_EQ(state().pendingScreen, kScreenTitle);
        EXPECT_EQ(reader->story.items[0].held, 0);
        EXPECT_EQ(reader->saved.bytes[kSavedSound], c.sound);
        for (int32_t i = 0; i < c.size; ++i) {
            ASSERT_EQ(reader->saved.bytes[i], full.bytes[i]) << i;
        }
        for (int32_t i = c.size; i < SAVED_STATE_SIZE; ++i) {
            ASSERT_EQ(reader->saved.bytes[i], 0) << i;
        }
        stop();
        EXPECT_EQ(platform.stateFileSize(), 72); // filled out at exit
        EXPECT_EQ(savedMarker(platform.stateFileData()), 84u);
    }
}

TEST_F(StartUp, ReservedBytesAreWrittenBackAndALongerFileKeepsItsTail) {
    uint8_t data[100];
    // Gives every byte its own nonzero value, from 0x40 to 0xA3, so a byte that is cleared or
    // moved shows up in the final comparison.
    for (int32_t i = 0; i < 100; ++i) {
        data[i] = static_cast<uint8_t>(0x40 + i);
    }
    // A valid record inside: paragraph 57, marker 84, sound on, modest item values.
    Record valid;
    valid.paragraph(57).marker(84).sound(1).item(0, 1, 1).item(1, 2, 0);
    // The offsets the reader interprets. They need values within range, or loading would change
    // them and the bytes written back would differ: the pattern puts 100 at offset 36, which would
    // come down to 3 for an item with four states.
    const int32_t fields[] = {0, 1, 2, 28, 29, 30, 31, 36, 37, 52, 53, 64, 65, 66, 67, 68};
    for (int32_t f : fields) {
        data[f] = valid.bytes[f];
    }
    // Replaces the zeros just copied from the valid record: item 0 held with value 0, item 1 not
    // held with value 1, and the restart point recorded.
    data[64] = 1;
    data[65] = 0;
    data[66] = 0;
    data[67] = 1;
    data[68] = 1;
    file(data, 100);
    ASSERT_TRUE(start());
    EXPECT_EQ(state().currentParagraph, 57);
    platform.clearLog();
    stop();
    ASSERT_EQ(platform.countCalls(CallKind::WriteStateFile), 1);
    // Only the 72-byte record is written, which is why bytes 72 to 99 survive.
    EXPECT_EQ(platform.lastCall(CallKind::WriteStateFile)->value, 72);
    EXPECT_EQ(platform.stateFileSize(), 100);
    EXPECT_EQ(std::memcmp(platform.stateFileData(), data, 100), 0);
}

TEST_F(StartUp, ShutdownSavesTheReturnParagraphItemsAndRestartPoint) {
    file(Record().paragraph(40).marker(84).sound(1));
    ASSERT_TRUE(start());
    Reader& r = *reader;
    // Shutdown must save returnParagraph, still 40 from the start, and not this page.
    r.state.currentParagraph = 6; // on the inventory, stepped aside from 40
    r.state.inStory = 0;
    r.story.items[0].value = 3;
    r.story.items[0].held = 1;
    r.story.items[1].value = 2;
    r.story.items[1].held = 0;
    // By the 16-byte spacing its slot would begin at 36 + 2 * 16 = 68, which is the restart flag.
    // The check that byte 68 is 1 would catch a 9 written there.
    r.story.items[2].value = 9; // a third item has no slot
    r.story.restartSnapshots[0][0] = ItemSnapshot{1, 2};
    r.story.restartSnapshots[0][1] = ItemSnapshot{1, 1};
    r.story.restartPoints[0].saved = 1;
    r.saved.bytes[kSavedSound] = 0;
    stop();
    const uint8_t* d = platform.stateFileData();
    EXPECT_EQ(savedParagraph(d), 40);
    EXPECT_EQ(d[2], 0);
    EXPECT_EQ(d[36], 3);
    EXPECT_EQ(d[37], 1);
    EXPECT_EQ(d[52], 2);
    EXPECT_EQ(d[53], 0);
    EXPECT_EQ(d[64], 1);
    EXPECT_EQ(d[65], 2);
    EXPECT_EQ(d[66], 1);
    EXPECT_EQ(d[67], 1);
    EXPECT_EQ(d[68], 1);
    // An item slot is 16 bytes apart from the next but uses only its first two, so the rest must
    // stay zero.
    for (int32_t i = 38; i < 52; ++i) {
        EXPECT_EQ(d[i], 0) << i;
    }
    for (int32_t i = 54; i < 64; ++i) {
        EXPECT_EQ(d[i], 0) << i;
    }
    EXPECT_FALSE(platform.stateFileOpen());
}

TEST_F(StartUp, AFailedWriteTellsTheReaderThatThePlaceIsLostAndWhy) {
    const Record before = Record().paragraph(40).marker(84).sound(1);
    file(before);
    ASSERT_TRUE(start());
    // Differs from the 40 in the file, so a write that went through despite the failure would show
    // in the comparison below.
    reader->state.returnParagraph = 57;
    platform.stateWriteFailure = "No space left on device";
    platform.clearLog();
    EXPECT_EQ(stop(), 1);
    const Call* box = platform.lastCall(CallKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->text, "The place in the book could not be kept: No space left on device.");
    EXPECT_FALSE(platform.stateFileOpen());
    // The file is free again before the box waits for the reader.
    int32_t closed = -1;
    int32_t shown = -1;
    // The log is in call order, so a smaller index means an earlier call; the loop keeps the last
    // one of each kind.
    for (int32_t i = 0; i < platform.callCount(); ++i) {
        if (platform.call(i).kind == CallKind::CloseStateFile) {
            closed = i;
        }
        if (platform.call(i).kind == CallKind::MessageBox) {
            shown = i;
        }
    }
    EXPECT_LT(closed, shown);
    EXPECT_EQ(std::memcmp(platform.stateFileData(), before.bytes, SAVED_STATE_SIZE), 0);

    // A write that succeeds says nothing and ends with 0.
    platform.stateWriteFailure = nullptr;
    ASSERT_TRUE(start());
    platform.clearLog();
    EXPECT_EQ(stop(), 0);
    EXPECT_EQ(platform.countCalls(CallKind::MessageBox), 0);
}

// A file from outside may hold any byte: a value beyond an item's states is brought down
// to its last state, a flag to 0 or 1, and an item without states keeps any value.
TEST_F(StartUp, LoadedValuesOutsideAnItemsStatesAreBroughtBack) {
    // Raw bytes first, then what loading must make of them. The first row is in range and must
    // come through unchanged. In the second, value 4 is one past the Lantern's last state and
    // becomes 3, and the flags 255, 7 and 9 become 1. The third shows that values are brought down
    // even when the item is not held.
    struct Case {
        uint8_t value0, held0, value1, held1;
        uint8_t snapHeld0, snapValue0, snapHeld1, snapValue1, savedFlag;
        // after loading
        uint8_t v0, h0, v1, h1, sh0, sv0, sh1, sv1, saved;
    };
    // Item 0: Lantern, 4 states; item 1: Quill, 3 states.
    const Case cases[] = {
        {3, 1, 2, 1, 1, 3, 1, 2, 1, /**/ 3, 1, 2, 1, 1, 3, 1, 2, 1},
        {4, 2, 3, 255, 7, 200, 2, 3, 9, /**/ 3, 1, 2, 1, 1, 3, 1, 2, 1},
        {255, 0, 255, 0, 0, 255, 0, 4, 0, /**/ 3, 0, 2, 0, 0, 3, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.value0) << " " << int(c.value1));
        platform.closeWindow();
        if (reader) {
            shutDown(*reader);
        }
        Record record;
        record.paragraph(57).marker(84).item(0, c.value0, c.held0).item(1, c.value1, c.held1);
        record.bytes[64] = c.snapHeld0;
        record.bytes[65] = c.snapValue0;
        record.bytes[66] = c.snapHeld1;
        record.bytes[67] = c.snapValue1;
        record.bytes[68] = c.savedFlag;
        file(record);
        ASSERT_TRUE(start());
        const StoryState& s = reader->story;
        EXPECT_EQ(s.items[0].value, c.v0);
        EXPECT_EQ(s.items[0].held, c.h0);
        EXPECT_EQ(s.items[1].value, c.v1);
        EXPECT_EQ(s.items[1].held, c.h1);
        EXPECT_EQ(s.restartSnapshots[0][0].held, c.sh0);
        EXPECT_EQ(s.restartSnapshots[0][0].value, c.sv0);
        EXPECT_EQ(s.restartSnapshots[0][1].held, c.sh1);
        EXPECT_EQ(s.restartSnapshots[0][1].value, c.sv1);
        EXPECT_EQ(s.restartPoints[0].saved, c.saved);
        // The purpose of the limit: a loaded value, current or from the restart point, must pick
        // out a state that has a name.
        for (int16_t i = 0; i < 2; ++i) {
            EXPECT_TRUE(itemHasStateName(s, i, s.items[i].value));
            EXPECT_TRUE(itemHasStateName(s, i, s.restartSnapshots[0][i].value));
        }
    }
}

TEST_F(StartUp, AnItemWithoutStatesKeepsAnyLoadedValue) {
    useBook(
        test::withFullParagraphs(test::withItems(test::kFixtureBook, test::kCharacterItems, 3)));
    Record record;
    record.paragraph(57).marker(84).item(0, 200, 1).item(1, 200, 1);
    // The held bytes at 64 and 66 stay 0, so this also shows that the state count alone decides
    // whether a snapshot value is kept or lowered.
    record.bytes[65] = 250;
    record.bytes[67] = 250;
    file(record);
    ASSERT_TRUE(start());
    EXPECT_EQ(reader->story.items[0].value, 200); // Pebble has no states
    EXPECT_EQ(reader->story.restartSnapshots[0][0].value, 250);
    EXPECT_EQ(reader->story.items[1].value, 2); // Character has three
    EXPECT_EQ(reader->story.restartSnapshots[0][1].value, 2);
}

TEST_F(StartUp, ASecondCopyRaisesTheRunningOneOrSaysItCannotOpenTheBook) {
    for (bool running : {true, false}) {
        SCOPED_TRACE(running ? "a copy runs" : "no copy runs");
        // A fresh platform for each pass keeps the call counts separate and leaves the fixture's
        // own platform unused.
        HeadlessPlatform p;
        p.setStateFile(Record().paragraph(57).marker(84).bytes, 72);
        p.stateFileHeldElsewhere = true;
        p.runningCopy = running;
        Reader r(book, p);
        int32_t code = 0;
        EXPECT_FALSE(startUp(r, &code));
        EXPECT_EQ(code, 1);
        // Raising is tried in both cases; its outcome decides whether the message box is needed.
        const Call* raise = p.lastCall(CallKind::RaiseRunningCopy);
        ASSERT_NE(raise, nullptr);
        EXPECT_STREQ(raise->text, "Tavrel3Quillmoor");
        if (running) {
            EXPECT_EQ(p.countCalls(CallKind::MessageBox), 0);
        } else {
            ASSERT_EQ(p.countCalls(CallKind::MessageBox), 1);
            EXPECT_STREQ(p.lastCall(CallKind::MessageBox)->text, "I cannot the book?");
            EXPECT_STREQ(p.lastCall(CallKind::MessageBox)->caption, ""); // the default
        }
        EXPECT_FALSE(p.windowExists());
        EXPECT_EQ(p.countCalls(CallKind::CreateMainWindow), 0);
        // A refused start must leave the record alone, since it belongs to whoever holds the file:
        // paragraph 57 is still there afterwards.
        EXPECT_EQ(p.countCalls(CallKind::ReadStateFile), 0);
        EXPECT_EQ(p.countCalls(CallKind::WriteStateFile), 0);
        EXPECT_EQ(savedParagraph(p.stateFileData()), 57);
    }
}

TEST_F(StartUp, TheFileStaysOpenForTheWholeRun) {
    file(Record().paragraph(57).marker(84));
    ASSERT_TRUE(start());
    EXPECT_TRUE(platform.stateFileOpen());
    // While this copy holds the file, a second one cannot open it.
    Reader second(book, platform);
    // Sends the refused start down the path that raises the running copy.
    platform.runningCopy = true;
    int32_t code = 0;
    EXPECT_FALSE(startUp(second, &code));
    EXPECT_EQ(code, 1);
    // The second reader's failed start must not close the file the first one still holds.
    EXPECT_TRUE(platform.stateFileOpen());
    stop();
    EXPECT_FALSE(platform.stateFileOpen());
}

} // namespace
} // namespace qm
