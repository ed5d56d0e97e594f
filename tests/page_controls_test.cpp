// The page's controls once they exist: the owner-drawn buttons, the keys an answer field
// hands to the page, and destroying them with the page.

#include <vector>

#include "page_fixture.h"

namespace qm {
namespace {

using PageControlsTest = test::PageFixture;

TEST_F(PageControlsTest, ARebuildDestroysEveryControlAndDeletesEachBitmapOnce) {
    // The catalogue without bitmap 1725, so that one picture button has none.
    std::vector<BitmapResource> catalog;
    for (const BitmapResource& b : test::kBitmaps) {
        if (b.id != 1725) {
            catalog.push_back(b);
        }
    }
    platform.setBitmapCatalog(catalog.data(), static_cast<int32_t>(catalog.size()));
    Reader& r = *reader;
    addHotwordPictureButton(r, 4); // 1719
    addHotwordTextButton(r, "Go");
    addHotwordPictureButton(r, 3); // 1725: cannot be loaded
    addEditField(r, 3);
    addHotwordPictureButton(r, 5); // 1729
    Handle own = platform.createControl(ControlKind::CheckBox, IDC_SOUND, "Sound", Rect{});
    enterScreenControl(r, own, 98, 29);
    const Handle pictures[] = {r.controls.buttons[0].bitmap, r.controls.buttons[3].bitmap};
    ASSERT_NE(pictures[0], 0);
    ASSERT_NE(pictures[1], 0);
    EXPECT_EQ(r.controls.buttons[2].bitmap, 0);
    paintPage(r);

    platform.clearLog();
    r.state.currentParagraph = 5;
    rebuildPage(r);
    std::vector<Call> deleted = calls(CallKind::DeleteBitmap);
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[0].handle, pictures[0]);
    EXPECT_EQ(deleted[1].handle, pictures[1]);
    EXPECT_EQ(platform.countCalls(CallKind::DestroyControl), 6);
    EXPECT_EQ(platform.aliveControls(), 0);
    EXPECT_EQ(platform.aliveBitmaps(), 0);
    EXPECT_EQ(platform.doubleDeletes(), 0);

    // Nothing is left to destroy, however often the page is rebuilt or destroyed.
    platform.clearLog();
    destroyPageControls(r);
    rebuildPage(r);
    EXPECT_EQ(platform.countCalls(CallKind::DeleteBitmap), 0);
    EXPECT_EQ(platform.countCalls(CallKind::DestroyControl), 0);
    EXPECT_EQ(platform.doubleDeletes(), 0);
}

TEST_F(PageControlsTest, DestroyingTwiceBeforeTheCountsAreResetDeletesNothingTwice) {
    Reader& r = *reader;
    addHotwordPictureButton(r, 4);
    addEditField(r, 3);
    destroyPageControls(r);
    destroyPageControls(r); // the counts still stand: the handles were cleared
    EXPECT_EQ(platform.countCalls(CallKind::DeleteBitmap), 1);
    EXPECT_EQ(platform.countCalls(CallKind::DestroyControl), 2);
    EXPECT_EQ(platform.doubleDeletes(), 0);
}

TEST_F(PageControlsTest, OwnerDrawnButtonsDrawTheirOwnRecord) {
    Reader& r = *reader;
    addHotwordTextButton(r, "Go"); // 5000
    addTextButton(r, "Ok", IDC_SOUND_OK);
    addBoldOn(r);
    addHotwordTextButton(r, "Run"); // 5002, bold
    addBoldOff(r);
    addHotwordPictureButton(r, 4); // 5003
    const Surface surface = 77;
    const Rect area{0, 0, 40, 29};
    struct Case {
        int32_t id;
        CallKind drawn; // MessageBox: nothing drawn
        Handle font;
        const char* label;
    };
    const Case cases[] = {
        {5000, CallKind::DrawText, r.window.lightFont, "Go"},
        {5002, CallKind::DrawText, r.window.boldFont, "Run"},
        {5003, CallKind::DrawBitmap, 0, ""},
        {IDC_SOUND_OK, CallKind::MessageBox, 0, ""}, // the system draws its own buttons
        {IDC_SOUND, CallKind::MessageBox, 0, ""},
        {5004, CallKind::MessageBox, 0, ""}, // no such button on the page
        {4999, CallKind::MessageBox, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        platform.clearLog();
        drawHotwordButton(r, c.id, surface, area);
        if (c.drawn == CallKind::MessageBox) {
            EXPECT_EQ(platform.callCount(), 0);
            continue;
        }
        ASSERT_EQ(platform.callCount(), 1);
        const Call& call = platform.call(0);
        EXPECT_EQ(call.kind, c.drawn);
        EXPECT_EQ(call.surface, surface);
        if (c.drawn == CallKind::DrawText) {
            EXPECT_EQ(call.handle, c.font);
            EXPECT_STREQ(call.text, c.label);
            EXPECT_EQ(call.mask, kTextNoPrefix | kTextCentre);
            EXPECT_EQ(call.rect.right, area.right);
        } else {
            EXPECT_EQ(call.handle, r.controls.buttons[3].bitmap);
            EXPECT_EQ(call.rect.left, 0);
            EXPECT_EQ(call.rect.top, 0);
            EXPECT_EQ(call.rect.right, 22);
            EXPECT_EQ(call.rect.bottom, 22);
        }
    }
}

TEST_F(PageControlsTest, AnswerFieldsHandTheirCommitAndScrollKeysToThePage) {
    Reader& r = *reader;
    addEditField(r, 5);
    addEditField(r, 5);
    addEditField(r, 5);
    for (int i = 0; i < 25; ++i) {
        addLineBreak(r);
    }
    setPageHeight(r, 143); // a page of 100: there is room to scroll
    paintPage(r);
    const char* typed[] = {"oak", "ash", "yew"};
    for (int i = 0; i < 3; ++i) {
        platform.typeText(r.controls.fieldWindows[i], typed[i]);
    }
    struct Case {
        int32_t field;
        int32_t key;
        bool used;
        int32_t pageOrigin; // afterwards
        const char* answer; // the main window's typed answer afterwards
        int32_t choiceBusy;
    };
    const Case cases[] = {
        {2, 'A', false, 0, "", 0}, // the field has the letter
        {2, kKeyDown, true, -16, "", 0},
        {0, kKeyDown, true, -32, "", 0},
        {1, kKeyUp, true, -16, "", 0},
        {2, kKeyLeft, false, -16, "", 0},
        {2, kKeyPageDown, true, -116, "", 0}, // a page of 100
        {0, kKeyPageUp | kKeyShift, true, -16, "", 0},
        {2, kKeyHome, false, -16, "", 0}, // the field's own
        {2, kKeyEnd, false, -16, "", 0},
        {2, kKeyDown | kKeyControl, true, -32, "", 0},
        {2, kKeyReturn, true, -32, "yew", 1}, // the commit of field 2, 4002, with 0x501
        {1, kKeyTab, true, -32, "ash", 1},    // copied, though the page's choice is made
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field * 1000 + c.key);
        EXPECT_EQ(editFieldKey(r, kEditFieldIdBase + c.field, c.key), c.used);
        EXPECT_EQ(r.scroll.pageOrigin, c.pageOrigin);
        EXPECT_EQ(platform.scrollBar().get().position, -c.pageOrigin);
        EXPECT_STREQ(r.window.typedAnswer, c.answer);
        EXPECT_EQ(r.state.choiceBusy, c.choiceBusy);
    }
}

} // namespace
} // namespace qm
