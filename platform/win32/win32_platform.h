// The Windows backend: the platform services on the Win32 window, graphics, multimedia
// and kernel calls, and the window procedure that reports to the core.
#pragma once

#include <windows.h>

#include "platform/platform.h"
#include "platform/win32/win32_sound.h"
#include "platform/win32/win32_speech.h"

namespace qm {

class Win32Platform final : public Platform {
  public:
    explicit Win32Platform(HINSTANCE instance, int showCommand);

    // Called after every paint of the main window has finished (nested repaints included),
    // with the given context; for the test entry that writes the layout dump.
    void setPaintListener(void (*listener)(void*), void* context) {
        paintListener_ = listener;
        paintContext_ = context;
    }
    // The client area's top-left corner in screen pixels.
    POINT clientOrigin();

    // Runs the message loop until the quit message; returns its exit code.
    int runMessageLoop();
    LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT editProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT buttonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam);

    void setEventSink(WindowEvents* events) override { events_ = events; }
    void messageBox(const char* text, const char* caption) override;
    bool confirm(const char* text, const char* caption) override;
    int32_t screenHeight() override;
    int32_t screenDpi() override;
    bool createMainWindow(const char* title, Rect frame, const char* menuTitle,
                          const MenuItem* menu, int32_t menuCount) override;
    void showMainWindow() override;
    void resizeMainWindow(Size frame) override;
    Rect clientRect() override;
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
    // Resource bitmaps load at once: the hint has nothing to prepare.
    void expectBitmaps(const uint16_t*, int32_t) override {}
    Handle createControl(ControlKind kind, int32_t id, const char* text, Rect area) override;
    void destroyControl(Handle control) override;
    void showControl(Handle control, bool visible) override;
    void moveControl(Handle control, Rect area, bool repaint) override;
    void focusControl(Handle control) override;
    Handle focusedControl() const override;
    void enableControl(Handle control, bool enabled) override;
    void setEditLimit(Handle control, int32_t maxChars) override;
    int32_t getControlText(Handle control, char* buffer, int32_t size) override;
    void setCheck(Handle control, bool checked) override;
    bool getCheck(Handle control) override;
    void setButtonImage(Handle control, Handle bitmap) override;
    void setImageScale(int32_t percent) override;
    void clickControl(Handle control) override;
    void showFocusRing(bool shown) override;
    uint32_t lastError() override { return lastError_; }
    void setScrollInfo(const ScrollInfo& info, uint32_t mask, bool redraw) override;
    ScrollInfo getScrollInfo() override;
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
    // %APPDATA%\quillmoor\settings.ini (the folder is made when it is first written).
    int32_t readSettings(char* buffer, int32_t size) override;
    bool writeSettings(const char* text, int32_t length) override;

  private:
    static constexpr int32_t kMaxControls = 1024;
    static constexpr int32_t kMaxFonts = 16;
    static constexpr int32_t kMaxBitmaps = 1024;

    HDC surfaceDC(Surface surface);
    Handle handleOf(HWND control) const;
    // The keys of the window's buttons, as a dialog's navigation takes them: Return and
    // Space press the focused button; Tab, Shift+Tab and the scroll and zoom keys go to
    // the core, as if the main window had the focus (an answer field keeps its keys: it
    // filters them itself). True when the key was used (the button does not see it).
    bool routeKeyToPage(const MSG& message);
    void drawIconButton(Handle handle, const DRAWITEMSTRUCT& item);
    // The modifier flags held now, for the core's key codes.
    static int32_t keyModifiers();
    // The focus ring around the focused control, once the keyboard has moved the focus.
    void drawButtonRing(HWND button);
    void drawFieldRing();
    void invalidateRing(HWND control);
    // The picture an icon button shows at the image scale; made once per picture.
    HBITMAP scaledImage(Handle image);
    // A push button (INSTRUCTIONS, Ok): the look's raised face and its label, centred in
    // the label font; grey when disabled.
    void drawPushButton(const DRAWITEMSTRUCT& item);
    HWND controlWindow(Handle control) const;
    HFONT font(Handle font) const;
    HBITMAP bitmap(Handle bitmap) const;

    HINSTANCE instance_;
    int showCommand_;
    WindowEvents* events_ = nullptr;
    HWND window_ = nullptr;
    uint32_t lastError_ = 0;

    PAINTSTRUCT paint_{};
    HDC paintDC_ = nullptr;
    bool painting_ = false;
    HDC itemDC_ = nullptr; // the owner-drawn button being drawn
    Surface itemSurface_ = 0;

    // The faces of the check box's label and of the answer fields' text, as the desktop
    // program has them (DejaVu Sans, 13 and 16 pixels; the system's own sans serif where
    // it is not installed). Made with the first control that needs them.
    static constexpr int32_t kLabelFontPixels = 13;
    static constexpr int32_t kFieldFontPixels = 16;
    // A push button's label is drawn up to this many characters, its end included.
    static constexpr int32_t kMaxLabel = 64;
    HFONT controlFont(int32_t pixels);
    HFONT labelFont_ = nullptr;
    HFONT fieldFont_ = nullptr;

    HWND controls_[kMaxControls] = {};
    ControlKind kinds_[kMaxControls] = {};
    Handle images_[kMaxControls] = {}; // the picture an icon button shows
    int32_t wheelRemainder_ = 0;
    void (*paintListener_)(void*) = nullptr;
    void* paintContext_ = nullptr;
    int32_t paintDepth_ = 0; // wheel turn not yet worth a notch
    WNDPROC editProcs_[kMaxControls] = {};
    bool ringShown_ = false;
    int32_t imageScale_ = 100;
    HBITMAP scaledImages_[kMaxBitmaps] = {}; // by the source picture's handle
    HFONT fonts_[kMaxFonts] = {};
    HBITMAP bitmaps_[kMaxBitmaps] = {};
    int32_t nextBitmap_ = 0;

    HANDLE stateFile_ = INVALID_HANDLE_VALUE;
    char stateError_[kStateFileErrorSize] = {};

    win32::Voice voice_;        // "Read to me": made at the first utterance
    win32::SoundPlayer sounds_; // ducked while voice_ speaks
};

} // namespace qm
