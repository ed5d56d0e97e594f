// A platform with no screen: deterministic metrics, an in-memory saved-state file, a
// clock that only moves when told, and a log of every call. The tests and the author
// tools run the reader on it.
//
// Metrics: the window's default font is 16 pixels high with an average character width
// of 7. A page font of height h (the negative em height given to createFont) measures
// |h| + 4 pixels high, and every character is 7 pixels wide in a light font (weight
// below 600) and 8 in a bold one. Bitmaps take their sizes from a catalogue of resource
// identifiers; an identifier that is not in it fails to load.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/platform.h"
#include "platform/scroll_model.h"

namespace qm {

enum class CallKind : int32_t {
    MessageBox,
    Confirm,
    CreateMainWindow,
    ShowMainWindow,
    Invalidate,
    Update,
    PostScroll,
    PostClose,
    PostQuit,
    BeginPaint,
    EndPaint,
    CreateFont,
    DeleteFont,
    DrawText,
    InvertRect,
    LoadBitmap,
    DeleteBitmap,
    DrawBitmap,
    CreateControl,
    DestroyControl,
    ShowControl,
    MoveControl,
    FocusControl,
    EnableControl,
    SetEditLimit,
    SetCheck,
    SetButtonImage,
    SetScrollInfo,
    ScrollWindow,
    SetTimer,
    KillTimer,
    PlaySound,
    StopSound,
    Speak,
    StopSpeaking,
    OpenStateFile,
    ReadStateFile,
    WriteStateFile,
    CloseStateFile,
    RaiseRunningCopy,
    ResizeMainWindow,
    SetImageScale,
    ClickControl,
    ShowFocusRing,
    ReadSettings,
    WriteSettings,
};

const char* callKindName(CallKind kind);

constexpr int32_t kCallTextSize = 256;

// One recorded call. The fields a call does not use stay 0.
struct Call {
    CallKind kind;
    Handle handle;   // the font, bitmap or control the call is about, or the one created
    Surface surface; // drawing calls
    int32_t id;      // control, timer or bitmap resource identifier; scroll request
    int32_t value;   // flags, weight, limit, check state, visibility, exit code, dy...
    uint32_t mask;   // scroll-info mask, text flags
    Rect rect;
    ScrollInfo scroll;
    char text[kCallTextSize]; // texts, truncated to fit
    char caption[kCallTextSize];
};

struct BitmapResource {
    uint16_t id;
    int32_t width;
    int32_t height;
};

struct HeadlessControl {
    bool alive;
    ControlKind kind;
    int32_t id;
    Rect rect;
    bool visible;
    bool enabled;
    bool checked;
    int32_t limit; // 0: no limit
    Handle image;
    char text[kCallTextSize];
};

class HeadlessPlatform final : public Platform {
  public:
    static constexpr int32_t kLogCapacity = 16384;
    static constexpr int32_t kMaxControls = 4096;
    static constexpr int32_t kMaxBitmaps = 4096;
    static constexpr int32_t kMaxFonts = 64;
    static constexpr int32_t kMaxPosted = 64;
    static constexpr int32_t kFileReserve = 4096;     // the file grows this far without allocating
    static constexpr int32_t kMaxSettingsSize = 4096; // the settings file holds at most this
    static constexpr int32_t kSpeechLogCapacity = 64; // utterances kept whole

    HeadlessPlatform();

    // ---- Settings a test may change before it starts the reader -------------------------
    int32_t screenHeightValue = 768;
    int32_t dpiValue = 96;
    TextMetrics defaultMetrics{16, 7};
    bool confirmAnswer = true; // what the next Yes/No box answers
    bool failControls = false; // every createControl fails
    ControlKind failKind = ControlKind::EditField;
    bool failKindOnly = false;   // only controls of failKind fail
    uint32_t lastErrorValue = 8; // what lastError() reports
    int32_t osMajor = 5;
    int32_t osMinor = 1;
    bool runningCopy = false;            // raiseRunningCopy finds a running copy
    bool stateFileHeldElsewhere = false; // another process holds the saved-state file
    // When set, every write of the saved-state file fails with this reason (a full disk,
    // an I/O error); the file keeps what it held.
    const char* stateWriteFailure = nullptr;
    bool speechServicePresent = true; // false: as with no speech service (nothing heard)

    // The catalogue of bitmap resources; the list must outlive the platform.
    void setBitmapCatalog(const BitmapResource* list, int32_t count);
    // A picture that changes while the reader runs: after `afterLoads` more loads of
    // resource `id`, every later load of it measures width by height, or fails to load when
    // either is 0 or less. Bitmaps loaded before keep their size.
    void changeBitmapLater(uint16_t id, int32_t afterLoads, int32_t width, int32_t height);
    // The in-memory saved-state file, of any size: writes go at offset 0 and never
    // shorten it, as on a disk.
    void setStateFile(const uint8_t* data, int32_t size); // it now exists with these bytes
    void removeStateFile();
    bool stateFilePresent() const { return fileExists_; }
    bool stateFileHidden() const { return fileHidden_; }
    bool stateFileOpen() const { return fileOpen_; }
    int32_t stateFileSize() const { return static_cast<int32_t>(fileData_.size()); }
    const uint8_t* stateFileData() const { return fileData_.data(); }
    // The in-memory settings file. An unreadable one exists, but every read of it fails.
    void setSettingsFile(const char* text);
    void removeSettingsFile();
    bool settingsUnreadable = false;
    bool settingsUnwritable = false;
    bool settingsPresent() const { return settingsExists_; }
    const char* settingsText() const { return settings_; }

    // ---- Driving the reader as the event loop would -------------------------------------
    // Delivers every posted event (scrolls, close); true while the window exists.
    bool dispatchPosted();
    // Moves the clock on and fires the timers that fall due.
    void advanceTime(uint32_t milliseconds);
    bool timerActive(int32_t id) const;
    bool windowExists() const { return windowExists_; }
    bool quitPosted() const { return quitPosted_; }
    int32_t exitCode() const { return exitCode_; }
    // Sets a control's text as if the reader had typed it (cut to the field's limit).
    void typeText(Handle control, const char* text);
    // A click on a control: toggles a check box, then reports the command.
    void click(Handle control);
    void closeWindow(); // the window's close box
    // The reader drags the scroll bar's thumb to a position: reports a thumb-track scroll.
    void dragThumb(int32_t position);

    // ---- What happened ------------------------------------------------------------------
    int32_t callCount() const { return logCount_; }
    const Call& call(int32_t index) const { return log_[index]; }
    int32_t countCalls(CallKind kind) const;
    // The last call of a kind, or null.
    const Call* lastCall(CallKind kind) const;
    void clearLog();
    int32_t droppedCalls() const { return dropped_; }
    // Controls by handle (null for none) and by control identifier (the newest alive).
    const HeadlessControl* control(Handle handle) const;
    Handle controlById(int32_t id) const;
    int32_t aliveControls() const;
    int32_t aliveBitmaps() const;
    int32_t doubleDeletes() const { return doubleDeletes_; } // deletes of dead handles
    // The expectBitmaps() hints, kept apart from the call log: the bitmaps the last one
    // named, in its order (at most kMaxExpectedBitmaps), and their count (0 before the
    // first); how many hints have come; and the call count when the last came (it followed
    // the calls before that point in the log; -1 when it came before the log was cleared).
    const uint16_t* expectedBitmaps() const { return expected_; }
    int32_t expectedBitmapCount() const { return expectedCount_; }
    int32_t hintCount() const { return hintCount_; }
    int32_t hintAtCall() const { return hintAtCall_; }
    Handle focusedControl() const override { return focus_; }
    const ScrollModel& scrollBar() const { return scroll_; }
    const char* playingSound() const { return playing_; } // empty when silent
    bool focusRingShown() const { return focusRing_; }
    int32_t imageScale() const { return imageScale_; }
    Rect mainFrame() const { return frame_; }
    // Speech: each speak() kept whole (a Speak call in the log holds its start and, in
    // value, 1 when it interrupts), the last kSpeechLogCapacity of them. speaking() is true
    // from a heard speak() until stopSpeaking() or finishSpeaking() (the voice is done).
    int32_t utteranceCount() const { return utteranceCount_; }
    const char* utterance(int32_t index) const; // 0 is the oldest kept; "" out of range
    bool utteranceInterrupts(int32_t index) const;
    void clearUtterances() { utteranceCount_ = 0; }
    bool speaking() const { return speaking_; }
    void finishSpeaking() { speaking_ = false; }
    int32_t paintDepth() const { return paintDepth_; }

    // ---- Platform ------------------------------------------------------------------------
    void setEventSink(WindowEvents* events) override { events_ = events; }
    // What a backend's loop does when no input waits: tells the sink it is idle.
    void idle() {
        if (events_ != nullptr) {
            events_->onIdle();
        }
    }
    void messageBox(const char* text, const char* caption) override;
    bool confirm(const char* text, const char* caption) override;
    int32_t screenHeight() override { return screenHeightValue; }
    int32_t screenDpi() override { return dpiValue; }
    bool createMainWindow(const char* title, Rect frame, const char* menuTitle,
                          const MenuItem* menu, int32_t menuCount) override;
    void showMainWindow() override;
    Rect clientRect() override { return client_; }
    void invalidate() override;
    void update() override;
    void postScroll(int32_t request) override;
    void postClose() override;
    void postQuit(int32_t exitCode) override;
    void beginPaint() override;
    void endPaint() override;
    Handle createFont(int32_t height, int32_t weight) override;
    void deleteFont(Handle font) override;
    TextMetrics defaultFontMetrics() override { return defaultMetrics; }
    Size measureText(Handle font, const char* text, int32_t length) override;
    void drawText(Surface surface, Handle font, const char* text, int32_t length, Rect area,
                  uint32_t flags) override;
    void invertRect(Surface surface, Rect area) override;
    Handle loadBitmap(uint16_t resourceId) override;
    bool bitmapSize(Handle bitmap, Size* size) override;
    void drawBitmap(Surface surface, Handle bitmap, int32_t x, int32_t y, int32_t width,
                    int32_t height) override;
    void deleteBitmap(Handle bitmap) override;
    void expectBitmaps(const uint16_t* resourceIds, int32_t count) override;
    Handle createControl(ControlKind kind, int32_t id, const char* text, Rect area) override;
    void destroyControl(Handle control) override;
    void showControl(Handle control, bool visible) override;
    void moveControl(Handle control, Rect area, bool repaint) override;
    void focusControl(Handle control) override;
    void enableControl(Handle control, bool enabled) override;
    void setEditLimit(Handle control, int32_t maxChars) override;
    int32_t getControlText(Handle control, char* buffer, int32_t size) override;
    void setCheck(Handle control, bool checked) override;
    bool getCheck(Handle control) override;
    void setButtonImage(Handle control, Handle bitmap) override;
    uint32_t lastError() override { return lastErrorValue; }
    void setScrollInfo(const ScrollInfo& info, uint32_t mask, bool redraw) override;
    ScrollInfo getScrollInfo() override { return scroll_.get(); }
    void scrollWindow(int32_t dy, Rect area) override;
    void setTimer(int32_t id, int32_t milliseconds) override;
    void killTimer(int32_t id) override;
    uint32_t tickCount() override { return now_; }
    void playSound(const char* resourceName) override;
    void stopSound() override;
    void speak(const char* text, bool interrupt) override;
    void stopSpeaking() override;
    bool speechAvailable() override { return speechServicePresent; }
    bool stateFileExists(const char* name) override;
    bool openStateFile(const char* name, bool createNew) override;
    int32_t readStateFile(uint8_t* buffer, int32_t size) override;
    bool writeStateFile(const uint8_t* data, int32_t size) override;
    const char* stateFileError() override { return stateError_; }
    void closeStateFile() override;
    bool raiseRunningCopy(const char* className) override;
    void osVersion(int32_t* major, int32_t* minor) override;
    void resizeMainWindow(Size frame) override;
    void setImageScale(int32_t percent) override;
    void clickControl(Handle control) override;
    void showFocusRing(bool shown) override;
    int32_t readSettings(char* buffer, int32_t size) override;
    bool writeSettings(const char* text, int32_t length) override;

    // The work area that resizeMainWindow keeps the window in.
    Rect workArea{0, 0, 1024, 768};

    uint32_t now_ = 0;

  private:
    Call& record(CallKind kind);
    // The catalogue's first entry for a resource identifier, or null.
    const BitmapResource* catalogEntry(uint16_t resourceId) const;
    HeadlessControl* liveControl(Handle handle);

    WindowEvents* events_ = nullptr;
    std::unique_ptr<Call[]> log_;
    int32_t logCount_ = 0;
    int32_t dropped_ = 0;

    const BitmapResource* catalog_ = nullptr;
    int32_t catalogCount_ = 0;
    // For every resource identifier its first row in the catalogue, or -1.
    static constexpr int32_t kCatalogIndexSize = 65536;
    std::unique_ptr<int32_t[]> catalogIndex_;
    uint16_t bitmapIds_[kMaxBitmaps] = {};
    bool bitmapAlive_[kMaxBitmaps] = {};
    bool bitmapChanged_[kMaxBitmaps] = {}; // loaded after its resource changed
    uint16_t changedId_ = 0;
    int32_t changeCountdown_ = -1; // loads of changedId_ before it changes; -1: no change
    Size changedSize_{0, 0};
    int32_t bitmapCount_ = 0;
    int32_t bitmapReuse_ = 0;
    int32_t doubleDeletes_ = 0;
    uint16_t expected_[kMaxExpectedBitmaps] = {};
    int32_t expectedCount_ = 0;
    int32_t hintCount_ = 0;
    int32_t hintAtCall_ = -1;

    int32_t fontHeights_[kMaxFonts] = {};
    int32_t fontWeights_[kMaxFonts] = {};
    int32_t fontTextHeights_[kMaxFonts] = {}; // what measureText reports, per font
    int32_t fontCharWidths_[kMaxFonts] = {};
    bool fontAlive_[kMaxFonts] = {};
    int32_t fontCount_ = 0;

    std::unique_ptr<HeadlessControl[]> controls_;
    int32_t controlCount_ = 0;
    int32_t reuseCursor_ = 0;
    Handle focus_ = 0;

    bool windowExists_ = false;
    bool windowShown_ = false;
    Rect client_{0, 0, 0, 0};
    bool invalid_ = false;
    int32_t paintDepth_ = 0;

    enum class Posted : int32_t { Scroll, Close };
    Posted posted_[kMaxPosted] = {};
    int32_t postedValue_[kMaxPosted] = {};
    int32_t postedCount_ = 0;
    bool quitPosted_ = false;
    int32_t exitCode_ = 0;

    ScrollModel scroll_;

    struct Timer {
        int32_t id;
        uint32_t period;
        uint32_t due;
        bool active;
    };
    Timer timers_[4] = {};

    char playing_[kCallTextSize] = {};

    std::unique_ptr<char[]> utterances_; // kSpeechLogCapacity texts of kSpeechTextSize
    bool utteranceInterrupt_[kSpeechLogCapacity] = {};
    int32_t utteranceCount_ = 0;
    bool speaking_ = false;

    std::vector<uint8_t> fileData_;
    char stateError_[kStateFileErrorSize] = {};
    bool fileExists_ = false;
    bool fileHidden_ = false;
    bool fileOpen_ = false;

    char settings_[kMaxSettingsSize] = {};
    bool settingsExists_ = false;
    bool focusRing_ = false;
    int32_t imageScale_ = 100;
    Rect frame_{0, 0, 0, 0};
};

} // namespace qm
