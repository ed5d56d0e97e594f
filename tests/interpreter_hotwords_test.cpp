// The hotword commands: command in, control and record out.

#include <climits>
#include <string>

#include "interpreter_fixture.h"

namespace qm {
namespace {

using test::Messages;

// Builds hotwords from command text and compares the control on the page with the record stored
// for it. A command first makes its button or field, then fills the next record with the control's
// identifier, its targets and whatever its kind needs, such as an item, thresholds or answers; if
// no control can be made, no record is added. The large table runs each command on a fresh fixture
// and checks only the record fields its row names. The later tests cover numbering across a
// paragraph, bold labels, cut labels and the restart point's title.
constexpr int kAny = INT_MIN;      // a field the case does not look at
// No row expects 77 as a real target, so finding it afterwards proves that the command did not
// write the field. Commands with fewer branches leave the spare targets as they were instead of
// clearing them.
constexpr int16_t kUntouched = 77; // what the record held before the command

// Rows use designated initialisers, so members may be left out but must follow the order declared
// here. A number left out is kAny and an answer left out is null, and neither is checked; an empty
// string does check that the answer is empty.
struct HotwordCase {
    const char* command;
    const char* control; // the page the command made: its button or field
    // The kind stored in the record, which can differ from the command letter: r is recorded as
    // 'R', because its sum is worked out while the page is built.
    char kind;
    int subject = kAny;
    // For L and d the first number in parentheses, for R the new state of the item. It reads back
    // as a signed 8-bit value, so L with 200 gives 200 - 256 = -56.
    int amount = kAny;
    int threshold2 = kAny; // as signed 8-bit values
    int threshold3 = kAny;
    const char* answer1 = nullptr;
    const char* answer2 = nullptr;
    const char* answer3 = nullptr;
    int target = kAny;
    // The last number of an L, d or S command, after all its branches. S (yes) 10 (no) 11 12 has
    // target 10, target2 11 and fallback 12.
    int fallbackTarget = kAny;
    int target2 = kAny;
    int target3 = kAny;
};

struct HotwordsTest : ::testing::Test, test::InterpreterFixture {};

TEST_F(HotwordsTest, RecordsOfEveryKind) {
    // A quoted text makes a text button; otherwise the first number picks a picture, with or
    // without '$', and the next is the target, so M 3 5 shows picture 3 and leads to 5. Missing
    // numbers read as 0. The thresholds of d add up: (20) (30) (50) are stored as 20, 50 and 100,
    // and an unused third one is written as 0. R and r store a final state that is already capped,
    // so 9 becomes 3 for item 0.
    const HotwordCase cases[] = {
        {.command = "M \"Go on\" 5", .control = "Btn[Go on]", .kind = 'M', .target = 5},
        {.command = "M \"Go on\"5", .control = "Btn[Go on]", .kind = 'M', .target = 5},
        {.command = "M $3 5", .control = "Btn1725", .kind = 'M', .target = 5},
        {.command = "M 3 5", .control = "Btn1725", .kind = 'M', .target = 5},
        {.command = "M3 5", .control = "Btn1725", .kind = 'M', .target = 5},
        {.command = "M \"\" 2", .control = "Btn[]", .kind = 'M', .target = 2},
        {.command = "M \"no end", .control = "Btn[no end]", .kind = 'M', .target = 0},
        {.command = "M",
         .control = "Btn1100",
         .kind = 'M',
         .target = 0}, // picture 0, paragraph index 0
        {.command = "m \"Back\" 9", .control = "Btn[Back]", .kind = 'm', .target = 9},
        {.command = "g \"Look\" 9", .control = "Btn[Look]", .kind = 'g', .target = 9},

        {.command = "L \"Try\" (10) 5 6",
         .control = "Btn[Try]",
         .kind = 'L',
         .amount = 10,
         .threshold2 = 0,
         .threshold3 = 0,
         .target = 5,
         .fallbackTarget = 6,
         .target2 = kUntouched,
         .target3 = kUntouched},
        {.command = "L \"Far\" (200) 1 2",
         .control = "Btn[Far]",
         .kind = 'L',
         .amount = -56,
         .target = 1,
         .fallbackTarget = 2},
        {.command = "d \"Roll\" (20) 1 (30) 2 (50) 3 4",
         .control = "Btn[Roll]",
         .kind = 'd',
         .amount = 20,
         .threshold2 = 50,
         .threshold3 = 100,
         .target = 1,
         .fallbackTarget = 4,
         .target2 = 2,
         .target3 = 3},
        {.command = "d \"Roll\" (20) 1 (30) 2 4",
         .control = "Btn[Roll]",
         .kind = 'd',
         .amount = 20,
         .threshold2 = 50,
         .threshold3 = 0,
         .target = 1,
         .fallbackTarget = 4,
         .target2 = 2,
         .target3 = kUntouched},
        {.command = "d\"Tight\"(20)1(30)2(50)3 4",
         .control = "Btn[Tight]",
         .kind = 'd',
         .amount = 20,
         .threshold2 = 50,
         .threshold3 = 100,
         .target = 1,
         .fallbackTarget = 4,
         .target2 = 2,
         .target3 = 3},
        // Cumulative thresholds above 127 read as negative.
        {.command = "d \"Odds\" (100) 1 (40) 2 (10) 3 4",
         .control = "Btn[Odds]",
         .kind = 'd',
         .amount = 100,
         .threshold2 = -116,
         .threshold3 = -106},

        {.command = "S (yes) 10 (no) 11 12",
         .control = "F3",
         .kind = 'S',
         .answer1 = "yes",
         .answer2 = "no",
         .answer3 = "",
         .target = 10,
         .fallbackTarget = 12,
         .target2 = 11,
         .target3 = kUntouched},
        {.command = "S (blue sky) 7 8",
         .control = "F8",
         .kind = 'S',
         .answer1 = "blue sky",
         .answer2 = "",
         .answer3 = "",
         .target = 7,
         .fallbackTarget = 8,
         .target2 = kUntouched},
        {.command = "S (a) 1 (bb) 2 (ccc) 3 4",
         .control = "F3",
         .kind = 'S',
         .answer1 = "a",
         .answer2 = "bb",
         .answer3 = "ccc",
         .target = 1,
         .fallbackTarget = 4,
         .target2 = 2,
         .target3 = 3},
        {.command = "S (a) 1 (long one) 2 3", .control = "F8", .kind = 'S', .answer2 = "long one"},
        {.command = "S () 5 6",
         .control = "F0",
         .kind = 'S',
         .answer1 = "",
         .target = 5,
         .fallbackTarget = 6},
        // A ')' straight after the answer's own is passed over too.
        {.command = "S ((yes)) 1 2",
         .control = "F4",
         .kind = 'S',
         .answer1 = "(yes",
         .target = 1,
         .fallbackTarget = 2},
        // An answer holds 19 characters; the field takes no more.
        {.command = "S (twenty-one characters) 1 2",
         .control = "F19",
         .kind = 'S',
         .answer1 = "twenty-one characte",
         .target = 1,
         .fallbackTarget = 2},

        {.command = "N %0 \"Take it\" 30",
         .control = "Btn[Take it]",
         .kind = 'N',
         .subject = 0,
         .target = 30},
        {.command = "Q %1 4 7", .control = "Btn1719", .kind = 'Q', .subject = 1, .target = 7},
        {.command = "R %0 2 \"Light\" 8",
         .control = "Btn[Light]",
         .kind = 'R',
         .subject = 0,
         .amount = 2,
         .target = 8},
        {.command = "R %0 9 \"Light\" 8",
         .control = "Btn[Light]",
         .kind = 'R',
         .subject = 0,
         .amount = 3,
         .target = 8},
        {.command = "R %0 -1 \"Dark\" 8",
         .control = "Btn[Dark]",
         .kind = 'R',
         .subject = 0,
         .amount = -1,
         .target = 8},
        {.command = "r %0 1 \"More\" 8",
         .control = "Btn[More]",
         .kind = 'R',
         .subject = 0,
         .amount = 2,
         .target = 8},
        // For r a 'z' is the number 0, and what follows it a picture button.
        {.command = "r %0 z",
         .control = "Btn1100",
         .kind = 'R',
         .subject = 0,
         .amount = 1,
         .target = 0},
        {.command = "R %1 %0 $2 9",
         .control = "Btn1706",
         .kind = 'R',
         .subject = 1,
         .amount = 1,
         .target = 9},

        {.command = "u *0 \"Again\" 4",
         .control = "Btn[Again]",
         .kind = 'u',
         .subject = 0,
         .target = 4},
    };
    for (const HotwordCase& c : cases) {
        test::InterpreterFixture f;
        // The amounts expected for r and for R %1 %0 rest on this 1: r %0 1 stores 1 + 1 = 2, and
        // R %1 %0 stores 1.
        f.setItem(0, 1, 0);
        f.setItem(1, 0, 0);
        // Without a saved point the u row would return false and make neither button nor record.
        f.r().story.restartPoints[0].saved = 1;
        // The table starts empty, so the command fills record 0. The spare targets have to be
        // marked before it runs.
        Hotword& h = f.r().hotwords.records[0];
        h.target2 = kUntouched;
        h.target3 = kUntouched;

        EXPECT_TRUE(f.run(c.command)) << c.command;
        EXPECT_TRUE(f.messages().empty()) << c.command;
        // An assertion rather than an expectation: without a record the comparisons below would
        // only describe what was in the slot before.
        ASSERT_EQ(f.r().hotwords.hotwordCount, 1) << c.command;
        EXPECT_EQ(f.page(), c.control) << c.command;
        EXPECT_EQ(h.kind, c.kind) << c.command;
        // Fields are numbered from 4000 and buttons from 5000, and S is the one kind here that
        // makes a field.
        EXPECT_EQ(h.controlId, c.kind == 'S' ? 4000 : 5000) << c.command;
        // Nothing happens to the story while the page is built.
        EXPECT_EQ(f.item(0).value, 1) << c.command;
        EXPECT_EQ(f.item(0).held, 0) << c.command;

        // Failures inside the lambda all point at the same source line, so the message names the
        // command and the field.
        auto check = [&](int expected, int actual, const char* field) {
            if (expected != kAny) {
                EXPECT_EQ(actual, expected) << c.command << ": " << field;
            }
        };
        check(c.subject, h.subject, "subject");
        check(c.amount, h.amount, "amount");
        // The cast reads the stored byte as signed whatever its declared type. The Odds row adds
        // 100 + 40 = 140, which reads as 140 - 256 = -116.
        check(c.threshold2, static_cast<int8_t>(h.threshold2), "threshold2");
        check(c.threshold3, static_cast<int8_t>(h.threshold3), "threshold3");
        check(c.target, h.target, "target");
        check(c.fallbackTarget, h.fallbackTarget, "fallbackTarget");
        check(c.target2, h.target2, "target2");
        check(c.target3, h.target3, "target3");
        if (c.answer1 != nullptr) {
            EXPECT_STREQ(h.answer1, c.answer1) << c.command;
        }
        if (c.answer2 != nullptr) {
            EXPECT_STREQ(h.answer2, c.answer2) << c.command;
        }
        if (c.answer3 != nullptr) {
            EXPECT_STREQ(h.answer3, c.answer3) << c.command;
        }
    }
}

TEST_F(HotwordsTest, TheFieldTakesTheLongestAnswer) {
    EXPECT_TRUE(run("S (blue sky) 7 8"));
    // The limit is kept twice, in the window that takes the typing and in the field's own entry,
    // and the two must agree. Here both are 8, the length of "blue sky".
    const HeadlessControl* field = platform.control(r().controls.fieldWindows[0]);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->limit, 8);
    EXPECT_EQ(r().controls.fields[0].maxChars, 8);
}

TEST_F(HotwordsTest, HotwordsFillTheTableInPageOrder) {
    // The u command in the text makes a button only for a saved point; otherwise the count below
    // would be 3.
    r().story.restartPoints[0].saved = 1;
    // Records share one table in the order of the text, while identifiers count separately for
    // each sort of control. The L after the field therefore gets 5001, not 5002, and a record's
    // index cannot be worked out from its control's number alone.
    scan("<M \"one\" 1> <S (two) 2 3> <L \"three\" (50) 4 5> <u *0 \"four\"><G>");
    ASSERT_EQ(r().hotwords.hotwordCount, 4);
    const Hotword* h = r().hotwords.records;
    EXPECT_EQ(h[0].kind, 'M');
    EXPECT_EQ(h[0].controlId, 5000);
    EXPECT_EQ(h[1].kind, 'S');
    EXPECT_EQ(h[1].controlId, 4000);
    EXPECT_EQ(h[2].kind, 'L');
    EXPECT_EQ(h[2].controlId, 5001);
    EXPECT_EQ(h[3].kind, 'u');
    EXPECT_EQ(h[3].controlId, 5002);
    // The blanks between the commands make no items of their own; a single blank text follows the
    // last button.
    EXPECT_EQ(page(), "Btn[one]|F3|Btn[three]|Btn[four]|T[ ]");
}

TEST_F(HotwordsTest, ButtonsBetweenBAndDAreBold) {
    // A button takes its weight from the state at the moment it is made, so the D that follows
    // does not change the first one.
    scan("<B><M \"Run\" 1><D><M \"Walk\" 2><G>");
    EXPECT_EQ(r().controls.buttons[0].bold, 1);
    EXPECT_EQ(r().controls.buttons[1].bold, 0);
}

TEST_F(HotwordsTest, LabelsAreCutTo99Characters) {
    for (const char* kind : {"M", "L"}) {
        test::InterpreterFixture f;
        // The same arguments serve both kinds: L reads (1) 3 4 as chance, target and fallback,
        // while M expects a plain number after its label.
        std::string command = std::string(kind) + " \"" + std::string(120, 'a') + "\" (1) 3 4";
        EXPECT_TRUE(f.run(command));
        EXPECT_EQ(f.r().controls.buttons[0].textLength, 99) << kind;
        EXPECT_EQ(std::string(f.r().controls.buttons[0].text), std::string(99, 'a')) << kind;
        // Cutting the label must not upset the arguments behind it. L finds its parentheses and
        // reads 3, while M meets no digit where it looks for its number and gets 0.
        EXPECT_EQ(f.r().hotwords.records[0].target, kind[0] == 'M' ? 0 : 3) << kind;
    }
}

TEST_F(HotwordsTest, NoControlNoRecord) {
    struct Case {
        const char* command;
        Messages messages;
    };
    // A bad picture number is reported and the command still returns true, but nothing reaches the
    // page or the table. The second row shows that a sign is read after '$' as well.
    const Case cases[] = {
        {"M 9 5", {"Picture 9 does not exist"}},
        {"Q %0 $-1 2", {"Picture -1 does not exist"}},
    };
    for (const Case& c : cases) {
        test::InterpreterFixture f;
        EXPECT_TRUE(f.run(c.command)) << c.command;
        EXPECT_EQ(f.messages(), c.messages) << c.command;
        EXPECT_EQ(f.r().hotwords.hotwordCount, 0) << c.command;
        EXPECT_EQ(f.page(), "") << c.command;
    }
}

TEST_F(HotwordsTest, AnUnsavedRestartPointMakesNothing) {
    r().hotwords.hotwordCount = kMaxHotwords; // returning early: no overflow message
    EXPECT_FALSE(run("u *0 \"Again\""));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(page(), "");
    // The page alone would not show a title still waiting in the word buffer, so the buffer is
    // checked too.
    EXPECT_STREQ(r().scanner.wordBuffer, "");
}

TEST_F(HotwordsTest, TheRestartPointsTitleFollowsItsButton) {
    static const RestartPointDefinition titled[] = {{"Dawn at the gate", 1}};
    // A changed copy gives the restart point a title and leaves the shared fixture book alone. It
    // is declared before the fixture and so outlives it, along with anything in the story that
    // refers to the book.
    Book book = test::kFixtureBook;
    book.restartPoints = titled;
    test::InterpreterFixture f;
    // Starts the story again on the titled book. The saved flag is set only afterwards, so that
    // nothing done here to the restart points can undo it.
    initStoryState(f.r().story, book);
    f.r().story.restartPoints[0].saved = 1;
    // The title goes into the running text after the button, and the words that follow join it in
    // the same item. The braces are not shown, and the blanks on either side of the closing one
    // come out as one.
    f.scan("<u *0 \"Again\">{ here } <G>");
    EXPECT_EQ(f.page(), "Btn[Again]|T[Dawn at the gate here ]");
}

} // namespace
} // namespace qm
