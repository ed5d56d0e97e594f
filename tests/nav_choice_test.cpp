// Hotword choice: each kind's effect, destination and mode; chance rolls; typed answers;
// the answer comparison and the random generator.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "fixture_book.h"
#include "shell/reader.h"

namespace qm {
namespace {

// Fixture for the choice tests. A new platform and Reader are made for each test, starting on
// paragraph 30 with 40 to return to, in the story. The tests write hotword records straight into
// the reader, call chooseHotword with a control identifier and read back the paragraph, the mode,
// the items and the platform's log.
struct Choice : ::testing::Test {
    HeadlessPlatform platform;
    std::unique_ptr<Reader> reader;
    void SetUp() override {
        reader = std::make_unique<Reader>(test::kFixtureBook, platform);
        placeAt(30, 40, 1);
    }
    // Sets the position by writing the state fields directly, without going through a choice.
    // Loops call it again because the case before has already moved the reader.
    void placeAt(int16_t current, int16_t back, int32_t inStory) {
        reader->state.currentParagraph = current;
        reader->state.returnParagraph = back;
        reader->state.inStory = inStory;
    }
    // Puts one hotword on the page as record `index` (the count covers it).
    Hotword& hotword(int16_t index, char kind, int16_t controlId) {
        Hotword& h = reader->hotwords.records[index];
        // Clears what an earlier case left in the record, so a field the test does not set is 0
        // and an answer it does not set is empty.
        std::memset(&h, 0, sizeof h);
        h.kind = kind;
        h.controlId = controlId;
        // The count grows but never shrinks here: reusing record 0 in a loop leaves it at 1. A
        // test that needs a stale record lowers the count itself.
        if (reader->hotwords.hotwordCount <= index) {
            reader->hotwords.hotwordCount = static_cast<int16_t>(index + 1);
        }
        return h;
    }
    // Makes the generator's next result give `roll` for a chance of 1 to `sides`.
    void nextRollIs(int32_t roll, int32_t sides) {
        // Tries states from 0 upward until one step of the generator yields the wanted roll. State
        // 0 steps to 2531011, whose bits 16 to 30 are 38, so it gives 38 % 20 + 1 = 19 for twenty
        // sides and 39 for a hundred. The roll must lie in 1 to `sides`, or the search never ends.
        for (uint32_t s = 0;; ++s) {
            uint32_t next = s * 214013u + 2531011u;
            if (static_cast<int32_t>((next >> 16) & 32767u) % sides + 1 == roll) {
                reader->random.state = s;
                // Marks the generator as seeded; otherwise the next draw would seed it from the
                // clock and overwrite the state found here.
                reader->random.randomSeeded = 1;
                return;
            }
        }
    }
    int16_t current() const { return reader->state.currentParagraph; }
};

// In this table m always ends in the story and g always ends outside it, while the other kinds
// keep the mode they started in. The return paragraph follows the move when the mode afterwards is
// 1 and stays at 40 when it is 0.
TEST_F(Choice, MovesByKindAndMode) {
    struct Case {
        char kind;
        int32_t inStory;
        int16_t current, back, inStoryAfter;
    };
    // Target index 5 is paragraph 6; the reader is on 30 with 40 to return to.
    const Case cases[] = {
        {'M', 1, 6, 6, 1},  {'M', 0, 6, 40, 0}, {'m', 1, 6, 6, 1}, {'m', 0, 6, 6, 1},
        {'g', 1, 6, 40, 0}, {'g', 0, 6, 40, 0}, {'X', 1, 6, 6, 1}, {'X', 0, 6, 40, 0},
        {'N', 1, 6, 6, 1},  {'Q', 0, 6, 40, 0}, {'R', 1, 6, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " inStory " << c.inStory);
        placeAt(30, 40, c.inStory);
        hotword(0, c.kind, 5000).target = 5;
        chooseHotword(*reader, 5000, "");
        EXPECT_EQ(current(), c.current);
        EXPECT_EQ(reader->state.returnParagraph, c.back);
        EXPECT_EQ(reader->state.inStory, c.inStoryAfter);
    }
}

// N sets held and Q clears it, both leaving the value alone. R replaces the value rather than
// adding to it (2 becomes 0 for an amount of 0) and leaves held alone. The value keeps the low
// eight bits of the amount, so -1 and 0x1FF both give 255.
TEST_F(Choice, ItemEffectsApplyBeforeTheMove) {
    struct Case {
        char kind;
        int32_t amount;
        uint8_t heldBefore, valueBefore, heldAfter, valueAfter;
    };
    const Case cases[] = {
        {'N', 0, 0, 3, 1, 3},    {'Q', 0, 1, 3, 0, 3},       {'R', 2, 1, 0, 1, 2},
        {'R', -1, 0, 0, 0, 255}, {'R', 0x1FF, 0, 0, 0, 255}, {'R', 0, 1, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.amount);
        Item& item = reader->story.items[1];
        item.held = c.heldBefore;
        item.value = c.valueBefore;
        // Gives the neighbouring item known contents, so that an effect applied to the wrong index
        // shows up in the checks below.
        reader->story.items[0] = Item{"Lantern", 7, 1, 4, 10, test::kLanternStates};
        Hotword& h = hotword(0, c.kind, 5003);
        h.subject = 1;
        h.amount = c.amount;
        h.target = 8;
        chooseHotword(*reader, 5003, "");
        EXPECT_EQ(item.held, c.heldAfter);
        EXPECT_EQ(item.value, c.valueAfter);
        EXPECT_EQ(reader->story.items[0].value, 7); // the other item is left alone
        EXPECT_EQ(reader->story.items[0].held, 1);
        EXPECT_EQ(current(), 9);
    }
}

TEST_F(Choice, AnItemTheBookDoesNotHaveIsReportedAndTheChoiceStillMoves) {
    for (int16_t subject : {int16_t{3}, int16_t{-1}, int16_t{kMaxItems}}) {
        // Empties the log so that the count of one message box below belongs to this subject
        // alone.
        platform.clearLog();
        Hotword& h = hotword(0, 'N', 5000);
        h.subject = subject;
        h.target = 8;
        chooseHotword(*reader, 5000, "");
        ASSERT_EQ(platform.countCalls(CallKind::MessageBox), 1);
        EXPECT_STREQ(platform.lastCall(CallKind::MessageBox)->text,
                     (std::string("Item ") + std::to_string(subject) + " does not exist").c_str());
        EXPECT_EQ(current(), 9);
        for (int16_t i = 0; i < reader->story.itemCount; ++i) {
            EXPECT_EQ(reader->story.items[i].held, 0);
        }
    }
}

// The roll runs from 1 to 20 and the limit is inclusive: with an amount of 10, a roll of 10 leads
// to paragraph 21 and 11 to paragraph 31. An amount of 0 or less never reaches the target; 20 or
// more always does.
TEST_F(Choice, ChanceOfTwentyLeadsToTargetForRollsUpToTheAmount) {
    struct Case {
        int32_t amount;
        int32_t roll;
        bool toTarget;
    };
    const Case cases[] = {
        {10, 1, true},   {10, 10, true}, {10, 11, false}, {10, 20, false},
        {0, 1, false},   {20, 1, true},  {20, 20, true},  {-5, 1, false},
        {127, 20, true}, {1, 1, true},   {1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "amount " << c.amount << " roll " << c.roll);
        Hotword& h = hotword(0, 'L', 5000);
        h.amount = c.amount;
        h.target = 20;
        h.fallbackTarget = 30;
        nextRollIs(c.roll, 20);
        // Starts from a paragraph that neither outcome leads to, so the result cannot be left over
        // from the case before.
        placeAt(3, 3, 1);
        chooseHotword(*reader, 5000, "");
        EXPECT_EQ(current(), c.toTarget ? 21 : 31);
        EXPECT_EQ(reader->state.returnParagraph, current()); // Follow along the story
    }
}

// The thresholds are upper limits tried in order, not widths: with 20/50/100, rolls 1 to 20 go to
// the target, 21 to 50 to the second and 51 to 100 to the third. A limit of 0 makes its band
// empty, and a roll above all the limits takes the fallback.
TEST_F(Choice, ChanceOfAHundredFallsIntoItsBands) {
    struct Case {
        int32_t amount;
        uint8_t t2, t3;
        int32_t roll;
        int16_t paragraph; // target 10, target2 20, target3 30, fallback 40 (+1)
    };
    const Case cases[] = {
        {20, 50, 100, 1, 11},
        {20, 50, 100, 20, 11},
        {20, 50, 100, 21, 21},
        {20, 50, 100, 50, 21},
        {20, 50, 100, 51, 31},
        {20, 50, 100, 100, 31},
        {20, 0, 0, 20, 11},
        {20, 0, 0, 21, 41},
        {20, 0, 0, 100, 41},
        // The thresholds are signed 8-bit: 200 is -56 and never reached.
        {20, 200, 100, 30, 31},
        {20, 50, 200, 60, 41},
        {0, 0, 127, 1, 31},
        {0, 0, 127, 100, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.amount << "/" << int(c.t2) << "/" << int(c.t3) << " roll " << c.roll);
        Hotword& h = hotword(0, 'd', 5001);
        h.amount = c.amount;
        h.threshold2 = c.t2;
        h.threshold3 = c.t3;
        h.target = 10;
        h.target2 = 20;
        h.target3 = 30;
        h.fallbackTarget = 40;
        nextRollIs(c.roll, 100);
        chooseHotword(*reader, 5001, "");
        EXPECT_EQ(current(), c.paragraph);
    }
}

// Blanks and letter case in the typed text do not count, but the rest must match whole: "ye" and
// "yess" both fall back. Empty or blank input also goes to the fallback, although compareAnswer
// finds it equal to an empty string, so a missing answer must be skipped before comparing.
TEST_F(Choice, TypedAnswersChooseTheirTarget) {
    struct Case {
        const char* typed;
        int16_t paragraph; // target 10, target2 20, target3 30, fallback 40 (+1)
    };
    const Case cases[] = {
        {"YES", 11},  {"Yes", 11},   {" y e s ", 11}, {"yes", 11}, {"N O", 21}, {"no", 21},
        {"yes!", 41}, {"maybe", 41}, {"", 41},        {"   ", 41}, {"ye", 41},  {"yess", 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.typed << "'");
        Hotword& h = hotword(0, 'S', 4000);
        std::strcpy(h.answer1, "yes");
        std::strcpy(h.answer2, "no");
        h.target = 10;
        h.target2 = 20;
        h.target3 = 30; // its answer is missing: never used
        h.fallbackTarget = 40;
        chooseHotword(*reader, 4000, c.typed);
        EXPECT_EQ(current(), c.paragraph);
    }
}

TEST_F(Choice, AnAnswerFillingItsWholeRecordIsComparedWithinIt) {
    Hotword& h = hotword(0, 'S', 4000);
    // Without a terminator, the comparison has to stop at kAnswerSize characters by itself.
    std::memset(h.answer1, 'a', kAnswerSize); // no NUL inside the record
    std::strcpy(h.answer2, "zz");
    h.target = 10;
    h.target2 = 20;
    h.fallbackTarget = 40;
    chooseHotword(*reader, 4000, "aaaaaaaaaaaaaaaaaaaa"); // the twenty letters
    EXPECT_EQ(current(), 11);
    // The same letters followed by the text of the second answer must not match, as they could if
    // the comparison read on past the end of the first.
    chooseHotword(*reader, 4000, "aaaaaaaaaaaaaaaaaaaazz");
    EXPECT_EQ(current(), 41);
}

// The subject picks the restart point, and its snapshots give held and value for each item.
// Paragraph index 20 becomes paragraph 21, which is also the return paragraph, and the mode turns
// to 1 although the reader started outside the story.
TEST_F(Choice, RestartPointRestoresEveryItemAndReturnsToTheStory) {
    Reader& r = *reader;
    r.story.restartSnapshots[0][0] = ItemSnapshot{1, 2};
    r.story.restartSnapshots[0][1] = ItemSnapshot{0, 1};
    r.story.restartSnapshots[0][2] = ItemSnapshot{1, 9};
    r.story.restartPoints[0].paragraphIndex = 20;
    r.story.items[0].held = 0;
    r.story.items[0].value = 3;
    r.story.items[1].held = 1;
    r.story.items[1].value = 2;
    placeAt(kRestartParagraph, 40, 0);
    Hotword& h = hotword(0, 'u', 5000);
    h.subject = 0;
    h.target = 99; // not used by u
    chooseHotword(r, 5000, "");
    EXPECT_EQ(r.story.items[0].held, 1);
    EXPECT_EQ(r.story.items[0].value, 2);
    EXPECT_EQ(r.story.items[1].held, 0);
    EXPECT_EQ(r.story.items[1].value, 1);
    EXPECT_EQ(r.story.items[2].held, 1);
    EXPECT_EQ(r.story.items[2].value, 9);
    EXPECT_EQ(current(), 21);
    EXPECT_EQ(r.state.returnParagraph, 21);
    EXPECT_EQ(r.state.inStory, 1);
}

// Unlike a missing item, which is reported while the choice still moves, a missing restart point
// ends the choice: one message, no update and the reader still on 30.
TEST_F(Choice, ARestartPointTheBookDoesNotHaveLeavesThePage) {
    Hotword& h = hotword(0, 'u', 5000);
    h.subject = 1;
    chooseHotword(*reader, 5000, "");
    EXPECT_EQ(platform.countCalls(CallKind::MessageBox), 1);
    EXPECT_STREQ(platform.lastCall(CallKind::MessageBox)->text, "Restart point 1 does not exist");
    EXPECT_EQ(platform.countCalls(CallKind::Update), 0);
    EXPECT_EQ(current(), 30);
}

TEST_F(Choice, TheRecordIsFoundByTheLowSixteenBitsOfTheIdentifier) {
    hotword(0, 'M', 5000).target = 10;
    hotword(1, 'M', 5001).target = 20;
    hotword(2, 'M', 5001).target = 30; // a second record for the same control: not used
    // The upper half, 0x501, is ignored. The low half, 5001, matches records 1 and 2, and the
    // first match wins, giving index 20 and so paragraph 21.
    chooseHotword(*reader, (0x501u << 16) | 5001u, "");
    EXPECT_EQ(current(), 21);
}

TEST_F(Choice, AnIdentifierNoRecordCarriesDoesNothing) {
    hotword(0, 'M', 5000).target = 10;
    hotword(1, 'M', 5001).target = 20;
    // Record 1 still holds 5001 in memory, but the search must stop at the count, so 5001 is as
    // unknown here as 5002.
    reader->hotwords.hotwordCount = 1; // record 1 is left over from an earlier page
    for (uint32_t id : {5001u, 5002u, 4000u, 0u}) {
        chooseHotword(*reader, id, "");
        EXPECT_EQ(current(), 30);
    }
    EXPECT_EQ(platform.callCount(), 0);
}

// Upper and lower case differ by 32, and so do "{" and "[" or "`" and "@"; these pairs would
// compare equal if the folding reached beyond the letters. As signed characters, 0x80 is -128 and
// sorts before any letter.
TEST(CompareAnswer, MatchesIgnoringBlanksAndTheCaseOfAToZ) {
    struct Case {
        const char* a;
        const char* b;
        int sign; // -1, 0 or 1: the sign of the result
    };
    const Case cases[] = {
        {"ab c", "ABC", 0},    {"abc", "abcd", -1}, {"abcd", "abc", 1}, {"x", " ", 1},
        {"", " ", 0},          {"", "", 0},         {"  ", "", 0},      {"a", "b", -1},
        {"Zebra", "zebra", 0}, {"{", "[", 1},       {"`", "@", 1}, // only a to z change case
        {"\xe9", "\xc9", 1}, // nor do the characters of 128 and above
        {"\x80", "a", -1},   // which count as signed 8-bit characters
        {"a\tb", "ab", -1},  // only the blank is passed over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.a << "' '" << c.b << "'");
        int32_t result = compareAnswer(c.a, c.b);
        // Reduces the result to its sign, since the table fixes the order and not the size of the
        // difference.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
    // A null second text gives 1 even against an empty first one, so null is not treated as an
    // empty string, which would give 0.
    EXPECT_EQ(compareAnswer("abc", nullptr), 1);
    EXPECT_EQ(compareAnswer("", nullptr), 1);
}

// Whole sixties of the tick count make the seed: 0 and 59 both give 0, while 60 and 119 give 1.
// From seed 0 the first step is 2531011, which yields 38; from seed 1 it is 2745024, which yields
// 41.
TEST(NextRandom, SeedsOnceFromTheTickCountDividedBySixty) {
    struct Case {
        uint32_t tick;
        int32_t first[3];
    };
    const Case cases[] = {
        {0, {38, 7719, 21238}},
        {59, {38, 7719, 21238}},
        {60, {41, 18467, 6334}},
        {119, {41, 18467, 6334}},
    };
    for (const Case& c : cases) {
        HeadlessPlatform platform;
        // The seeded mark lives in the Reader, so each tick count needs a new one to be seeded
        // from it.
        Reader r(test::kFixtureBook, platform);
        platform.now_ = c.tick;
        EXPECT_EQ(nextRandom(r), c.first[0]);
        platform.now_ = 100000; // the clock moves on, the generator is not seeded again
        EXPECT_EQ(nextRandom(r), c.first[1]);
        EXPECT_EQ(nextRandom(r), c.first[2]);
    }
}

} // namespace
} // namespace qm
