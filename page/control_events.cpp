// What the page's controls do once they exist: drawing the owner-drawn buttons, the keys
// that an answer field hands to the page, and destroying them all when the page goes.

#include "shell/reader.h"

namespace qm {

void drawHotwordButton(Reader& r, int32_t id, Surface surface, Rect area) {
    if (id < kHotwordButtonIdBase) {
        return; // drawn by the system
    }
    int32_t index = id - kHotwordButtonIdBase;
    if (index >= tableCount(r.controls.buttonCount, kMaxButtons)) {
        return;
    }
    const HotwordButton& button = r.controls.buttons[index];
    if (button.bitmap != 0) {
        r.platform.drawBitmap(surface, button.bitmap, 0, 0, button.width, button.height);
        return;
    }
    // The same face whatever the state (pressed, focused, selected): the label centred
    // across the top of the button, on one line.
    Handle font = button.bold == 1 ? r.window.boldFont : r.window.lightFont;
    r.platform.drawText(surface, font, button.text, button.textLength, area,
                        kTextNoPrefix | kTextCentre);
}

bool editFieldKey(Reader& r, int32_t fieldId, int32_t key) {
    switch (key & kKeyCodeMask) {
    case kKeyTab:
    case kKeyReturn:
        r.onCommand(static_cast<uint32_t>(fieldId), kAnswerEntered);
        return true;
    case kKeyUp:
        scrollPage(r, kScrollLineUp);
        return true;
    case kKeyDown:
        scrollPage(r, kScrollLineDown);
        return true;
    case kKeyPageUp:
        scrollPage(r, kScrollPageUp);
        return true;
    case kKeyPageDown:
        scrollPage(r, kScrollPageDown);
        return true;
    default:
        return false;
    }
}

void destroyPageControls(Reader& r) {
    PageControls& c = r.controls;
    int32_t buttons = tableCount(c.buttonCount, kMaxButtons);
    for (int32_t i = 0; i < buttons; ++i) {
        if (c.buttonWindows[i] != 0) {
            r.platform.destroyControl(c.buttonWindows[i]);
            c.buttonWindows[i] = 0;
        }
        if (c.buttons[i].bitmap != 0) {
            r.platform.deleteBitmap(c.buttons[i].bitmap);
            c.buttons[i].bitmap = 0;
        }
    }
    int32_t fields = tableCount(c.fieldCount, kMaxFields);
    for (int32_t i = 0; i < fields; ++i) {
        if (c.fieldWindows[i] != 0) {
            r.platform.destroyControl(c.fieldWindows[i]);
            c.fieldWindows[i] = 0;
        }
    }
}

} // namespace qm
