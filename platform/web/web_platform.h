// The web backend: the reader in a browser page. The window, its controls, its canvas,
// the menu and the scroll bar are elements of the page, made and driven by the script
// layer (platform/web/js/); this side keeps what the core relies on: which parts of the
// window need painting, the queue of posted events, the scroll bar's clamping, the
// handles and the open saved-state record.
//
// The browser owns the event loop. Every event reaches the core through the entry points
// of web_main.cpp; after each one the script layer runs `pump`, which is the idle loop of
// a desktop program: it delivers the posted events, paints what is invalid and lets the
// owner-drawn buttons draw.
#pragma once

#include <cstdint>

#include "platform/font_metrics.h"
#include "platform/platform.h"
#include "platform/scroll_model.h"

namespace qm {

class WebPlatform final : public Platform {
  public:
    static constexpr int32_t kMaxPosted = 64;
    static constexpr int32_t kMaxPaintDepth = 8;

    // ---- What the entry points use ------------------------------------------------------
    WindowEvents* events() const { return events_; }
    bool windowExists() const { return windowExists_; }
    bool quitPosted() const { return quitPosted_; }
    int32_t exitCode() const { return exitCode_; }
    // Whether this page holds the saved-state lock (another tab may hold it).
    void setLockHeld(bool held) { lockHeld_ = held; }
    void setOsVersion(int32_t major, int32_t minor) {
        osMajor_ = major;
        osMinor_ = minor;
    }
    // The thumb of the scroll bar is being dragged to position.
    void trackThumb(int32_t position);
    // The idle loop: posted events, then the paint of what is invalid.
    void pump();
    // The page is going away: the window is destroyed as if it were closed.
    void destroyWindow();
    // Opens the saved-state record again after it was written and closed while the reader
    // goes on (a checkpoint).
    bool reopenStateFile();

    // ---- Platform ------------------------------------------------------------------------
    void setEventSink(WindowEvents* events) override { events_ = events; }
    void messageBox(const char* text, const char* caption) override;
    bool confirm(const char* text, const char* caption) override;
    int32_t screenHeight() override;
    int32_t screenDpi() override { return 96; } // a CSS inch is 96 pixels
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
    TextMetrics defaultFontMetrics() override;
    Size measureText(Handle font, const char* text, int32_t length) override;
    void drawText(Surface surface, Handle font, const char* text, int32_t length, Rect area,
                  uint32_t flags) override;
    void invertRect(Surface surface, Rect area) override;
    Handle loadBitmap(uint16_t resourceId) override;
    bool bitmapSize(Handle bitmap, Size* size) override;
    void drawBitmap(Surface surface, Handle bitmap, int32_t x, int32_t y, int32_t width,
                    int32_t height) override;
    void deleteBitmap(Handle bitmap) override;
    // The browser fetches and decodes a picture when a page first asks for it; this backend
    // leaves the hint unused.
    void expectBitmaps(const uint16_t*, int32_t) override {}
    Handle createControl(ControlKind kind, int32_t id, const char* text, Rect area) override;
    void destroyControl(Handle control) override;
    void showControl(Handle control, bool visible) override;
    void moveControl(Handle control, Rect area, bool repaint) override;
    void focusControl(Handle control) override;
    // The browser's focus is its own: Tab, Return and Space stay with it.
    Handle focusedControl() const override { return 0; }
    void enableControl(Handle control, bool enabled) override;
    void setEditLimit(Handle control, int32_t maxChars) override;
    int32_t getControlText(Handle control, char* buffer, int32_t size) override;
    void setCheck(Handle control, bool checked) override;
    bool getCheck(Handle control) override;
    void setButtonImage(Handle control, Handle bitmap) override;
    uint32_t lastError() override { return lastError_; }
    void setScrollInfo(const ScrollInfo& info, uint32_t mask, bool redraw) override;
    ScrollInfo getScrollInfo() override { return scroll_.get(); }
    void scrollWindow(int32_t dy, Rect area) override;
    void setTimer(int32_t id, int32_t milliseconds) override;
    void killTimer(int32_t id) override;
    uint32_t tickCount() override;
    void playSound(const char* resourceName) override;
    void stopSound() override;
    void speak(const char* text, bool interrupt) override;
    void stopSpeaking() override;
    bool speechAvailable() override;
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

    // The font files (0 regular, 1 bold) that the page measures its text with, as the
    // desktop program does: the script copies each file into buffer(face) and then calls
    // fontLoaded. Until both are read, the browser measures the text.
    static constexpr int32_t kMaxFontFile = 1 << 20;
    static constexpr int32_t kMaxFonts = 64;
    uint8_t* fontBuffer(int32_t face);
    bool fontLoaded(int32_t face, int32_t size);

  private:
    struct FontSize {
        int32_t pixels;
        bool bold;
    };
    const FontMetrics* metricsOf(Handle font, int32_t* pixels) const;

    void addInvalid(Rect area);
    void paint();
    void showScrollBar();

    WindowEvents* events_ = nullptr;
    bool windowExists_ = false;
    Rect client_{0, 0, 0, 0};

    // The part of the client area that the next paint erases and draws: one rectangle
    // that holds every invalidated part (drawing more than needed is harmless, because a
    // paint draws the whole page and the rest is clipped).
    bool invalid_ = false;
    Rect invalidRect_{0, 0, 0, 0};
    bool painting_ = false;
    int32_t paintDepth_ = 0;

    enum class Posted : int32_t { Scroll, Close };
    Posted posted_[kMaxPosted] = {};
    int32_t postedValue_[kMaxPosted] = {};
    int32_t postedCount_ = 0;
    bool quitPosted_ = false;
    int32_t exitCode_ = 0;

    ScrollModel scroll_;
    FontMetrics fontMetrics_[2];
    FontSize fonts_[kMaxFonts] = {};
    uint32_t lastError_ = 0;

    bool lockHeld_ = false;
    bool fileOpen_ = false;
    char stateError_[kStateFileErrorSize] = {};
    char fileName_[256] = {};

    int32_t osMajor_ = 0;
    int32_t osMinor_ = 0;
};

} // namespace qm
