// Keyboard play and zoom: the order in which Tab moves the focus through the page's
// controls and the icon bar, the keys that choose what has the focus, and the zoom of the
// whole window with the settings file that keeps it.
#pragma once

#include <cstdint>

#include "page/page.h"
#include "shell/shell.h"

namespace qm {

struct Reader;

// ---- Focus ------------------------------------------------------------------------------

enum FocusKind : int16_t {
    kFocusNone = 0,
    kFocusField = 1,  // index: the edit field's index
    kFocusButton = 2, // index: the page button's index
    kFocusIcon = 3,   // index: the icon bar's position
};

struct FocusStop {
    int16_t kind;
    int16_t index;
};

// Every field and button of a page and the six icons, at most.
constexpr int32_t kMaxFocusStops = kMaxFields + kMaxButtons + kIconButtons;

struct FocusState {
    FocusStop current; // where the reader's keyboard focus is, as far as the core knows
    uint8_t moved;     // the keyboard moved it on this page: the layout leaves it there
    uint8_t ringShown; // the focus ring is on (from the first Tab of the run)
};

// The stops in Tab order: the page's fields and buttons that have a window, in reading
// order (the order of their items in the display list), then the icon bar's enabled
// buttons from left to right. Writes at most capacity stops; returns how many there are.
int32_t focusOrder(const Reader& r, FocusStop* stops, int32_t capacity);
// The stop after `from` (before it when backwards), round again at either end. From a
// stop not in the order, the first stop (the last when backwards). kFocusNone when there
// are no stops.
FocusStop nextFocusStop(const Reader& r, FocusStop from, bool backwards);
// Puts the focus on a stop: a page control that lies outside the page's view is scrolled
// into view first. Turns the focus ring on.
void focusStop(Reader& r, FocusStop stop);
// After the first layout of a new page: the focus goes to the answer field the layout
// focused, otherwise to the page's first hotword if it lies in view.
void focusNewPage(Reader& r);
// The window's keys for focus and zoom (with their modifier flags): Tab and Shift+Tab,
// Return and Space on a focused button, Ctrl with Plus, Minus or 0. True when used. The
// focus is taken first from where the platform says it is, when that is a stop.
bool keyboardKey(Reader& r, int32_t key);
// The same for a key pressed in answer field `fieldId`: Shift+Tab, and Tab in a field
// that holds nothing but blanks, move the focus on. True when used.
bool fieldFocusKey(Reader& r, int32_t fieldId, int32_t key);

// ---- Zoom -------------------------------------------------------------------------------

constexpr int32_t kZoomMinimum = 50;
constexpr int32_t kZoomMaximum = 300;
constexpr int32_t kZoomDefault = 100;
constexpr int32_t kZoomStep = 10;
constexpr int32_t kBaseDpi = 96;       // the resolution at which pictures show at their own size
constexpr int32_t kSettingsSize = 512; // the most of a settings file that is read

// The zoom that a settings file's text gives: its `zoom=` line under [reader], a whole
// number from 50 to 300; 100 for a missing, empty or unreadable file (length -1), for one
// without the line, and for any value that is not such a number.
int32_t parseSettingsZoom(const char* text, int32_t length);
// Writes the settings file's text for a zoom into out (kSettingsSize); returns its length.
int32_t formatSettings(int32_t zoom, char* out);
// True when the settings file's text turns "Read to me" on: `readtome=1` under [reader].
bool parseSettingsReadToMe(const char* text, int32_t length);
// The settings file's text for a zoom and the "Read to me" setting (a `readtome=1` line
// only while it is on, so that with it off the file is as it always was).
int32_t formatReaderSettings(int32_t zoom, bool readToMe, char* out);
// Writes the reader's settings (zoom, "Read to me") to its settings file.
void saveSettings(Reader& r);
// The next zoom step up or down from zoom, within the limits.
int32_t zoomStep(int32_t zoom, bool up);

// Reads the zoom and the "Read to me" setting from the settings file (start-up, before
// the window is made).
void loadZoom(Reader& r);
// The resolution the fonts are made for: the screen's, times the zoom.
int32_t effectiveDpi(Reader& r);
// The percentage by which pictures and the icon bar are scaled: 100 at 96 dpi and zoom
// 100.
int32_t pictureScale(const Reader& r);
// A picture's size at the picture scale.
Size scaledPictureSize(const Reader& r, Size size);
// Zooms the window: stores the zoom in the settings file, resizes the window and applies
// the scale.
void setZoom(Reader& r, int32_t zoom);
// The window moved to a screen of another resolution: the scale is applied anew.
void setScreenDpi(Reader& r, int32_t dpi);
// Makes the fonts anew for the resolution and zoom, scales the pictures, the icon bar and
// the default font's metrics, and lays the page out again from its top.
void applyScale(Reader& r);

} // namespace qm
