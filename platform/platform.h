// The services the reader's core needs from the machine it runs on.
//
// The core includes this header and nothing platform-specific. A backend implements
// `Platform` and owns the event loop; it reports what happens to the window through
// the `WindowEvents` the core gives it. Handles are positive integers chosen by
// the backend; 0 always means "none" (a failed creation returns 0, and every call
// accepts 0 and then does nothing).
//
// Drawing calls name a surface: `kMainSurface` while the main window is being painted
// (between beginPaint and endPaint), or the handle of an owner-drawn button while the
// backend has asked the core to draw it (WindowEvents::onDrawItem).
#pragma once

#include <cstdint>

namespace qm {

using Handle = int32_t;
using Surface = int32_t;
constexpr Surface kMainSurface = 0;

struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct Size {
    int32_t width;
    int32_t height;
};

// A picture's width or height drawn at `percent` of its own size (the page's pictures at
// the zoom and the screen's dpi, the icon buttons at setImageScale's scale): rounded to the
// nearest pixel, and at least 1 where the picture has any.
constexpr int32_t scaledPictureLength(int32_t length, int32_t percent) {
    int32_t scaled = (length * percent + 50) / 100;
    return length > 0 && scaled < 1 ? 1 : scaled;
}

struct TextMetrics {
    int32_t height;
    int32_t averageCharWidth;
};

// Text drawing flags. Left, centre and right equal the layout's alignment values 0, 1, 2.
constexpr uint32_t kTextLeft = 0x0;
constexpr uint32_t kTextCentre = 0x1;
constexpr uint32_t kTextRight = 0x2;
constexpr uint32_t kTextVCentre = 0x4;
constexpr uint32_t kTextSingleLine = 0x20;
constexpr uint32_t kTextNoPrefix = 0x800;

// Virtual key codes, as the keyboard reports them.
constexpr int32_t kKeyTab = 0x09;
constexpr int32_t kKeyReturn = 0x0D;
constexpr int32_t kKeyPageUp = 0x21;
constexpr int32_t kKeyPageDown = 0x22;
constexpr int32_t kKeyEnd = 0x23;
constexpr int32_t kKeyHome = 0x24;
constexpr int32_t kKeyLeft = 0x25;
constexpr int32_t kKeyUp = 0x26;
constexpr int32_t kKeyRight = 0x27;
constexpr int32_t kKeyDown = 0x28;
constexpr int32_t kKeySpace = 0x20;
constexpr int32_t kKey0 = 0x30;
constexpr int32_t kKeyNumpad0 = 0x60;
constexpr int32_t kKeyAdd = 0x6B;      // + on the number pad
constexpr int32_t kKeySubtract = 0x6D; // - on the number pad
constexpr int32_t kKeyPlus = 0xBB;     // the = and + key
constexpr int32_t kKeyMinus = 0xBD;    // the - and _ key
// Modifier flags that the backend adds to a key's code in onKeyDown and onEditKey;
// kKeyCodeMask takes them off again.
constexpr int32_t kKeyShift = 0x10000;
constexpr int32_t kKeyControl = 0x20000;
constexpr int32_t kKeyCodeMask = 0xFFFF;

// Vertical scroll requests.
constexpr int32_t kScrollLineUp = 0;
constexpr int32_t kScrollLineDown = 1;
constexpr int32_t kScrollPageUp = 2;
constexpr int32_t kScrollPageDown = 3;
constexpr int32_t kScrollThumbPosition = 4;
constexpr int32_t kScrollThumbTrack = 5;
constexpr int32_t kScrollTop = 6;
constexpr int32_t kScrollBottom = 7;
constexpr int32_t kScrollEnd = 8;

// One notch of the mouse wheel scrolls the page by this many lines (kScrollLineUp or
// kScrollLineDown requests), then kScrollEnd.
constexpr int32_t kWheelLinesPerNotch = 3;

// Which fields of a ScrollInfo a call sets or reads.
constexpr uint32_t kScrollRange = 0x1;
constexpr uint32_t kScrollPage = 0x2;
constexpr uint32_t kScrollPos = 0x4;
constexpr uint32_t kScrollDisableNoScroll = 0x8;
constexpr uint32_t kScrollTrackPos = 0x10;
constexpr uint32_t kScrollAll = kScrollRange | kScrollPage | kScrollPos | kScrollTrackPos;

struct ScrollInfo {
    int32_t minimum;
    int32_t maximum;
    int32_t page;
    int32_t position;
    int32_t trackPosition;
};

enum class ControlKind : int32_t {
    EditField,       // single-line text entry with a border, scrolls horizontally
    OwnerDrawButton, // drawn by the core (onDrawItem), no border
    BorderedOwnerDrawButton,
    PushButton, // drawn by the system with its window text, the default push button look
    CheckBox,   // auto check box with its window text
    IconButton, // icon-bar push button that shows a bitmap (setButtonImage)
};

// The most text one speak() call carries, NUL included.
constexpr int32_t kSpeechTextSize = 8192;

// The most bitmaps one expectBitmaps() hint names.
constexpr int32_t kMaxExpectedBitmaps = 16;

struct MenuItem {
    int32_t id;
    const char* text; // '&' marks the mnemonic letter
};

// What the backend reports to the core. Calls arrive on the one thread that runs the
// event loop, and a call that the core makes into the platform may report events
// before it returns (update() paints at once; createMainWindow reports onCreate and
// onSize; destroying the window reports onDestroy).
class WindowEvents {
  public:
    virtual void onCreate() = 0;
    virtual void onSize(int32_t clientWidth, int32_t clientHeight) = 0;
    virtual void onPaint() = 0;
    // A command from the menu, a button, or an edit field; notification 0 for clicks.
    virtual void onCommand(uint32_t id, uint32_t notification) = 0;
    // A key pressed while the main window or one of its buttons has the focus, with the
    // modifier flags held (kKeyShift, kKeyControl); true when used.
    virtual bool onKeyDown(int32_t key) = 0;
    // A key pressed in an edit field, before the field sees it, with its modifier flags;
    // true when the core used it and the field must not see it.
    virtual bool onEditKey(int32_t fieldId, int32_t key) = 0;
    virtual void onTimer(int32_t id) = 0;
    virtual void onVScroll(int32_t request) = 0;
    // An owner-drawn button (identifier 5000 or more) needs drawing on `surface`,
    // whose rectangle is `area` in the button's own coordinates.
    virtual void onDrawItem(int32_t id, Surface surface, Rect area) = 0;
    // The user proposes a new window rectangle; the core may change it.
    virtual void onSizing(Rect* proposed) = 0;
    // The window is now on a screen of another resolution (a per-monitor dpi change): the
    // fonts, pictures and icon bar follow it. The backend then gives the window the size
    // the system proposes for it.
    virtual void onDpiChanged(int32_t dpi) = 0;
    virtual void onDestroy() = 0;
    // The backend's loop has no input waiting (the desktop program asks between events,
    // after the frame is shown): the core may give it work for idle time now.
    virtual void onIdle() {}

  protected:
    ~WindowEvents() = default;
};

// The longest reason stateFileError() gives, with its NUL.
constexpr int32_t kStateFileErrorSize = 128;

class Platform {
  public:
    virtual void setEventSink(WindowEvents* events) = 0;

    // Modal message boxes with no owner window. A null caption means the system's
    // default caption. confirm() has Yes and No buttons and returns true for Yes.
    virtual void messageBox(const char* text, const char* caption) = 0;
    virtual bool confirm(const char* text, const char* caption) = 0;

    // Screen and main window.
    virtual int32_t screenHeight() = 0;
    virtual int32_t screenDpi() = 0;
    // Creates the main window (caption, outer frame in screen pixels, one popup menu)
    // and reports onCreate and then onSize while it is being created. Not yet shown.
    virtual bool createMainWindow(const char* title, Rect frame, const char* menuTitle,
                                  const MenuItem* menu, int32_t menuCount) = 0;
    virtual void showMainWindow() = 0;
    // Gives the main window a new outer size, kept within the screen's work area (a
    // window that would leave it is moved back, one larger than it is made smaller);
    // reports onSize when the client size changes.
    virtual void resizeMainWindow(Size frame) = 0;
    virtual Rect clientRect() = 0;
    virtual void invalidate() = 0;                // the whole client area, erased to white
    virtual void update() = 0;                    // paints at once (onPaint) if anything is invalid
    virtual void postScroll(int32_t request) = 0; // onVScroll after the current event
    virtual void postClose() = 0;                 // closes the window after the current event
    virtual void postQuit(int32_t exitCode) = 0;  // ends the event loop

    // Painting: beginPaint/endPaint bracket one paint of the main window.
    virtual void beginPaint() = 0;
    virtual void endPaint() = 0;

    // Fonts. createFont takes a character height in the usual negative "em height"
    // convention (-21 is 21 pixels) and a weight (300 light, 700 bold).
    virtual Handle createFont(int32_t height, int32_t weight) = 0;
    virtual void deleteFont(Handle font) = 0;
    virtual TextMetrics defaultFontMetrics() = 0; // the window's own default font
    virtual Size measureText(Handle font, const char* text, int32_t length) = 0;
    virtual void drawText(Surface surface, Handle font, const char* text, int32_t length, Rect area,
                          uint32_t flags) = 0;
    virtual void invertRect(Surface surface, Rect area) = 0;

    // Bitmaps, loaded by resource identifier from the program's own resources. drawBitmap
    // stretches the bitmap, smoothly filtered, when width or height differ from its own.
    virtual Handle loadBitmap(uint16_t resourceId) = 0;
    virtual bool bitmapSize(Handle bitmap, Size* size) = 0;
    virtual void drawBitmap(Surface surface, Handle bitmap, int32_t x, int32_t y, int32_t width,
                            int32_t height) = 0;
    virtual void deleteBitmap(Handle bitmap) = 0;
    // A hint: the bitmaps that the pages the reader may turn to next show, the likeliest
    // first (at most kMaxExpectedBitmaps; more are ignored). The core gives it once a new
    // page has been painted, and each hint replaces the one before. A backend whose bitmaps
    // take time to make ready may prepare these while it has nothing else to do, never
    // ahead of the reader's input and never at the cost of the bitmaps on show; one whose
    // bitmaps are ready at once does nothing. Nothing is loaded for the core: loadBitmap
    // is still how it gets a bitmap.
    virtual void expectBitmaps(const uint16_t* resourceIds, int32_t count) = 0;

    // Child controls of the main window. A control is created visible at `area`.
    virtual Handle createControl(ControlKind kind, int32_t id, const char* text, Rect area) = 0;
    virtual void destroyControl(Handle control) = 0;
    virtual void showControl(Handle control, bool visible) = 0;
    virtual void moveControl(Handle control, Rect area, bool repaint) = 0;
    virtual void focusControl(Handle control) = 0;
    // The control that has the keyboard focus now, however it got it (a click gives it on
    // some systems); 0 for the main window itself or when the backend cannot tell.
    virtual Handle focusedControl() const = 0;
    virtual void enableControl(Handle control, bool enabled) = 0;
    virtual void setEditLimit(Handle control, int32_t maxChars) = 0;
    // Copies at most size-1 characters and a NUL; returns the number copied.
    virtual int32_t getControlText(Handle control, char* buffer, int32_t size) = 0;
    virtual void setCheck(Handle control, bool checked) = 0;
    virtual bool getCheck(Handle control) = 0;
    virtual void setButtonImage(Handle control, Handle bitmap) = 0;
    // Icon buttons show their pictures at this scale, in percent, smoothly filtered
    // (100 at first: the picture's own size).
    virtual void setImageScale(int32_t percent) = 0;
    // Presses a button as a click does (a check box ticks itself) and reports onCommand.
    virtual void clickControl(Handle control) = 0;
    // The keyboard focus cue. Off at first: the focused control looks as it always did.
    // Once on, the focused control (a button or an edit field) is outlined by a ring at
    // least 2 pixels wide in the page's own colours.
    virtual void showFocusRing(bool shown) = 0;
    virtual uint32_t lastError() = 0; // the code of the last failed creation

    // The main window's vertical scroll bar. It clamps its position to
    // [minimum, maximum - max(page - 1, 0)] as a scroll bar does, and, with
    // kScrollDisableNoScroll, stays visible but disabled when there is nothing to scroll.
    virtual void setScrollInfo(const ScrollInfo& info, uint32_t mask, bool redraw) = 0;
    virtual ScrollInfo getScrollInfo() = 0;
    // Moves the pixels inside `area` by dy (and the child controls inside it with them),
    // clipped to `area`, and invalidates the strip that was uncovered.
    virtual void scrollWindow(int32_t dy, Rect area) = 0;

    // The one-shot opening timer is driven through these; onTimer reports it.
    virtual void setTimer(int32_t id, int32_t milliseconds) = 0;
    virtual void killTimer(int32_t id) = 0;
    // Milliseconds since the system started (wrapping at 2^32); the random generator takes
    // its first seed from it.
    virtual uint32_t tickCount() = 0;

    // Sound: play a WAVE resource by name, asynchronously, one at a time; stop it.
    // While speech is being spoken the sound plays about 12 dB quieter.
    virtual void playSound(const char* resourceName) = 0;
    virtual void stopSound() = 0;

    // Speech: speaks a text aloud, asynchronously, in the system's voice. With interrupt
    // what is being said stops and whatever waits is dropped first; without it the text
    // waits its turn. The text (UTF-8, at most kSpeechTextSize - 1 bytes; more is cut) is
    // copied before the call returns. stopSpeaking silences speech at once. Where the
    // machine has no speech service, or it fails, the backend says so once and speaks
    // nothing; speechAvailable() is then false.
    virtual void speak(const char* text, bool interrupt) = 0;
    virtual void stopSpeaking() = 0;
    virtual bool speechAvailable() = 0;

    // The saved-state file, held open exclusively (the single-instance lock).
    virtual bool stateFileExists(const char* name) = 0;
    // createNew: create it (hidden where the system has the attribute), failing if it
    // exists; otherwise open the existing file. Fails while another copy holds it.
    virtual bool openStateFile(const char* name, bool createNew) = 0;
    virtual int32_t readStateFile(uint8_t* buffer, int32_t size) = 0; // from offset 0
    // Writes at offset 0; false when the bytes could not be written (or, where the
    // backend flushes them to the disk, could not be flushed).
    virtual bool writeStateFile(const uint8_t* data, int32_t size) = 0;
    // Why the last failed write of the saved-state file failed, in the system's words
    // ("No space left on device"); fewer than kStateFileErrorSize characters.
    virtual const char* stateFileError() = 0;
    virtual void closeStateFile() = 0;
    // Finds the main window of a running copy by its class name, brings it to the front
    // and gives it the focus (restored if it was minimised), without keeping it above
    // other windows. False when no copy runs.
    virtual bool raiseRunningCopy(const char* className) = 0;

    virtual void osVersion(int32_t* major, int32_t* minor) = 0;

    // The reader's settings file (a few lines of text, apart from the saved state). read
    // copies at most size bytes and returns how many, or -1 when there is no such file or
    // it cannot be read; write replaces the whole file (a new file is made and then put
    // in the old one's place) and returns false when it cannot.
    virtual int32_t readSettings(char* buffer, int32_t size) = 0;
    virtual bool writeSettings(const char* text, int32_t length) = 0;

  protected:
    ~Platform() = default;
};

} // namespace qm
