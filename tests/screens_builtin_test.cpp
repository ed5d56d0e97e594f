// The built-in screens: each composer's items in order, with their exact texts, and the
// sound settings screen's check box.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixture_book.h"
#include "shell/reader.h"

namespace qm {
namespace {

using Items = std::vector<std::string>;

// Composes one built-in screen at a time into a bare Reader on the headless platform and compares
// the display list, turned into strings by items(), with the exact sequence expected. SetUp fills
// in the window, fonts and text measures by hand, because these tests never go through start-up. A
// composer is called directly on the reader, and what it leaves in the display list, the controls
// and the state is then read back. Tests that compose several times in a loop first set the counts
// back to zero, so that each comparison sees a single screen.
struct Screens : ::testing::Test {
    // Declared before the reader, which is built on it: members are destroyed in reverse order, so
    // the platform outlasts the reader.
    HeadlessPlatform platform;
    std::unique_ptr<Reader> reader;
    void SetUp() override {
        platform.setBitmapCatalog(test::kBitmaps, sizeof test::kBitmaps / sizeof test::kBitmaps[0]);
        reader = std::make_unique<Reader>(test::kFixtureBook, platform);
        // A window for the controls; with no event sink nothing paints.
        platform.createMainWindow("t", Rect{0, 0, 554, 706}, "&Menu", nullptr, 0);
        Reader& r = *reader;
        // Taken back from the platform and not from the size asked for above, so that the layout
        // uses the client area the window really has.
        r.window.clientRect = platform.clientRect();
        r.window.lightFont = platform.createFont(-21, 300);
        r.window.boldFont = platform.createFont(-21, 700);
        // Fixed measures, not ones taken from a font, keep the expected sizes computable: at 7
        // pixels to a character the Sound box comes out 14 * 7 = 98 wide.
        r.layout.fontHeight = 16;
        r.layout.averageCharWidth = 7;
        r.layout.lineHeight = 16;
        r.layout.rightLimit = r.window.clientRect.right - 24;
    }
    // The display list, one entry per item: its kind and its text, picture or button.
    Items items() const {
        Items out;
        const Reader& r = *reader;
        for (int16_t i = 0; i < r.displayList.count; ++i) {
            const PageItem& item = r.displayList.items[i];
            // Kinds with a payload put it into the string, so a wrong text, picture or label fails
            // the comparison as surely as a wrong order does.
            switch (item.kind) {
            case kItemText:
                out.push_back(std::string("Text:") + item.text);
                break;
            case kItemAlignLeft:
                out.push_back("AlignLeft");
                break;
            case kItemAlignCentre:
                out.push_back("AlignCentre");
                break;
            case kItemBoldOn:
                out.push_back("BoldOn");
                break;
            case kItemBoldOff:
                out.push_back("BoldOff");
                break;
            case kItemParagraphBreak:
                out.push_back("ParagraphBreak");
                break;
            case kItemLineBreak:
                out.push_back("LineBreak");
                break;
            case kItemPicture:
                // The flag follows the resource identifier: value 1112 with staysOnLine 1 reads
                // "Picture:1112/1". The help icons expect 1, the centred pictures of the other
                // screens 0.
                out.push_back("Picture:" + std::to_string(item.value) + "/" +
                              std::to_string(item.staysOnLine));
                break;
            case kItemButton:
                // For a button, value is an index into the reader's button table and not a control
                // identifier, so the label has to be looked up there while the table still holds
                // this page.
                out.push_back("Button:" + std::string(r.controls.buttons[item.value].text));
                break;
            default:
                // A kind without a case of its own still yields an entry, so an unexpected item
                // breaks the comparison instead of vanishing from it.
                out.push_back("Other:" + std::to_string(item.kind));
                break;
            }
        }
        return out;
    }
};

// The closing AlignLeft is part of the screen: it ends the centring that the composer switched on.
TEST_F(Screens, Presents) {
    composePresentsScreen(*reader);
    const Items expected = {"AlignCentre", "ParagraphBreak", "Picture:1705/0", "ParagraphBreak",
                            "AlignCentre", "Text:Presents",  "LineBreak",      "AlignLeft"};
    EXPECT_EQ(items(), expected);
}

TEST_F(Screens, Title) {
    composeTitleScreen(*reader);
    const Items expected = {"AlignCentre",  "Picture:1706/0", "LineBreak", "BoldOn",
                            "Text:Fixture", "BoldOff",        "LineBreak", "AlignLeft"};
    EXPECT_EQ(items(), expected);
}

TEST_F(Screens, BookInformation) {
    composeBookInfoScreen(*reader);
    const Items expected = {
        "AlignCentre",
        "BoldOn",
        "Text:Fixture",
        "LineBreak",
        "Text:v" QM_VERSION,
        "BoldOff",
        "LineBreak",
        "AlignLeft",
        "Text: author: The author",
        "LineBreak",
        "Text: contact: contact@example.org",
        "LineBreak",
        "Text: support: support@example.org",
        "LineBreak",
        "Text:copyright: The holders",
        "LineBreak",
        "Text:A book for tests.",
        "LineBreak",
    };
    EXPECT_EQ(items(), expected);
}

TEST_F(Screens, Help) {
    composeHelpScreen(*reader);
    // Literals without a comma between them form one item, so a comma added or lost here changes
    // the number of expected items. The two blanks before "Goes to the previous Screen." and "Goes
    // to the next Screen." are expected as they stand.
    const Items expected = {
        "Text:The buttons below the Horizontal line at the bottom of the screen have the "
        "following actions. ",
        "LineBreak",
        "LineBreak",
        "Picture:1112/1",
        "Text:Displays this screen",
        "LineBreak",
        "Picture:1107/1",
        "Text:Goes to the RESTART screen. ",
        "LineBreak",
        "LineBreak",
        "Text:The RESTART screen enables the reader to go back to an earlier page in the book. ",
        "LineBreak",
        "LineBreak",
        "Picture:1108/1",
        "Text:Goes to the Information Screen.",
        "LineBreak",
        "LineBreak",
        "Picture:1110/1",
        "Text:  Goes to the previous Screen.",
        "LineBreak",
        "Picture:1111/1",
        "Text:  Goes to the next Screen.",
        "LineBreak",
        "Picture:1109/1",
        "Text:Goes to the current page in the book.",
        "LineBreak",
        "LineBreak",
        "Text:The above three buttons only appear if the function is available.",
        "LineBreak",
        "LineBreak",
        "Text:Further information can be found on the hints page selected from the menu.",
    };
    EXPECT_EQ(items(), expected);
}

TEST_F(Screens, AboutShowsTheVersionLineAsOneTextAndIsASideTrip) {
    struct Case {
        int32_t major, minor;
        const char* line;
    };
    // The minor number may be zero or have two digits: 6 and 12 must give "O 6.12", so it is
    // written as a whole number of its own and not as a decimal fraction.
    const Case cases[] = {
        {5, 1, "Text:A 2.8.15; B 84; C 3.48; O 5.1; P 1.09"},
        {10, 0, "Text:A 2.8.15; B 84; C 3.48; O 10.0; P 1.09"},
        {6, 12, "Text:A 2.8.15; B 84; C 3.48; O 6.12; P 1.09"},
    };
    for (const Case& c : cases) {
        // Without these resets the second case would find the items of the first still in front of
        // its own.
        reader->displayList.count = 0;
        reader->textPool.count = 0;
        // Starts at 1 so that the 0 checked after composing can only come from the composer, which
        // marks the page as lying outside the story.
        reader->state.inStory = 1;
        platform.osMajor = c.major;
        platform.osMinor = c.minor;
        composeAboutScreen(*reader);
        const Items expected = {
            "AlignCentre",
            "Picture:1705/0",
            "LineBreak",
            "BoldOn",
            "Text:https://example.org/fixture",
            "LineBreak",
            "Text:v" QM_VERSION,
            "BoldOff",
            "LineBreak",
            "AlignLeft",
            "LineBreak",
            "Text:For more information (FAQs) please visit our web site. If you have a query "
            "about \"Fixture\" email support@example.org giving the title and the following "
            "alphanumerical code",
            "LineBreak",
            "LineBreak",
            "LineBreak",
            c.line,
        };
        EXPECT_EQ(items(), expected);
        EXPECT_EQ(reader->state.inStory, 0);
    }
}

TEST_F(Screens, HintsShowTheProductWordWithItsThirdLetterInBold) {
    composeHintsPage(*reader);
    // A weight change is an item of its own, so the word is cut into three texts around its bold
    // letter, and the last piece runs on into the sentence ("rel  is that", "rels may contain").
    // Double blanks inside the texts count in the comparison.
    const Items expected = {
        "AlignLeft",
        "Text:The idea of an Ta",
        "BoldOn",
        "Text:v",
        "BoldOff",
        "Text:rel  is that you decide how the story ends by the choices you make along the "
        "way.  You can run the story as many times as you like to try out different scenarios.",
        "ParagraphBreak",
        "Text:You interact with the Ta",
        "BoldOn",
        "Text:v",
        "BoldOff",
        "Text:rel by using your stylus to select boxes on the screen containing a word (or "
        "words) or by pressing arrows in the icon bar at the bottom of the screen.  To "
        "understand what these arrows mean, tap the help icon '?' in the bottom left hand "
        "corner of your screen.",
        "ParagraphBreak",
        "Text:You may also collect items during the story which you can check any time by "
        "selecting inventory from the menu or the 'i' on the icon bar.  The inventory page "
        "lists all your items and tells you their status where they have one.  If you select "
        "an item from the list you will see further details about the item and you may be "
        "able to make changes.  This can be an important way of finding  clues to help you "
        "along, so remember to keep checking the inventory.",
        "ParagraphBreak",
        "Text:Some Ta",
        "BoldOn",
        "Text:v",
        "BoldOff",
        "Text:rels may contain a random element at some points.  This means that even when you "
        "make identical choices the story may not go exactly the same way each time - just to "
        "make it more exciting for you!",
        "ParagraphBreak",
        "Text:If you get totally stuck, you can always e-mail us at  support@example.org",
        "ParagraphBreak",
    };
    EXPECT_EQ(items(), expected);
}

TEST_F(Screens, SoundSettingsTickTheBoxFromTheSetting) {
    // The values 0, 1 and 5 show that the setting is read as zero or not zero: 5 ticks the box
    // just as 1 does.
    for (uint8_t setting : {uint8_t{0}, uint8_t{1}, uint8_t{5}}) {
        SCOPED_TRACE(int(setting));
        Reader& r = *reader;
        // Each pass has to start from an empty page. Otherwise the second would begin with the
        // three buttons and the line height of 20 left by the first, and its box would not get
        // index 0.
        r.displayList.count = 0;
        r.controls.buttonCount = 0;
        r.controls.provisionalY = 0;
        r.layout.lineHeight = 16;
        r.state.soundScreenShown = 0;
        // Set to -1 so that the index 0 expected below must have been stored during this pass.
        r.screens.soundCheckBox = -1;
        r.saved.bytes[kSavedSound] = setting;
        // The log is emptied before composing, so that the search below cannot find a control made
        // in an earlier pass.
        platform.clearLog();
        composeSoundSettingsScreen(r);

        // The Sound box, Ok, then the "Read to me" box as far below Ok.
        const Items expected = {
            "LineBreak", "LineBreak", "LineBreak", "AlignCentre", "Button:",   "LineBreak",
            "LineBreak", "LineBreak", "LineBreak", "LineBreak",   "LineBreak", "Button:Ok",
            "LineBreak", "LineBreak", "LineBreak", "LineBreak",   "LineBreak", "LineBreak",
            "Button:",   "LineBreak", "AlignLeft",
        };
        // Both check boxes appear as "Button:" with nothing after it: their entries in the button
        // table have no label, and the word "Sound" is found only in the text of the control
        // itself.
        EXPECT_EQ(items(), expected);

        // The first control created is wanted here. Asking for the last one would give the "Read
        // to me" box, which is made after the Sound box.
        const Call* made = nullptr;
        for (int32_t i = 0; i < platform.callCount(); ++i) {
            if (platform.call(i).kind == CallKind::CreateControl) {
                made = &platform.call(i);
                break;
            }
        }
        // The checks that follow read through this pointer, so the test has to stop here if no
        // control was made.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->value, static_cast<int32_t>(ControlKind::CheckBox));
        EXPECT_EQ(made->id, 518);
        EXPECT_STREQ(made->text, "Sound");
        EXPECT_EQ(made->rect.left, r.window.clientRect.left);
        EXPECT_EQ(made->rect.top, r.window.clientRect.top);
        // Fourteen average characters of 7 pixels make 98, the width the button table must hold as
        // well.
        EXPECT_EQ(made->rect.right - made->rect.left, 14 * 7);
        EXPECT_EQ(made->rect.bottom - made->rect.top, 20);
        // The line height has grown from the 16 set above to the 20 of the box.
        EXPECT_EQ(r.layout.lineHeight, 20);

        Handle box = made->handle;
        ASSERT_EQ(r.screens.soundCheckBox, 0);
        EXPECT_EQ(r.controls.buttonWindows[0], box);
        EXPECT_EQ(r.controls.buttons[0].width, 98);
        EXPECT_EQ(r.controls.buttons[0].height, 20);
        // The Sound box, Ok and the "Read to me" box.
        EXPECT_EQ(r.controls.buttonCount, 3);
        const HeadlessControl* shown = platform.control(box);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->visible);
        EXPECT_EQ(shown->checked, setting != 0);
        EXPECT_EQ(platform.lastCall(CallKind::CreateControl)->id, IDC_READ_TO_ME);
        EXPECT_EQ(r.state.soundScreenShown, 1);
    }
}

TEST_F(Screens, ASoundCheckBoxThatCannotBeMadeClosesTheProgram) {
    Reader& r = *reader;
    // The failure is limited to check boxes, so the window and other kinds of control are not what
    // goes wrong here.
    platform.failKindOnly = true;
    platform.failKind = ControlKind::CheckBox;
    composeSoundSettingsScreen(r);
    const Call* box = platform.lastCall(CallKind::MessageBox);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->text, "Could not create button");
    EXPECT_STREQ(box->caption, "No Memory");
    // The close is posted once.
    EXPECT_EQ(platform.countCalls(CallKind::PostClose), 1);
    // Composing stops at the point where the box was to be added: the line breaks and the centring
    // are already in the list, but neither Ok nor the closing AlignLeft follows.
    const Items expected = {"LineBreak", "LineBreak", "LineBreak", "AlignCentre"};
    EXPECT_EQ(items(), expected);
    EXPECT_EQ(r.controls.buttonCount, 0);
    // The flag stays down, so a screen that was never finished does not count as the sound screen.
    EXPECT_EQ(r.state.soundScreenShown, 0);
}

TEST_F(Screens, ASoundCheckBoxWithoutRoomOnThePageIsNotLeftBehind) {
    Reader& r = *reader;
    // Only the count is raised, with no controls behind it, which is enough to make the button
    // table look full.
    r.controls.buttonCount = kMaxButtons;
    // Compared with the number alive beforehand, so a box that was created but found no entry in
    // the table must have been destroyed again.
    int32_t before = platform.aliveControls();
    composeSoundSettingsScreen(r);
    EXPECT_EQ(platform.aliveControls(), before);
    EXPECT_EQ(r.state.soundScreenShown, 0);
    // The count must not pass the end of the table.
    EXPECT_EQ(r.controls.buttonCount, kMaxButtons);
}

} // namespace
} // namespace qm
