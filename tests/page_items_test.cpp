// The display list emitters and the creation of page controls.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "fixture_book.h"
#include "shell/reader.h"

namespace qm {
namespace {

// Composes pages by calling the emitters directly, with no layout or paint, and checks what they
// leave in the reader's display list, text pool and control tables. SetUp gives each test a fresh
// platform and reader; the window must exist before its client rectangle is read, and fonts and
// metrics must be set before buttons and fields are sized from them. The emitters append to shared
// state, so an expected count, id or position depends on the calls made earlier in the same test.
// Refusals are observed through return values and through the message boxes in the platform's call
// log.
struct PageItems : ::testing::Test {
    HeadlessPlatform platform;
    std::unique_ptr<Reader> reader;
    void SetUp() override {
        platform.setBitmapCatalog(test::kBitmaps, sizeof test::kBitmaps / sizeof test::kBitmaps[0]);
        reader = std::make_unique<Reader>(test::kFixtureBook, platform);
        // What the main window and the rebuild would have measured.
        platform.createMainWindow("t", Rect{0, 0, 325, 349}, "&Menu", nullptr, 0);
        reader->window.clientRect = platform.clientRect();
        // Expected button sizes rest on these two fonts: light is 7 pixels a character, bold 8,
        // and both are 25 high.
        reader->window.lightFont = platform.createFont(-21, 300);
        reader->window.boldFont = platform.createFont(-21, 700);
        reader->layout.fontHeight = 16;
        reader->layout.averageCharWidth = 7;
        // With a client 300 wide this gives 276.
        reader->layout.rightLimit = reader->window.clientRect.right - 24;
    }
    const PageItem& item(int i) const { return reader->displayList.items[i]; }
    // Counts over the whole call log, which no test here clears, so expected values are running
    // totals and not the boxes of the last call.
    int messages() const { return platform.countCalls(CallKind::MessageBox); }
};

TEST_F(PageItems, ConsecutiveTextsOfOneKindJoin) {
    Reader& r = *reader;
    addText(r, "ab ");
    addText(r, "cd ");
    addText(r, "ef");
    ASSERT_EQ(r.displayList.count, 1);
    EXPECT_STREQ(item(0).text, "ab cd ef");
    EXPECT_EQ(item(0).length, 8); // the layout takes the joined text's length from here
    // 3 + 3 + 2 characters and one NUL: joining writes over the previous terminator, where three
    // separate texts would take 11.
    EXPECT_EQ(r.textPool.count, 9);

    addBoldOn(r);
    addText(r, "gh");
    // The bold switch lies between the texts, so "gh" cannot join and gets its own item, with its
    // own NUL in the pool: 9 + 3 = 12.
    ASSERT_EQ(r.displayList.count, 3);
    EXPECT_EQ(item(1).kind, kItemBoldOn);
    EXPECT_STREQ(item(2).text, "gh");
    EXPECT_EQ(item(2).length, 2);
    EXPECT_EQ(r.textPool.count, 12);
    // The build keeps the bold state as well as listing the switch, because a button's label is
    // measured when it is added, before any layout pass walks the list.
    EXPECT_EQ(r.buildBold, 1);
}

TEST_F(PageItems, HeadingsJoinHeadingsButNotText) {
    Reader& r = *reader;
    addHeading(r, "Ti");
    addHeading(r, "tle");
    addText(r, "x");
    // Joining needs the same kind: the two heading parts merge, while the text after them opens a
    // second item.
    ASSERT_EQ(r.displayList.count, 2);
    EXPECT_EQ(item(0).kind, kItemHeading);
    EXPECT_STREQ(item(0).text, "Title");
    EXPECT_EQ(item(0).length, 5);
    EXPECT_EQ(item(1).kind, kItemText);
    EXPECT_EQ(item(1).length, 1);
    // A break has no text of its own, whatever the slot held on the page before.
    r.displayList.items[2].length = 99;
    addLineBreak(r);
    EXPECT_EQ(item(2).length, 0);
}

TEST_F(PageItems, TextAndClearEmptiesTheBuffer) {
    char buffer[16] = "word ";
    EXPECT_EQ(addTextAndClear(*reader, buffer), 5);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_STREQ(item(0).text, "word ");
    char more[16] = "two";
    EXPECT_EQ(addTextAndClear(*reader, more, 3), 3); // a length the caller knows
    EXPECT_EQ(more[0], '\0');
    EXPECT_STREQ(item(0).text, "word two");
    EXPECT_EQ(item(0).length, 8);
}

TEST_F(PageItems, PoolOverflowLeavesThePageAsItWas) {
    Reader& r = *reader;
    // Leaves 7 places. "seven77" needs 8 with its NUL and is refused whole, with neither an item
    // nor pool space taken.
    r.textPool.count = kPageTextPoolSize - 7;
    addText(r, "seven77");
    EXPECT_EQ(messages(), 1);
    EXPECT_STREQ(platform.lastCall(CallKind::MessageBox)->text, "Page buffer Overflow");
    EXPECT_EQ(r.displayList.count, 0);
    EXPECT_EQ(r.textPool.count, kPageTextPoolSize - 7);

    // Six characters and the NUL fill the 7 places exactly, so this still fits, and the box count
    // stays at the one from before.
    addText(r, "six666");
    EXPECT_EQ(messages(), 1);
    ASSERT_EQ(r.displayList.count, 1);
    EXPECT_EQ(r.textPool.count, kPageTextPoolSize);
    EXPECT_EQ(r.textPool.chars[kPageTextPoolSize - 1], '\0');
}

TEST_F(PageItems, AFullListRefusesItems) {
    Reader& r = *reader;
    for (int i = 0; i < kDisplayListSize; ++i) {
        addLineBreak(r);
    }
    // The list is full, so the tab and the text are each refused with a message and the count
    // stays at the limit.
    addTab(r);
    addText(r, "x");
    EXPECT_EQ(r.displayList.count, kDisplayListSize);
    EXPECT_EQ(messages(), 2);
}

TEST_F(PageItems, AlignmentsAndPictures) {
    Reader& r = *reader;
    addAlignment(r, 1);
    // The first number is a row of the picture table, not a resource: row 5 gives bitmap 1729 and
    // row 6 gives 1742. The last argument becomes staysOnLine.
    addPicture(r, 5, 0);
    addPicture(r, 6, 1);
    // Takes the resource number itself, without the table, and the item stays on the line.
    addPictureResource(r, 1112);
    addAlignment(r, 3);  // no such mode
    addPicture(r, 7, 0); // no such row
    ASSERT_EQ(r.displayList.count, 4);
    EXPECT_EQ(item(0).kind, kItemAlignCentre);
    EXPECT_EQ(item(1).kind, kItemPicture);
    EXPECT_EQ(item(1).value, 1729);
    EXPECT_EQ(item(1).staysOnLine, 0);
    EXPECT_EQ(item(2).value, 1742);
    EXPECT_EQ(item(2).staysOnLine, 1);
    EXPECT_EQ(item(3).value, 1112);
    EXPECT_EQ(item(3).staysOnLine, 1);
    EXPECT_EQ(messages(), 2);
}

TEST_F(PageItems, HotwordButtonsNumberFromTheButtonTable) {
    Reader& r = *reader;
    EXPECT_EQ(addHotwordTextButton(r, "Go"), 5000);
    // A fixed button has its own command, 513, but still uses up a table slot, so the next hotword
    // button is 5000 + 2 and not 5001.
    addTextButton(r, "INSTRUCTIONS", 513);
    EXPECT_EQ(addHotwordTextButton(r, "On"), 5002);
    EXPECT_EQ(r.controls.buttonCount, 3);
    ASSERT_EQ(r.displayList.count, 3);
    EXPECT_EQ(item(2).kind, kItemButton);
    // The item holds the index into the button table, not the control id 5002.
    EXPECT_EQ(item(2).value, 2);

    const HeadlessControl* own = platform.control(r.controls.buttonWindows[0]);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->kind, ControlKind::BorderedOwnerDrawButton);
    EXPECT_FALSE(own->visible); // created hidden until the layout places it
    const HeadlessControl* push = platform.control(r.controls.buttonWindows[1]);
    EXPECT_EQ(push->kind, ControlKind::PushButton);
    EXPECT_STREQ(push->text, "INSTRUCTIONS");
}

TEST_F(PageItems, ButtonSizesFollowTheMeasuredLabel) {
    Reader& r = *reader;
    addHotwordTextButton(r, "Take it"); // light font: 7 per character, 25 high
    // Seven characters at 7 pixels plus 12 make 61; the height is the font's 25 plus 4.
    EXPECT_EQ(r.controls.buttons[0].width, 7 * 7 + 12);
    EXPECT_EQ(r.controls.buttons[0].height, 25 + 4);
    addBoldOn(r);
    addHotwordTextButton(r, "Run"); // bold: 8 per character
    EXPECT_EQ(r.controls.buttons[1].width, 3 * 8 + 12);
    EXPECT_EQ(r.controls.buttons[1].bold, 1);
    addBoldOff(r);
    addTextButton(r, "Ok", 519); // fixed buttons always measure in bold
    EXPECT_EQ(r.controls.buttons[2].width, 2 * 8 + 12);
    // Measured in bold, yet the record's flag is 0, since addBoldOff came first: the flag follows
    // the build state, not the font used for measuring.
    EXPECT_EQ(r.controls.buttons[2].bold, 0);
    // Provisional places stack downwards at the client's left edge.
    EXPECT_EQ(r.controls.buttons[0].y, 0);
    // The first button is 29 high and the second starts at 30, one pixel below its end.
    EXPECT_EQ(r.controls.buttons[1].y, 30);
    EXPECT_EQ(r.controls.buttons[2].x, 0);
}

TEST_F(PageItems, LongLabelsAreCut) {
    std::string label(250, 'a');
    addHotwordTextButton(*reader, label.c_str());
    EXPECT_EQ(reader->controls.buttons[0].textLength, 199);
    // The stored length and the NUL-terminated text must agree after the cut.
    EXPECT_EQ(std::strlen(reader->controls.buttons[0].text), 199u);
}

TEST_F(PageItems, EditFieldSizeAndLimit) {
    Reader& r = *reader;
    EXPECT_EQ(addEditField(r, 10), 4000);
    // 142 equals 10 characters at twice the average width of 7, plus 2.
    EXPECT_EQ(r.controls.fields[0].width, 142);
    EXPECT_EQ(r.controls.fields[0].height, 24);
    EXPECT_EQ(platform.control(r.controls.fieldWindows[0])->limit, 10);
    EXPECT_EQ(addEditField(r, 100), 4001);
    // By the same sum 100 characters would need 1402 pixels, far more than the client's 300.
    EXPECT_EQ(r.controls.fields[1].width, r.window.clientRect.right); // cut to the client
}

TEST_F(PageItems, PictureButtonsTakeTheBitmapsSize) {
    Reader& r = *reader;
    EXPECT_EQ(addHotwordPictureButton(r, 5), 5000);
    EXPECT_EQ(r.controls.buttons[0].width, 320);
    EXPECT_EQ(r.controls.buttons[0].height, 260);
    EXPECT_NE(r.controls.buttons[0].bitmap, 0);
    EXPECT_EQ(addHotwordPictureButton(r, 9), -1); // no such row
    // The refused row took no slot, so the next button would still get id 5001.
    EXPECT_EQ(r.controls.buttonCount, 1);
}

TEST_F(PageItems, ControlTablesStopAtTheirEnd) {
    Reader& r = *reader;
    for (int i = 0; i < kMaxButtons; ++i) {
        addHotwordTextButton(r, "b");
    }
    // A full table answers -1 and leaves its count alone; buttons and fields have separate tables
    // and limits.
    EXPECT_EQ(addHotwordTextButton(r, "one too many"), -1);
    for (int i = 0; i < kMaxFields; ++i) {
        addEditField(r, 3);
    }
    EXPECT_EQ(addEditField(r, 3), -1);
    EXPECT_EQ(r.controls.buttonCount, kMaxButtons);
    EXPECT_EQ(r.controls.fieldCount, kMaxFields);
}

TEST_F(PageItems, FailedCreationsAreReported) {
    Reader& r = *reader;
    platform.failControls = true;
    addEditField(r, 3);
    const Call* box = platform.lastCall(CallKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->text, "Null Edit Box");
    EXPECT_STREQ(box->caption, "Bad Edit Box");
    // The item is listed even though the control could not be created.
    EXPECT_EQ(r.displayList.count, 1); // the room stays on the page

    platform.lastErrorValue = 0x5af;
    addHotwordTextButton(r, "x");
    box = platform.lastCall(CallKind::MessageBox);
    EXPECT_STREQ(box->text, "Could not create button");
    // The caption carries the platform's last error in hexadecimal, without a prefix.
    EXPECT_STREQ(box->caption, " Error 5af");
    // A single close request stands in the log after both failures.
    EXPECT_EQ(platform.countCalls(CallKind::PostClose), 1);
}

} // namespace
} // namespace qm
