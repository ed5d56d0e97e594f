// The command set: the argument readers, the dispatch, the item commands and their value
// rules, restart points, and the guards on indexes outside their tables.

#include <set>
#include <string>

#include "interpreter_fixture.h"

namespace qm {
namespace {

using test::Messages;

// Checks single commands by putting the text between '<' and '>' into the scanner's buffer,
// executing it and comparing the return value, the display list, the platform log and the story
// state. The command letter sits at index 0 and the argument cursor starts at 1, so the argument
// readers can also be called directly after setCommand. Where one row could disturb the next, the
// loop builds its own fixture, since the page, the log, the hotword count and the item values
// carry over between commands. Results that depend on surrounding text are checked by scanning a
// paragraph instead.
struct CommandsTest : ::testing::Test, test::InterpreterFixture {};

// A '-' before, among or after the digits negates the whole number, so 1-2 reads as -12. A blank
// ends the number like a letter does, so callers that allow one must pass over it before reading.
// Without digits the result is 0, and the cursor moves only over what was read. 4294967297 is 2^32
// + 1 and wraps to 1.
TEST_F(CommandsTest, ReadNumber) {
    struct Case {
        const char* command;
        int32_t value;
        int16_t cursorAfter;
    };
    const Case cases[] = {
        {"x12", 12, 3},   {"x12a", 12, 3},  {"x+12", 12, 4}, {"x-12", -12, 4},
        {"x1-2", -12, 4}, {"x12-", -12, 4}, {"x-", 0, 2},    {"x 5", 0, 1},
        {"x", 0, 1},      {"xa5", 0, 1},    {"x007", 7, 4},  {"x4294967297", 1, 11},
    };
    for (const Case& c : cases) {
        setCommand(c.command);
        EXPECT_EQ(readNumber(r()), c.value) << c.command;
        EXPECT_EQ(r().scanner.argumentCursor, c.cursorAfter) << c.command;
    }
}

TEST_F(CommandsTest, SkipToStopsAfterTheCharacterOrAtTheEnd) {
    struct Case {
        const char* command;
        char c;
        int16_t cursorAfter;
        int32_t numberAfter;
    };
    const Case cases[] = {
        {"N %12", '%', 3, 12},
        {"Nab%%3", '%', 4, 0}, // the first '%' only
        {"Nabc", '%', 4, 0},   // not there: the cursor stays at the end
        {"N", '%', 1, 0},
    };
    for (const Case& c : cases) {
        setCommand(c.command);
        skipTo(r(), c.c);
        EXPECT_EQ(r().scanner.argumentCursor, c.cursorAfter) << c.command;
        // Reading on shows what a caller would get: 12 after the '%' of N %12, but 0 after Nab%%3,
        // where the cursor stands on the second '%'. At the end of the command there is nothing to
        // read, which also gives 0.
        EXPECT_EQ(readNumber(r()), c.numberAfter) << c.command;
    }
}

TEST_F(CommandsTest, FormattingPicturesSoundsAndTargets) {
    struct Case {
        const char* command;
        const char* page;
        Messages sounds;
    };
    // Sounds and pictures are numbered from 0 and a missing number reads as 0, so A alone plays
    // the first sound and A 3 the fourth. The page shows the bitmap's resource identifier, not the
    // number in the command: V 5 gives 1729.
    const Case cases[] = {
        {"A 3", "", {"FOURTH_SOUND"}},
        {"A3", "", {"FOURTH_SOUND"}},
        {"A  3", "", {"FIRST_SOUND"}}, // only one blank is passed over
        {"A", "", {"FIRST_SOUND"}},
        {"W 1", "W1", {}},
        {"W", "W0", {}},
        {"V 5", "V1729", {}},
        {"v 5", "v1729", {}},
        {"V", "V1100", {}},
        {"B", "B", {}},
        {"D", "D", {}},
        {"P", "P", {}},
        {"T", "Tab", {}},
        {"U", "U", {}},
        {"a", "T[ ]", {}},
    };
    for (const Case& c : cases) {
        test::InterpreterFixture f;
        EXPECT_TRUE(f.run(c.command)) << c.command;
        EXPECT_EQ(f.page(), c.page) << c.command;
        EXPECT_EQ(f.sounds(), c.sounds) << c.command;
        EXPECT_TRUE(f.messages().empty()) << c.command;
    }
}

TEST_F(CommandsTest, StopSounds) {
    EXPECT_TRUE(run("C"));
    EXPECT_EQ(platform.countCalls(CallKind::StopSound), 1);
}

TEST_F(CommandsTest, NextAndPrevTargets) {
    EXPECT_TRUE(run("n 12"));
    EXPECT_EQ(r().state.nextTarget.kind, kTargetParagraph);
    EXPECT_EQ(r().state.nextTarget.value, 12);
    EXPECT_TRUE(run("p 0"));
    // The kind marks the target as set, so paragraph 0 is a target like any other and must not be
    // taken for none.
    EXPECT_EQ(r().state.prevTarget.kind, kTargetParagraph);
    EXPECT_EQ(r().state.prevTarget.value, 0);
}

TEST_F(CommandsTest, CommandsWithoutMeaningAreTrue) {
    for (const char* command : {"x", "9", " A 1", "", "F", "G", "I", "K", "Y", "Z"}) {
        test::InterpreterFixture f;
        EXPECT_TRUE(f.run(command)) << command;
        EXPECT_EQ(f.page(), "") << command;
        EXPECT_TRUE(f.sounds().empty()) << command;
        // The fixture clears the log after its own setup, so 0 means the command made no platform
        // call at all. In the row with a leading blank, the blank is the command letter and the A
        // behind it is never reached.
        EXPECT_EQ(f.platform.callCount(), 0) << command;
    }
}

// O, o and E work as if, else-if and else through lastCondition. O evaluates whatever came before
// and stores its result; o evaluates only when lastCondition is 0, and otherwise returns false and
// leaves it set; E returns true only for 0 and changes nothing. An O without a condition counts as
// false.
TEST_F(CommandsTest, ConditionCommandsReturnEarly) {
    struct Case {
        const char* command;
        uint8_t lastBefore;
        bool result;
        uint8_t lastAfter;
    };
    const Case cases[] = {
        {"O (%0 = 2)", 0, true, 1},  {"O (%0 = 1)", 1, false, 0}, {"O", 1, false, 0},
        {"o (%0 = 2)", 1, false, 1}, {"o (%0 = 2)", 0, true, 1},  {"o (%0 = 1)", 0, false, 0},
        {"E", 0, true, 0},           {"E", 1, false, 1},          {"E", 2, false, 2},
    };
    for (const Case& c : cases) {
        test::InterpreterFixture f;
        f.setItem(0, 2, 0);
        f.r().scanner.lastCondition = c.lastBefore;
        // A full hotword table: a command that reached the end of the dispatch would say so.
        f.r().hotwords.hotwordCount = kMaxHotwords;
        // The cast makes the failure text print the flag as a number; a uint8_t would be streamed
        // as a character.
        EXPECT_EQ(f.run(c.command), c.result) << c.command << " after " << int(c.lastBefore);
        EXPECT_EQ(f.r().scanner.lastCondition, c.lastAfter) << c.command;
        EXPECT_TRUE(f.messages().empty()) << c.command;
    }
}

TEST_F(CommandsTest, TheOverflowMessageFollowsEveryOtherCommand) {
    r().hotwords.hotwordCount = kMaxHotwords;
    for (const char* command : {"U", "x", "", "N %0", "M \"b\" 1"}) {
        // Clearing the log leaves exactly one message to expect for each command, although the
        // commands share one fixture.
        platform.clearLog();
        EXPECT_TRUE(run(command)) << command;
        EXPECT_EQ(messages(), Messages{"Hotwords structure array overflow"}) << command;
    }
    // The M on a full table made no control and no record.
    EXPECT_EQ(r().controls.buttonCount, 0);
    // The count must stay at the limit, since a further record would lie past the end of the
    // table. The held flag below shows that N %0 still did its work before the message.
    EXPECT_EQ(r().hotwords.hotwordCount, kMaxHotwords);
    EXPECT_EQ(item(0).held, 1);
}

TEST_F(CommandsTest, ItemCommandsNowOrAsHotword) {
    struct Case {
        const char* command;
        uint8_t heldAfter;
        int16_t hotwords;
    };
    const Case cases[] = {
        {"N %1", 1, 0},    {"N %1 ", 1, 0}, // one trailing blank: still at once
        {"N%1", 1, 0},     {"N %1 \"take\" 20", 0, 1},
        {"N %1  5", 0, 1}, // a second blank starts a hotword (picture 0)
        {"Q %1", 0, 0},
    };
    for (const Case& c : cases) {
        test::InterpreterFixture f;
        // Q starts from a held item and N from one not held, so a command that did nothing would
        // fail in either case.
        f.setItem(1, 0, c.command[0] == 'Q' ? 1 : 0);
        EXPECT_TRUE(f.run(c.command)) << c.command;
        EXPECT_EQ(f.item(1).held, c.heldAfter) << c.command;
        EXPECT_EQ(f.r().hotwords.hotwordCount, c.hotwords) << c.command;
    }
}

// Lantern has 4 states, Quill 3, Pebble none.
TEST_F(CommandsTest, ValuesOfRAndr) {
    struct Case {
        const char* command;
        int item;
        int before;
        // Item values are stored as unsigned bytes, so -1 reads back as 255 and -2 as 254.
        int after;
    };
    const Case cases[] = {
        {"R %0 2", 0, 0, 2},     {"R %0 9", 0, 0, 3}, // capped to the last state
        {"R %0 -1", 0, 2, 255},                       // a negative value is not capped
        {"R %0 2-", 0, 0, 254},  {"R %0 +2", 0, 0, 2},    {"R %0", 0, 2, 0}, // a missing value is 0
        {"r %0 -5", 0, 2, 0},                          // the sum is floored at 0
        {"r %0 1", 0, 3, 3},                           // and capped
        {"r %0 1", 0, 1, 2},     {"R %0 %1", 0, 3, 1}, // item 1's value
        {"R %1 %0", 1, 0, 2},                          // item 0's 3, capped to item 1's last state
        {"R %2 5", 2, 0, 255},                         // no states: every value is capped to -1
        {"r %2 0", 2, 0, 255},   {"R %0 65538", 0, 0, 2}, // the number is taken as 16 bits
        {"R %0 65537", 0, 3, 1},
    };
    for (const Case& c : cases) {
        test::InterpreterFixture f;
        f.setItem(0, 3, 0);
        f.setItem(1, 1, 0);
        // This comes last so that the row's own starting value replaces the defaults above; an
        // item the row only reads keeps its default. In R %1 %0 item 0 still has 3, which is
        // capped to 2.
        f.setItem(c.item, c.before, 0);
        EXPECT_TRUE(f.run(c.command)) << c.command;
        EXPECT_EQ(f.item(c.item).value, c.after) << c.command << " from " << c.before;
        EXPECT_EQ(f.r().hotwords.hotwordCount, 0) << c.command;
        EXPECT_TRUE(f.messages().empty()) << c.command;
    }
}

TEST_F(CommandsTest, RandomStateOfR) {
    std::set<int> seen;
    for (int i = 0; i < 40; ++i) {
        // The 'z' in place of a number draws a random state. Item 1 has three states, so 0 to 2
        // are allowed, and a stray -1 would show up as 255 and break the upper bound.
        EXPECT_TRUE(run("R %1 z"));
        seen.insert(item(1).value);
    }
    EXPECT_LE(*seen.rbegin(), 2);
    EXPECT_GE(seen.size(), 2u); // not a constant
}

TEST_F(CommandsTest, StateNames) {
    struct Case {
        const char* text;
        // Given to item 0 in every row, even where the text names another item. The value 4 is one
        // past the last of its four states, so it has no name.
        int lanternValue;
        const char* page;
        Messages messages;
    };
    const Case cases[] = {
        {"<l %0>", 1, "T[bright]", {}},
        {"x <l %0><a>y <G>", 3, "T[x spent y ]", {}},
        {"<H>The <l %0><a>lantern<J>", 2, "H[The low lantern]", {}},
        {"<l %1>", 0, "T[dry]", {}},
        {"<l %2>", 0, "", {"Item 2 has no name for its state"}},
        {"<l %0>", 4, "", {"Item 0 has no name for its state"}},
        {"<l %7>", 0, "", {"Item 7 does not exist"}},
    };
    for (const Case& c : cases) {
        test::InterpreterFixture f;
        f.setItem(0, c.lanternValue, 0);
        // Scanning a whole text shows that the name joins the letters around it: with item 0 in
        // state 3 the second row gives one text item, not three.
        f.scan(c.text);
        EXPECT_EQ(f.page(), c.page) << c.text;
        EXPECT_EQ(f.messages(), c.messages) << c.text;
    }
}

TEST_F(CommandsTest, StateNameIntoAFullHeading) {
    scan("<H>" + std::string(296, 'h') + "<l %0><J>"); // "unlit" would need 301
    EXPECT_EQ(messages(), Messages{"301 is Too many letters in word"});
    // Only three letters of the name still fit: 296 + 3 makes 299. The message gives the full
    // length that was asked for, 301, not the length kept.
    EXPECT_EQ(page(), "H[" + std::string(296, 'h') + "unl]");
}

TEST_F(CommandsTest, RecordingARestartPoint) {
    r().state.currentParagraph = 2;
    // The two items differ in both value and held flag, so a snapshot that mixed up items or
    // fields would not pass.
    setItem(0, 3, 1);
    setItem(1, 2, 0);
    EXPECT_TRUE(run("s *0"));
    const RestartPoint& point = r().story.restartPoints[0];
    EXPECT_EQ(point.saved, 1);
    // The point does not repeat currentParagraph as it stands: that is 2 here and the recorded
    // index is 1.
    EXPECT_EQ(point.paragraphIndex, 1);
    // Snapshots are indexed by restart point first and by item second.
    EXPECT_EQ(r().story.restartSnapshots[0][0].held, 1);
    EXPECT_EQ(r().story.restartSnapshots[0][0].value, 3);
    EXPECT_EQ(r().story.restartSnapshots[0][1].held, 0);
    EXPECT_EQ(r().story.restartSnapshots[0][1].value, 2);
    EXPECT_TRUE(messages().empty());
}

// Indexes outside the item and restart-point tables are refused with a message and the
// command has no effect; nothing else is read or written.
TEST_F(CommandsTest, IndexesOutsideTheirTables) {
    struct Case {
        const char* command;
        // Only u returns false here; the other commands report the bad index and still return
        // true.
        bool result;
        Messages messages;
    };
    const Case cases[] = {
        {"N %3", true, {"Item 3 does not exist"}},
        {"Q %-1", true, {"Item -1 does not exist"}},
        {"R %9 1", true, {"Item 9 does not exist"}},
        {"N %3 \"take\" 4", true, {"Item 3 does not exist"}},
        {"R %0 %5", true, {"Item 5 does not exist"}},
        {"s *1", true, {"Restart point 1 does not exist"}},
        {"u *2 \"Again\"", false, {"Restart point 2 does not exist"}},
        {"A 4", true, {"Sound 4 does not exist"}},
        {"V 7", true, {"Picture 7 does not exist"}},
    };
    for (const Case& c : cases) {
        test::InterpreterFixture f;
        // A non-zero value makes R %0 %5 telling: if the missing item 5 were read as 0 and stored,
        // this 1 would be lost.
        f.setItem(0, 1, 1);
        EXPECT_EQ(f.run(c.command), c.result) << c.command;
        EXPECT_EQ(f.messages(), c.messages) << c.command;
        EXPECT_EQ(f.item(0).value, 1) << c.command;
        EXPECT_EQ(f.r().hotwords.hotwordCount, 0) << c.command;
        EXPECT_EQ(f.r().controls.buttonCount, 0) << c.command;
        // Point 0 must stay unsaved, which shows that s *1 was not redirected to the one point
        // that exists.
        EXPECT_EQ(f.r().story.restartPoints[0].saved, 0) << c.command;
        EXPECT_EQ(f.page(), "") << c.command;
    }
}

} // namespace
} // namespace qm
