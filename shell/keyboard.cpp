// Keyboard play: the Tab order through the page's fields and buttons and the icon bar,
// a focused control scrolled into view, the focus a new page starts with, and the keys
// that choose what has the focus as a click would.

#include "shell/reader.h"

namespace qm {

namespace {

bool sameStop(FocusStop a, FocusStop b) {
    return a.kind == b.kind && a.index == b.index;
}

Handle stopWindow(const Reader& r, FocusStop stop) {
    switch (stop.kind) {
    case kFocusField:
        return stop.index >= 0 && stop.index < tableCount(r.controls.fieldCount, kMaxFields)
                   ? r.controls.fieldWindows[stop.index]
                   : 0;
    case kFocusButton:
        return stop.index >= 0 && stop.index < tableCount(r.controls.buttonCount, kMaxButtons)
                   ? r.controls.buttonWindows[stop.index]
                   : 0;
    case kFocusIcon:
        return stop.index >= 0 && stop.index < kIconButtons ? r.window.iconButtons[stop.index] : 0;
    default:
        return 0;
    }
}

// Where a page control was last put (client coordinates) and how high it is.
bool stopPlace(const Reader& r, FocusStop stop, int32_t* y, int32_t* height) {
    if (stopWindow(r, stop) == 0) {
        return false;
    }
    if (stop.kind == kFocusField) {
        *y = r.controls.fields[stop.index].y;
        *height = r.controls.fields[stop.index].height;
        return true;
    }
    if (stop.kind == kFocusButton) {
        *y = r.controls.buttons[stop.index].y;
        *height = r.controls.buttons[stop.index].height;
        return true;
    }
    return false;
}

// The layout's rule: a control is shown when its bottom lies above the page's bottom.
bool inView(const Reader& r, int32_t y, int32_t height) {
    return y >= r.window.pageRect.top && y + height < r.window.pageRect.bottom;
}

void scrollIntoView(Reader& r, FocusStop stop) {
    int32_t y = 0;
    int32_t height = 0;
    if (!stopPlace(r, stop, &y, &height) || inView(r, y, height)) {
        return;
    }
    int32_t position = r.platform.getScrollInfo().position;
    if (y < r.window.pageRect.top) {
        position -= r.window.pageRect.top - y + kScrollLine;
    } else {
        position += y + height - r.window.pageRect.bottom + kScrollLine;
    }
    scrollPageTo(r, position);
}

void showRing(Reader& r) {
    if (r.focus.ringShown == 0) {
        r.focus.ringShown = 1;
        r.platform.showFocusRing(true);
    }
}

bool fieldIsBlank(Reader& r, Handle field) {
    char text[kTypedAnswerSize] = {};
    r.platform.getControlText(field, text, kTypedAnswerSize);
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != ' ') {
            return false;
        }
    }
    return true;
}

// Where the platform says the focus is, when that is one of the stops (a click may have
// put it there); the record stays as it was otherwise.
void takePlatformFocus(Reader& r) {
    Handle focused = r.platform.focusedControl();
    if (focused == 0) {
        return;
    }
    FocusStop stops[kMaxFocusStops];
    int32_t n = focusOrder(r, stops, kMaxFocusStops);
    n = n < kMaxFocusStops ? n : kMaxFocusStops;
    for (int32_t i = 0; i < n; ++i) {
        if (stopWindow(r, stops[i]) == focused) {
            r.focus.current = stops[i];
            return;
        }
    }
}

bool zoomKey(Reader& r, int32_t key) {
    if ((key & kKeyControl) == 0) {
        return false;
    }
    switch (key & kKeyCodeMask) {
    case kKeyPlus:
    case kKeyAdd:
        setZoom(r, zoomStep(r.window.zoom, true));
        return true;
    case kKeyMinus:
    case kKeySubtract:
        setZoom(r, zoomStep(r.window.zoom, false));
        return true;
    case kKey0:
    case kKeyNumpad0:
        setZoom(r, kZoomDefault);
        return true;
    default:
        return false;
    }
}

} // namespace

int32_t focusOrder(const Reader& r, FocusStop* stops, int32_t capacity) {
    int32_t n = 0;
    auto add = [&](FocusStop stop) {
        if (n < capacity) {
            stops[n] = stop;
        }
        ++n;
    };
    int32_t items = tableCount(r.displayList.count, kDisplayListSize);
    for (int32_t i = 0; i < items; ++i) {
        const PageItem& item = r.displayList.items[i];
        FocusStop stop{kFocusNone, static_cast<int16_t>(item.value)};
        if (item.kind == kItemField) {
            stop.kind = kFocusField;
        } else if (item.kind == kItemButton) {
            stop.kind = kFocusButton;
        } else {
            continue;
        }
        if (stopWindow(r, stop) != 0) {
            add(stop);
        }
    }
    for (int16_t k = 0; k < kIconButtons; ++k) {
        if (r.window.iconButtons[k] != 0 && r.window.iconDisabled[k] == 0) {
            add(FocusStop{kFocusIcon, k});
        }
    }
    return n;
}

FocusStop nextFocusStop(const Reader& r, FocusStop from, bool backwards) {
    FocusStop stops[kMaxFocusStops];
    int32_t n = focusOrder(r, stops, kMaxFocusStops);
    if (n > kMaxFocusStops) {
        n = kMaxFocusStops;
    }
    if (n == 0) {
        return FocusStop{kFocusNone, 0};
    }
    for (int32_t i = 0; i < n; ++i) {
        if (sameStop(stops[i], from)) {
            return stops[backwards ? (i + n - 1) % n : (i + 1) % n];
        }
    }
    return stops[backwards ? n - 1 : 0];
}

void focusStop(Reader& r, FocusStop stop) {
    Handle window = stopWindow(r, stop);
    if (window == 0) {
        return;
    }
    r.focus.current = stop;
    r.focus.moved = 1;
    showRing(r);
    scrollIntoView(r, stop); // the paint it runs may rebuild nothing: the page stays
    r.platform.focusControl(window);
    if (stop.kind == kFocusField || stop.kind == kFocusButton) {
        readFocus(r, stop.kind == kFocusField, stop.index); // "Read to me" reads its label
    }
}

void focusNewPage(Reader& r) {
    FocusStop before = r.focus.current;
    r.focus.moved = 0;
    r.focus.current = FocusStop{kFocusNone, 0};
    // The stops of the page in their Tab order, looked at in one walk over the page: the
    // last answer field, and the first hotword.
    FocusStop lastField{kFocusNone, 0};
    FocusStop firstHotword{kFocusNone, 0};
    const int32_t items = tableCount(r.displayList.count, kDisplayListSize);
    for (int32_t i = 0; i < items; ++i) {
        const PageItem& item = r.displayList.items[i];
        FocusStop stop{kFocusNone, static_cast<int16_t>(item.value)};
        if (item.kind == kItemField) {
            stop.kind = kFocusField;
            if (stopWindow(r, stop) != 0) {
                lastField = stop;
            }
        } else if (item.kind == kItemButton && firstHotword.kind == kFocusNone) {
            stop.kind = kFocusButton;
            if (stopWindow(r, stop) != 0 &&
                r.controls.buttonIds[stop.index] >= kHotwordButtonIdBase) {
                firstHotword = stop;
            }
        }
    }
    // The layout has put the focus in the page's (last) answer field.
    if (lastField.kind != kFocusNone) {
        r.focus.current = lastField;
        return;
    }
    if (firstHotword.kind != kFocusNone) {
        int32_t y = 0;
        int32_t height = 0;
        if (stopPlace(r, firstHotword, &y, &height) && inView(r, y, height)) {
            r.focus.current = firstHotword;
            r.platform.focusControl(stopWindow(r, firstHotword));
            return;
        }
        // A first hotword out of view is left for Tab to bring in.
    }
    // No answer field and no hotword in view: the focus stays where it is, on an icon
    // that stays enabled (Next, pressed with the keyboard), and Tab goes on from there.
    takePlatformFocus(r);
    if (r.focus.current.kind == kFocusNone && before.kind == kFocusIcon && before.index >= 0 &&
        before.index < kIconButtons && r.window.iconButtons[before.index] != 0 &&
        r.window.iconDisabled[before.index] == 0) {
        r.focus.current = before;
    }
}

bool keyboardKey(Reader& r, int32_t key) {
    if (zoomKey(r, key) || readToMeKey(r, key)) {
        return true;
    }
    int32_t code = key & kKeyCodeMask;
    if (code == kKeyTab || code == kKeyReturn || code == kKeySpace) {
        takePlatformFocus(r);
    }
    if (code == kKeyTab && (key & kKeyControl) == 0) {
        focusStop(r, nextFocusStop(r, r.focus.current, (key & kKeyShift) != 0));
        return true;
    }
    if ((code == kKeyReturn || code == kKeySpace) && (key & kKeyControl) == 0 &&
        (r.focus.current.kind == kFocusButton || r.focus.current.kind == kFocusIcon)) {
        Handle window = stopWindow(r, r.focus.current);
        if (window == 0) {
            return false;
        }
        r.platform.clickControl(window); // may build a new page
        return true;
    }
    return false;
}

bool fieldFocusKey(Reader& r, int32_t fieldId, int32_t key) {
    if (zoomKey(r, key) || readToMeKey(r, key)) {
        return true;
    }
    if ((key & kKeyCodeMask) != kKeyTab || (key & kKeyControl) != 0) {
        return false;
    }
    int32_t index = fieldId - kEditFieldIdBase;
    FocusStop here{kFocusField, static_cast<int16_t>(index)};
    Handle field = stopWindow(r, here);
    if (field == 0) {
        return false;
    }
    r.focus.current = here;
    bool backwards = (key & kKeyShift) != 0;
    if (!backwards && !fieldIsBlank(r, field)) {
        return false; // Tab after an answer commits it, as Return does
    }
    focusStop(r, nextFocusStop(r, here, backwards));
    return true;
}

} // namespace qm
