// The inventory page: the character line, the held items with their states, the item
// buttons' identifiers, and opening an item's paragraph.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/reader.h"
#include "shell_test_books.h"

namespace qm {
namespace {

using Items = std::vector<std::string>;

// Sets held flags and values directly in the reader's story, composes the inventory page, and
// checks both the page and the table that ties each item to its button's identifier.
// openInventoryItem() goes the other way, from an identifier to the item's paragraph. A test that
// needs another book calls open() before touching any item, since open() builds a new Reader and
// the story state goes with the old one.
struct Inventory : ::testing::Test {
    // A copy owned by the fixture, so that the book handed to the reader lasts as long as the
    // reader even if open() was given a temporary.
    Book book = test::kFixtureBook;
    HeadlessPlatform platform;
    std::unique_ptr<Reader> reader;
    void SetUp() override { open(test::kFixtureBook); }
    void open(const Book& b) {
        book = b;
        reader = std::make_unique<Reader>(book, platform);
        // SetUp has already opened the fixture book, so a second open() finds the window in place
        // and keeps it.
        if (!platform.windowExists()) {
            platform.createMainWindow("t", Rect{0, 0, 554, 706}, "&Menu", nullptr, 0);
        }
        Reader& r = *reader;
        r.window.clientRect = platform.clientRect();
        r.window.lightFont = platform.createFont(-21, 300);
        r.window.boldFont = platform.createFont(-21, 700);
        r.layout.fontHeight = 16;
        r.layout.averageCharWidth = 7;
        // The two paragraphs differ so that a test can tell which one was changed: 6 is current
        // while the inventory shows, 40 is where Return leads.
        r.state.currentParagraph = 6;
        r.state.returnParagraph = 40;
        r.state.inStory = 0;
    }
    Items compose() {
        composeInventoryPage(*reader);
        Items out;
        const Reader& r = *reader;
        for (int16_t i = 0; i < r.displayList.count; ++i) {
            const PageItem& item = r.displayList.items[i];
            if (item.kind == kItemText) {
                out.push_back(std::string("Text:") + item.text);
            } else if (item.kind == kItemLineBreak) {
                out.push_back("LineBreak");
            } else if (item.kind == kItemButton) {
                out.push_back("Button:" + std::string(r.controls.buttons[item.value].text));
            } else {
                out.push_back("Other:" + std::to_string(item.kind));
            }
        }
        return out;
    }
    // Refers into the current reader, so it must not be kept across open().
    Item& item(int i) { return reader->story.items[i]; }
    // Indexed by item, not by position on the page; -1 marks an item without a button.
    const int16_t* buttons() const { return reader->screens.inventoryButtons; }
};

TEST_F(Inventory, NothingHeldShowsOnlyTheHeading) {
    const Items expected = {"Text:You have the following items"};
    EXPECT_EQ(compose(), expected);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons()[i], -1);
    }
}

TEST_F(Inventory, HeldItemsInItemOrderWithTheirStates) {
    item(0).held = 1;
    // States count from zero, so 2 picks the Lantern's third, "low". The Quill has a value too,
    // but it is not held and must not show.
    item(0).value = 2;
    item(1).held = 0;
    item(1).value = 1;
    item(2).held = 1; // Pebble: no states
    const Items expected = {
        "Text:You have the following items",
        "LineBreak",
        "Button:Lantern",
        "Text: : low",
        "LineBreak",
        "Button:Pebble",
    };
    EXPECT_EQ(compose(), expected);
    EXPECT_EQ(buttons()[0], 5000);
    EXPECT_EQ(buttons()[1], -1);
    // Identifiers run on over the listed items without gaps: the Pebble is item 2 but the second
    // button, hence 5001.
    EXPECT_EQ(buttons()[2], 5001);
}

TEST_F(Inventory, ItemButtonsTakeIdentifiersInTheOrderTheyWereAdded) {
    for (int i = 0; i < 3; ++i) {
        item(i).held = 1;
    }
    compose();
    EXPECT_EQ(buttons()[0], 5000);
    EXPECT_EQ(buttons()[1], 5001);
    EXPECT_EQ(buttons()[2], 5002);
    // The control created last carries the last identifier, so the table and the real controls
    // agree.
    EXPECT_EQ(platform.lastCall(CallKind::CreateControl)->id, 5002);
}

TEST_F(Inventory, AHeldFlagOtherThanOneIsNotListed) {
    // The flag is compared with exactly 1, so 2 does not pass for held.
    item(0).held = 2;
    const Items expected = {"Text:You have the following items"};
    EXPECT_EQ(compose(), expected);
}

TEST_F(Inventory, TheCharacterHasALineOfItsOwnWhetherHeldOrNot) {
    open(test::withItems(test::kFixtureBook, test::kCharacterItems, 3));
    for (uint8_t held : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int(held));
        reader->displayList.count = 0;
        reader->textPool.count = 0;
        reader->controls.buttonCount = 0;
        // Item 1 is the character. Its button shows the state name for value 1, "an apprentice",
        // and the expected page is the same for both flags.
        item(1).held = held;
        item(1).value = 1;
        item(2).held = 1;
        item(2).value = 3;
        const Items expected = {
            "Text:You are : ", "Button:an apprentice",
            "LineBreak",       "Text:You have the following items",
            "LineBreak",       "Button:Lantern",
            "Text: : spent",
        };
        EXPECT_EQ(compose(), expected);
        // Item 0 is never marked as held here, so it gets no button and the numbering starts with
        // the character.
        EXPECT_EQ(buttons()[0], -1);
        EXPECT_EQ(buttons()[1], 5000);
        EXPECT_EQ(buttons()[2], 5001);
    }
}

// A value from outside (a saved file, or an R hotword with a negative value) may lie
// beyond an item's states: nothing past its state names is read.
TEST_F(Inventory, AValueBeyondTheStatesShowsNoStateName) {
    item(0).held = 1;
    // With states 0 to 3, a value of 4 is the first one outside and would expose a bound that is
    // off by one; 255 lies far beyond. The separator " : " is left out along with the name.
    item(0).value = 4; // Lantern has four states
    item(1).held = 1;
    item(1).value = 255;
    const Items expected = {
        "Text:You have the following items",
        "LineBreak",
        "Button:Lantern",
        "LineBreak",
        "Button:Quill",
    };
    EXPECT_EQ(compose(), expected);
}

TEST_F(Inventory, ACharacterWithoutAStateNameCarriesItsOwnName) {
    // The first entry is given a value equal to its state count (3, where 2 is the last state),
    // the second has no state table at all, so its null pointer must not be read. The array is
    // static so that it outlasts the book built on it.
    static const ItemDefinition items[] = {
        {"Character", 13, 3, test::kCharacterStates},
        {"Character", 14, 0, nullptr},
    };
    open(test::withItems(test::kFixtureBook, items, 2));
    item(0).value = 3;
    const Items expected = {
        "Text:You are : ",
        "Button:Character",
        "LineBreak",
        "Text:You are : ",
        "Button:Character",
        "LineBreak",
        "Text:You have the following items",
    };
    EXPECT_EQ(compose(), expected);
    EXPECT_EQ(buttons()[0], 5000);
    EXPECT_EQ(buttons()[1], 5001);
}

TEST_F(Inventory, ChoosingAnItemOpensItsParagraphAsideAndReturnLeadsBack) {
    Reader& r = *reader;
    item(0).held = 1;
    item(1).held = 1;
    compose();
    openInventoryItem(r, 5001); // Quill, paragraph index 11
    // The paragraph is the item's index plus one: 11 + 1 = 12. The return paragraph stays at 40,
    // which is what lets Return lead back into the story.
    EXPECT_EQ(r.state.currentParagraph, 12);
    EXPECT_EQ(r.state.returnParagraph, 40);
    EXPECT_EQ(r.state.inStory, 0);
    r.onCommand(IDC_RETURN, 0);
    EXPECT_EQ(r.state.currentParagraph, 40);
    EXPECT_EQ(r.state.inStory, 1);
}

TEST_F(Inventory, AnIdentifierNoItemCarriesDoesNothing) {
    Reader& r = *reader;
    item(0).held = 1;
    compose();
    platform.clearLog();
    // Only the Lantern is held, so 5001 and 5002 belong to nobody. The low 16 bits of the other
    // two are 0xFFFF, which as an int16_t is -1, the mark of an item without a button, and must
    // not match one.
    for (uint32_t id : {5001u, 5002u, 0xFFFFu, 0x1FFFFu}) {
        openInventoryItem(r, id);
    }
    EXPECT_EQ(platform.callCount(), 0);
    EXPECT_EQ(r.state.currentParagraph, 6);
    openInventoryItem(r, (0x501u << 16) | 5000u); // only the low 16 bits count
    // The low half is 5000, the Lantern's button, so its paragraph opens; the high half 0x501 is
    // ignored.
    EXPECT_EQ(r.state.currentParagraph, 11);
}

} // namespace
} // namespace qm
