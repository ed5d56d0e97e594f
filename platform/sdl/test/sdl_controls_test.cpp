// The SDL backend's controls against the platform interface: buttons and check boxes
// clicked, owner-drawn and icon buttons, and the edit field's keys, text, paste and caret,
// checked by their pixels and the events they report.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/test/sdl_backend_fixture.h"

namespace qm {
namespace {

// ---- Controls -------------------------------------------------------------------------------

TEST_F(Backend, ClickSendsTheCommandAndTheCheckBoxTicksItselfFirst) {
    Handle button = platform->createControl(ControlKind::PushButton, 513, "INSTRUCTIONS",
                                            Rect{10, 10, 150, 40});
    Handle box =
        platform->createControl(ControlKind::CheckBox, 518, "Sound", Rect{10, 60, 110, 80});
    click(20, 20);
    EXPECT_TRUE(events.has("command 513 0"));
    EXPECT_FALSE(platform->getCheck(box));
    click(15, 70);
    EXPECT_TRUE(events.has("command 518 0"));
    EXPECT_TRUE(platform->getCheck(box));
    click(15, 70);
    EXPECT_FALSE(platform->getCheck(box));
    platform->setCheck(box, true);
    EXPECT_TRUE(platform->getCheck(box));
    // Disabled, hidden or destroyed controls take no clicks.
    events.log.clear();
    platform->enableControl(button, false);
    click(20, 20);
    platform->enableControl(button, true);
    platform->showControl(button, false);
    click(20, 20);
    platform->showControl(button, true);
    platform->destroyControl(button);
    click(20, 20);
    EXPECT_FALSE(events.has("command 513 0"));
    EXPECT_FALSE(platform->getCheck(0));
}

TEST_F(Backend, ReleaseOutsideTheButtonIsNoClick) {
    platform->createControl(ControlKind::PushButton, 519, "Ok", Rect{10, 10, 60, 40});
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 1;
    e.button.x = 20;
    e.button.y = 20 + platform->clientTop();
    push(e);
    e.type = SDL_MOUSEBUTTONUP;
    e.button.x = 200;
    push(e);
    platform->pump();
    EXPECT_FALSE(events.has("command 519 0"));
}

TEST_F(Backend, ControlThatTurnsThePageUnderADoubleClickIsNotClickedTwice) {
    // The first click's command replaces the button with another in the same place.
    Handle first = platform->createControl(ControlKind::BorderedOwnerDrawButton, 5000, "",
                                           Rect{10, 10, 100, 40});
    Handle second = 0;
    events.log.clear();
    click(20, 20);
    ASSERT_TRUE(events.has("command 5000 0"));
    platform->destroyControl(first);
    second = platform->createControl(ControlKind::BorderedOwnerDrawButton, 5000, "",
                                     Rect{10, 10, 100, 40});
    events.log.clear();
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.clicks = 2;
    e.button.x = 20;
    e.button.y = 20 + platform->clientTop();
    push(e);
    e.type = SDL_MOUSEBUTTONUP;
    push(e);
    platform->pump();
    EXPECT_FALSE(events.has("command 5000 0"));
    click(20, 20); // a fresh click does
    EXPECT_TRUE(events.has("command 5000 0"));
    (void)second;
}

TEST_F(Backend, DestroyedControlsLeaveTheirSlotsToNewOnes) {
    // Page after page of controls made and destroyed: the table stays as large as the
    // most controls alive at once, and the walks visit only the live ones.
    Handle kept = platform->createControl(ControlKind::IconButton, 511, "", Rect{0, 0, 40, 20});
    std::vector<Handle> old;
    for (int32_t page = 0; page < 1000; ++page) {
        for (Handle h : old) {
            platform->destroyControl(h);
        }
        old.clear();
        for (int32_t i = 0; i < 20; ++i) {
            old.push_back(platform->createControl(ControlKind::OwnerDrawButton, 5000 + i, "",
                                                  Rect{10, 30 + 10 * i, 100, 40 + 10 * i}));
        }
    }
    EXPECT_EQ(platform->controlSlots(), 21u);
    std::vector<Handle> live = platform->controls();
    ASSERT_EQ(live.size(), 21u);
    EXPECT_EQ(live.front(), kept); // oldest first
    EXPECT_EQ(std::vector<Handle>(live.begin() + 1, live.end()), old);

    // A handle kept after its control went names nothing, not the control in its slot.
    Handle gone = old[3];
    platform->destroyControl(gone);
    Handle taker =
        platform->createControl(ControlKind::PushButton, 519, "Ok", Rect{200, 200, 260, 230});
    EXPECT_NE(taker, gone);
    EXPECT_EQ(platform->controlSlots(), 21u);
    SdlControlInfo info;
    EXPECT_FALSE(platform->controlInfo(gone, &info));
    platform->destroyControl(gone); // does nothing
    ASSERT_TRUE(platform->controlInfo(taker, &info));
    EXPECT_EQ(info.id, 519);

    // The newest control lies on top, though it took an older control's slot.
    platform->destroyControl(old[0]);
    Handle over =
        platform->createControl(ControlKind::PushButton, 520, "Over", Rect{10, 30, 100, 60});
    EXPECT_EQ(platform->controlSlots(), 21u);
    events.log.clear();
    click(50, 45); // over old[1] too
    EXPECT_TRUE(events.has("command 520 0"));
    EXPECT_FALSE(events.has("command 5001 0"));
    EXPECT_EQ(platform->controls().back(), over);
}

TEST_F(Backend, OwnerDrawnButtonIsDrawnByTheCoreOnItsOwnSurface) {
    Handle font = platform->createFont(-21, 300);
    Handle button = platform->createControl(ControlKind::BorderedOwnerDrawButton, 5003, "",
                                            Rect{50, 50, 150, 80});
    Surface given = -1;
    events.drawItem = [&](int32_t, Surface surface, Rect area) {
        given = surface;
        platform->invertRect(surface, Rect{0, 0, area.right / 2, area.bottom});
        platform->drawText(kMainSurface, font, "x", 1, Rect{0, 0, 10, 10}, 0); // not painting
    };
    platform->pump();
    EXPECT_TRUE(events.has("draw 5003 98x28")); // inside its one-pixel border
    EXPECT_EQ(given, button);
    EXPECT_EQ(at(50, 50), 0x000000u);             // the border
    EXPECT_EQ(at(60, 60), 0xFFFFFFu - 0xC0C0C0u); // the face, inverted by the core
    EXPECT_EQ(at(130, 60), 0xC0C0C0u);            // the face as it was
    // Drawing on a button's surface outside its drawing does nothing.
    platform->invertRect(button, Rect{0, 0, 100, 30});
    EXPECT_EQ(at(130, 60), 0xC0C0C0u);
    // It is not asked again for a move that keeps its size.
    events.log.clear();
    platform->moveControl(button, Rect{60, 50, 160, 80}, false);
    platform->pump();
    EXPECT_FALSE(events.has("draw 5003 98x28"));
    EXPECT_EQ(at(70, 60), 0xFFFFFFu - 0xC0C0C0u);
    platform->deleteFont(font);
}

TEST_F(Backend, EditFieldOffersEveryKeyToTheCoreFirst) {
    Handle field = platform->createControl(ControlKind::EditField, 4002, "", Rect{10, 10, 150, 34});
    platform->setEditLimit(field, 5);
    platform->focusControl(field);
    EXPECT_EQ(platform->focusedControl(), field);
    events.editKey = [](int32_t, int32_t key) {
        return key == kKeyTab || key == kKeyReturn || key == kKeyUp || key == kKeyDown;
    };
    type("herons"); // six letters into a field of five
    EXPECT_EQ(text(field), "heron");
    key(SDLK_RETURN);
    EXPECT_TRUE(events.has("edit 4002 13"));
    key(SDLK_TAB);
    EXPECT_TRUE(events.has("edit 4002 9"));
    key(SDLK_UP);
    EXPECT_TRUE(events.has("edit 4002 38"));
    EXPECT_FALSE(events.has("key 38")); // the main window does not see it
    key(SDLK_HOME);
    EXPECT_TRUE(events.has("edit 4002 36"));
    key(SDLK_DELETE);
    EXPECT_EQ(text(field), "eron");
    key(SDLK_END);
    key(SDLK_BACKSPACE);
    EXPECT_EQ(text(field), "ero");
    key(SDLK_LEFT);
    type("X");
    EXPECT_EQ(text(field), "erXo");
    key(SDLK_RIGHT);
    type("!");
    EXPECT_EQ(text(field), "erXo!");
    // A key the core uses does not reach the field.
    events.editKey = [](int32_t, int32_t key) { return key == 0x08; };
    key(SDLK_BACKSPACE);
    EXPECT_EQ(text(field), "erXo!");
    // A core that destroys the field while it handles the key is safe.
    events.editKey = [&](int32_t, int32_t key) {
        if (key == kKeyReturn) {
            platform->destroyControl(field);
            return true;
        }
        return false;
    };
    key(SDLK_RETURN);
    EXPECT_EQ(platform->focusedControl(), 0);
    type("z");
    EXPECT_EQ(text(field), "");
}

TEST_F(Backend, AnEditFieldKeepsLatinOneLettersAsOneByteAndDropsTheRest) {
    Handle field = platform->createControl(ControlKind::EditField, 4000, "", Rect{10, 10, 200, 34});
    platform->focusControl(field);
    type("caf\xC3\xA9");          // what a Compose sequence or a dead key gives
    type("\xE2\x82\xAC\xC2\x9F"); // a euro sign and a control: not Latin-1 letters or signs
    type("\xFF!");                // not UTF-8: dropped
    EXPECT_EQ(text(field), "caf\xE9!");
    key(SDLK_LEFT);
    key(SDLK_BACKSPACE); // the accented letter is one character
    EXPECT_EQ(text(field), "caf!");
    // It is drawn as a letter: the field's ink reaches further than without it.
    SDL_Rect without = ink(Rect{12, 12, 198, 32});
    type("\xC3\xA9");
    SDL_Rect with = ink(Rect{12, 12, 198, 32});
    EXPECT_GT(with.w, without.w + 3);
}

TEST_F(Backend, PasteIntoAnEditFieldTakesOneLineUpToTheLimit) {
    Handle field = platform->createControl(ControlKind::EditField, 4000, "", Rect{10, 10, 150, 34});
    platform->setEditLimit(field, 8);
    platform->focusControl(field);
    ASSERT_EQ(SDL_SetClipboardText("i am\nwren, really"), 0);
    key(SDLK_v, KMOD_LCTRL);
    EXPECT_EQ(text(field), "i am wre");
    // The core saw the key first, with Ctrl's flag.
    EXPECT_TRUE(events.has("edit 4000 " + std::to_string(86 | kKeyControl)));
}

TEST_F(Backend, ClickInAnEditFieldFocusesItAndPlacesTheCaret) {
    Handle a = platform->createControl(ControlKind::EditField, 4000, "", Rect{10, 10, 200, 34});
    Handle b = platform->createControl(ControlKind::EditField, 4001, "", Rect{10, 50, 200, 74});
    platform->focusControl(b);
    type("abc");
    click(15, 20);
    EXPECT_EQ(platform->focusedControl(), a);
    type("xy");
    EXPECT_EQ(text(a), "xy");
    click(199, 60); // at the end of b's text
    type("d");
    EXPECT_EQ(text(b), "abcd");
    click(11, 60); // before its first letter
    type("_");
    EXPECT_EQ(text(b), "_abcd");
}

TEST_F(Backend, KeysGoToTheMainWindowWithoutAFocusedField) {
    key(SDLK_PAGEDOWN);
    key(SDLK_HOME);
    key(SDLK_LEFT);
    EXPECT_TRUE(events.has("key 34"));
    EXPECT_TRUE(events.has("key 36"));
    EXPECT_TRUE(events.has("key 37"));
}

TEST_F(Backend, IconButtonShowsItsPictureAndLooksDisabledWhenDisabled) {
    Handle button =
        platform->createControl(ControlKind::IconButton, 510, "Rtrn", Rect{0, 100, 66, 125});
    platform->pump();
    // The face of a push button: a black outline and the grey face.
    EXPECT_EQ(at(0, 100), 0x000000u);
    EXPECT_EQ(at(30, 112), 0xC0C0C0u);
    platform->enableControl(button, false);
    platform->pump();
    click(30, 112);
    EXPECT_FALSE(events.has("command 510 0"));
    platform->enableControl(button, true);
    click(30, 112);
    EXPECT_TRUE(events.has("command 510 0"));
}

} // namespace
} // namespace qm
