// Creating the page's controls: answer fields and buttons. Each is created hidden at a
// provisional place below the last one; the first layout pass puts it where it belongs.

#include <climits>
#include <cstdio>
#include <cstring>

#include "book/bytes.h"
#include "platform/message.h"
#include "shell/reader.h"

namespace qm {

// Places stack downward from the top of the client area: provisionalY is an offset from
// client.top, and each function that adds a control raises it by the control's height plus 1. With
// provisionalY at 0, a control 20 high gets offsets 0 to 20 and the next one starts at 21. This
// only reads the offset, so the caller has to advance it.
Rect provisionalPlace(const Reader& r, int32_t width, int32_t height) {
    const Rect& client = r.window.clientRect;
    int32_t y = client.top + r.controls.provisionalY;
    return Rect{client.left, y, client.left + width, y + height};
}

namespace {

// Puts the control into the reading order. The item holds the slot in the button or field table,
// not the control's identifier, and kind says which of the two tables is meant. When the list is
// full the control gets no item, but the callers still count it, so destroyPageControls finds it.
void appendControlItem(Reader& r, int32_t kind, int16_t index) {
    DisplayList& list = r.displayList;
    if (list.count >= kDisplayListSize) {
        showMessage(r.platform, "Page items Overflow");
        return;
    }
    PageItem& item = list.items[list.count++];
    item.kind = kind;
    item.value = static_cast<uint16_t>(index);
    // keepFits compares this revision with the one its records were made for, so a change to the
    // list has to raise it or records of an older page would be kept.
    ++list.revision;
}

void hideAtOnce(Reader& r, Handle control) {
    r.platform.showControl(control, false);
}

} // namespace

// Allows two average character widths for each character plus 2, and never more than the client
// width. With 10 characters at an average of 7 the width is 142; a font height of 15 gives a
// height of 22, since the division drops the half.
Size editFieldSize(const Reader& r, int32_t maxChars) {
    int32_t width = 2 * maxChars * r.layout.averageCharWidth + 2;
    int32_t clientWidth = r.window.clientRect.right - r.window.clientRect.left;
    if (width > clientWidth) {
        width = clientWidth;
    }
    return Size{width, r.layout.fontHeight * 3 / 2};
}

// Returns the new field's control identifier, kEditFieldIdBase plus its slot, or -1 when the table
// is full. The slot is filled first and fieldCount raised last.
int16_t addEditField(Reader& r, int16_t maxChars) {
    PageControls& c = r.controls;
    if (c.fieldCount >= kMaxFields) {
        showMessage(r.platform, "Edit fields array overflow");
        return -1;
    }
    int16_t index = c.fieldCount;
    Size size = editFieldSize(r, maxChars);
    int32_t width = size.width;
    int32_t height = size.height;
    Rect place = provisionalPlace(r, width, height);

    EditField& field = c.fields[index];
    field.width = static_cast<int16_t>(width);
    field.height = static_cast<int16_t>(height);
    field.x = place.left;
    field.y = static_cast<int16_t>(place.top);
    // Kept so that remeasurePageControls can work out the size again from the character count.
    field.maxChars = maxChars;

    auto id = static_cast<int16_t>(kEditFieldIdBase + index);
    Handle window = r.platform.createControl(ControlKind::EditField, id, "", place);
    c.fieldWindows[index] = window;
    if (window != 0) {
        hideAtOnce(r, window);
    } else {
        r.platform.messageBox("Null Edit Box", "Bad Edit Box");
    }
    r.platform.setEditLimit(window, maxChars);
    c.provisionalY += height + 1;

    appendControlItem(r, kItemField, index);
    c.fieldCount = static_cast<int16_t>(index + 1);
    return id;
}

// The text's measured width counts unless it falls below 3 per character; 12 is then added to the
// width and 4 to the height. Ten characters measuring 24 give 30 + 12 = 42, while a measure of 80
// gives 92.
Size textButtonSize(Reader& r, const char* text, int32_t length, bool bold) {
    Size measured =
        r.platform.measureText(bold ? r.window.boldFont : r.window.lightFont, text, length);
    int32_t width = (measured.width > 3 * length ? measured.width : 3 * length) + 12;
    return Size{width, measured.height + 4};
}

// Works out the sizes again from what each slot remembers: the bitmap, the label or the character
// limit. It changes only the tables; the windows themselves are not touched here, and the
// impossible x leaves the moving to the next layout pass.
void remeasurePageControls(Reader& r) {
    PageControls& c = r.controls;
    int32_t count = c.buttonCount < kMaxButtons ? c.buttonCount : kMaxButtons;
    for (int32_t i = 0; i < count; ++i) {
        HotwordButton& button = c.buttons[i];
        Size size{button.width, button.height};
        if (button.bitmap != 0) {
            // Starts from the bitmap's own size rather than the button's present one, so repeated
            // calls do not scale an already scaled size. If the size cannot be read, the button
            // keeps both its size and its place.
            if (!r.platform.bitmapSize(button.bitmap, &size)) {
                continue;
            }
            size = scaledPictureSize(r, size);
        } else if (button.textLength > 0) {
            // The same choice of font as in addTextButton, so a button measured again under
            // unchanged fonts comes out the same size.
            bool bold = button.bold == 1 || c.buttonIds[i] < kHotwordButtonIdBase;
            size = textButtonSize(r, button.text, button.textLength, bold);
        } else {
            continue; // a screen's own control keeps the size the screen gave it
        }
        button.width = static_cast<int16_t>(size.width);
        button.height = static_cast<int16_t>(size.height);
        button.x = INT32_MIN; // no place at all: the next pass moves it, at its new size
    }
    int32_t fields = c.fieldCount < kMaxFields ? c.fieldCount : kMaxFields;
    for (int32_t i = 0; i < fields; ++i) {
        EditField& field = c.fields[i];
        Size size = editFieldSize(r, field.maxChars);
        field.width = static_cast<int16_t>(size.width);
        field.height = static_cast<int16_t>(size.height);
        field.x = INT32_MIN;
    }
}

// The identifier decides who draws the button. Below kHotwordButtonIdBase it is a push button that
// the system draws with its caption; from the base up it is owner-drawn, and drawHotwordButton
// finds the slot as identifier minus base. An identifier in that upper range must therefore be the
// base plus the current buttonCount, as addHotwordTextButton makes it.
void addTextButton(Reader& r, const char* label, int16_t controlId) {
    PageControls& c = r.controls;
    if (c.buttonCount >= kMaxButtons) {
        showMessage(r.platform, "Buttons array overflow");
        return;
    }
    int16_t index = c.buttonCount;
    HotwordButton& button = c.buttons[index];

    auto length = static_cast<int32_t>(std::strlen(label));
    // A longer label is cut so that the closing NUL still fits in the slot.
    if (length > kButtonTextSize - 1) {
        length = kButtonTextSize - 1;
    }
    bytes::copyShort(button.text, label, length);
    button.text[length] = '\0';

    bool measureBold = r.buildBold == 1 || controlId < kHotwordButtonIdBase;
    Size size = textButtonSize(r, button.text, length, measureBold);
    int32_t width = size.width;
    int32_t height = size.height;
    Rect place = provisionalPlace(r, width, height);

    button.width = static_cast<int16_t>(width);
    button.height = static_cast<int16_t>(height);
    button.x = place.left;
    button.y = static_cast<int16_t>(place.top);
    button.textLength = static_cast<int16_t>(length);
    // Drawing happens after the page is built, when buildBold may have changed, so the button
    // keeps the value it was made under.
    button.bold = static_cast<uint8_t>(r.buildBold);
    // Zero marks a text button: drawHotwordButton would draw any other value as a picture, and
    // destroyPageControls would delete it.
    button.bitmap = 0;
    button.picture = -1;

    Handle window;
    if (controlId < kHotwordButtonIdBase) {
        window = r.platform.createControl(ControlKind::PushButton, controlId, button.text, place);
    } else {
        window =
            r.platform.createControl(ControlKind::BorderedOwnerDrawButton, controlId, "", place);
    }
    c.buttonWindows[index] = window;
    c.buttonIds[index] = controlId;
    // A failed creation reports the error code and asks the window to close, yet the slot is still
    // completed below; destroyPageControls passes over a null window.
    if (window != 0) {
        hideAtOnce(r, window);
    } else {
        char caption[32];
        std::snprintf(caption, sizeof caption, " Error %x", r.platform.lastError());
        r.platform.messageBox("Could not create button", caption);
        r.platform.postClose();
    }
    c.provisionalY += height + 1;

    appendControlItem(r, kItemButton, index);
    c.buttonCount = static_cast<int16_t>(index + 1);
}

// Both refusals come before anything is loaded or stored and leave buttonCount as it was, which is
// how addHotwordPictureButton notices them.
void addBitmapButton(Reader& r, int16_t pictureIndex, int16_t controlId) {
    PageControls& c = r.controls;
    if (c.buttonCount >= kMaxButtons) {
        showMessage(r.platform, "Buttons array overflow");
        return;
    }
    if (pictureIndex < 0 || pictureIndex >= r.book.pictureCount) {
        showMessageNumber(r.platform, "Picture %d does not exist", pictureIndex);
        return;
    }
    int16_t index = c.buttonCount;
    HotwordButton& button = c.buttons[index];
    // The slot owns this bitmap until destroyPageControls deletes it; drawHotwordButton draws from
    // it at the width and height stored below.
    button.bitmap = r.platform.loadBitmap(r.book.pictures[pictureIndex].bitmapId);
    button.picture = pictureIndex;

    Size size{0, 0};
    if (r.platform.bitmapSize(button.bitmap, &size)) {
        size = scaledPictureSize(r, size);
    } else {
        // An unreadable picture still takes a line of its own, at the font's height.
        size.width = r.layout.rightLimit - r.window.clientRect.left;
        size.height = r.layout.fontHeight;
    }
    Rect place = provisionalPlace(r, size.width, size.height);
    button.width = static_cast<int16_t>(size.width);
    button.height = static_cast<int16_t>(size.height);
    button.x = place.left;
    button.y = static_cast<int16_t>(place.top);
    button.textLength = 0;
    button.text[0] = '\0';
    button.bold = static_cast<uint8_t>(r.buildBold);

    c.buttonWindows[index] =
        r.platform.createControl(ControlKind::OwnerDrawButton, controlId, "", place);
    c.buttonIds[index] = controlId;
    c.provisionalY += size.height + 1;

    appendControlItem(r, kItemButton, index);
    c.buttonCount = static_cast<int16_t>(index + 1);
}

// The full table is the one case in which addTextButton adds nothing, so checking it here first
// means that a returned identifier belongs to a button really entered.
int16_t addHotwordTextButton(Reader& r, const char* label) {
    if (r.controls.buttonCount >= kMaxButtons) {
        showMessage(r.platform, "Buttons array overflow");
        return -1;
    }
    auto id = static_cast<int16_t>(kHotwordButtonIdBase + r.controls.buttonCount);
    addTextButton(r, label, id);
    return id;
}

int16_t addHotwordPictureButton(Reader& r, int16_t pictureIndex) {
    if (r.controls.buttonCount >= kMaxButtons) {
        showMessage(r.platform, "Buttons array overflow");
        return -1;
    }
    int16_t before = r.controls.buttonCount;
    auto id = static_cast<int16_t>(kHotwordButtonIdBase + before);
    addBitmapButton(r, pictureIndex, id);
    // A picture index out of range is refused inside addBitmapButton, which returns nothing, so
    // the count tells whether the button was added.
    return r.controls.buttonCount > before ? id : -1;
}

// Enters a control that the caller has already created. From then on destroyPageControls destroys
// it with the page's others; on -1 it was not entered and stays with the caller. The result is the
// slot, not a control identifier as with the hotword buttons.
int16_t enterScreenControl(Reader& r, Handle control, int16_t width, int16_t height,
                           int16_t controlId) {
    PageControls& c = r.controls;
    if (c.buttonCount >= kMaxButtons) {
        showMessage(r.platform, "Buttons array overflow");
        return -1;
    }
    int16_t index = c.buttonCount;
    HotwordButton& button = c.buttons[index];
    Rect place = provisionalPlace(r, width, height);
    button.width = width;
    button.height = height;
    button.x = place.left;
    button.y = static_cast<int16_t>(place.top);
    // No text and no bitmap together make remeasurePageControls leave the given width and height
    // alone.
    button.textLength = 0;
    button.text[0] = '\0';
    button.bold = 0;
    button.bitmap = 0;
    button.picture = -1;
    c.buttonWindows[index] = control;
    c.buttonIds[index] = controlId;
    c.provisionalY += height + 1;
    appendControlItem(r, kItemButton, index);
    c.buttonCount = static_cast<int16_t>(index + 1);
    return index;
}

} // namespace qm
