// The text store, and items and restart points.

#include <gtest/gtest.h>

#include <memory>

#include "fixture_book.h"
#include "shell/reader.h"

namespace qm {
namespace {

// Gives every test here a fresh headless platform, whose call log shows which message boxes were
// asked for, and a text buffer of the size assembleParagraph fills. SetUp puts "previous" into the
// buffer, so a test can tell a buffer that was emptied from one that was left alone.
struct BookTest : ::testing::Test {
    HeadlessPlatform platform;
    char text[kParagraphTextSize];
    void SetUp() override { std::snprintf(text, sizeof text, "%s", "previous"); }
};

TEST_F(BookTest, AssemblyPutsOneBlankAfterEveryWord) {
    assembleParagraph(test::kFixtureBook, platform, 2, text);
    EXPECT_STREQ(text, "one two ");
    assembleParagraph(test::kFixtureBook, platform, 3, text);
    EXPECT_STREQ(text, "two three ");
    // Paragraph 4 exists but has no words: the buffer becomes empty and no box appears, unlike a
    // paragraph without text, which keeps the old buffer.
    assembleParagraph(test::kFixtureBook, platform, 4, text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(platform.countCalls(CallKind::MessageBox), 0);
}

TEST_F(BookTest, AParagraphWithoutTextIsReportedAndLeavesTheBuffer) {
    for (int16_t p : {6, 7, 0, 8, -3}) {
        // The platform lives through all five rounds, so without this the second number, 7, would
        // already count two boxes.
        platform.clearLog();
        assembleParagraph(test::kFixtureBook, platform, p, text);
        EXPECT_STREQ(text, "previous");
        ASSERT_EQ(platform.countCalls(CallKind::MessageBox), 1) << p;
        EXPECT_EQ(std::string(platform.lastCall(CallKind::MessageBox)->text),
                  "Paragraph " + std::to_string(p) + " does not exist");
    }
}

TEST_F(BookTest, RestartPointsRecordAndRestoreTheItems) {
    StoryState s;
    initStoryState(s, test::kFixtureBook);
    EXPECT_EQ(s.itemCount, 3);
    EXPECT_EQ(s.restartPoints[0].paragraphIndex, 1);
    s.items[0].held = 1;
    s.items[0].value = 2;
    saveRestartPoint(s, 0, 2);
    EXPECT_EQ(s.restartPoints[0].saved, 1);
    EXPECT_EQ(s.restartPoints[0].paragraphIndex, 1);
    // Item 0 is altered after the save and item 1 is picked up after it. The restore must undo
    // both, so it has to write back the whole item table and not just the items held at the save.
    s.items[0].held = 0;
    s.items[0].value = 3;
    s.items[1].held = 1;
    EXPECT_EQ(restoreRestartPoint(s, 0), 1);
    EXPECT_EQ(s.items[0].held, 1);
    EXPECT_EQ(s.items[0].value, 2);
    EXPECT_EQ(s.items[1].held, 0);

    resetItems(s);
    resetRestartPoints(s);
    EXPECT_EQ(s.items[0].held, 0);
    EXPECT_EQ(s.restartPoints[0].saved, 0);
    EXPECT_EQ(s.restartSnapshots[0][0].value, 2); // the snapshot stays in memory

    // Outside the tables nothing happens.
    saveRestartPoint(s, 1, 40);
    saveRestartPoint(s, -1, 40);
    EXPECT_EQ(restoreRestartPoint(s, 5), -1);
    EXPECT_EQ(s.restartPoints[0].saved, 0);
}

TEST_F(BookTest, StateNamesExistOnlyWithinTheirItem) {
    StoryState s;
    initStoryState(s, test::kFixtureBook);
    // Item 0 has states 0 to 3, so 3 is the last valid one and 4 the first outside. Item 3 below
    // is likewise the first past the three items.
    EXPECT_TRUE(itemHasStateName(s, 0, 3));
    EXPECT_FALSE(itemHasStateName(s, 0, 4));
    EXPECT_FALSE(itemHasStateName(s, 2, 0)); // an item without state names
    EXPECT_FALSE(itemHasStateName(s, 3, 0));
}

} // namespace
} // namespace qm
