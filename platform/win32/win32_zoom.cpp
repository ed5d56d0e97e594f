// The Windows backend's part in keyboard play and zoom: the keys of the window's buttons
// taken to the core as a dialog's navigation would take them, the focus ring, the
// pictures of the icon bar at the zoom's scale, the window resized within the work area,
// and the settings file in %APPDATA%\quillmoor.

#include <cstring>

#include "platform/win32/win32_platform.h"

namespace qm {

namespace {

constexpr int32_t kRingWidth = 2;
constexpr int32_t kIconRingInset = 3; // inside an icon's raised face
constexpr const char* kSettingsFolder = "quillmoor";
constexpr const char* kSettingsName = "settings.ini";

// Draws kRingWidth nested frames, each one pixel thick, from r's edge inwards. r is a copy, so
// shrinking it leaves the caller's rectangle alone. The brush is a stock object and needs no
// deleting.
void frameRing(HDC dc, RECT r) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (int32_t i = 0; i < kRingWidth; ++i) {
        FrameRect(dc, &r, black);
        InflateRect(&r, -1, -1);
    }
}

// The settings file's folder and name; false when %APPDATA% is not set.
bool settingsPath(char* folder, char* path, DWORD size) {
    char appData[MAX_PATH] = {};
    // Returns 0 when the variable is not there, and the size it needs when the buffer is too
    // small; hence both ends are tested.
    DWORD n = GetEnvironmentVariableA("APPDATA", appData, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) {
        return false;
    }
    int written = wsprintfA(folder, "%s\\%s", appData, kSettingsFolder);
    if (written <= 0 || static_cast<DWORD>(written) + 1 + std::strlen(kSettingsName) >= size) {
        return false;
    }
    wsprintfA(path, "%s\\%s", folder, kSettingsName);
    return true;
}

} // namespace

// The high bit of GetKeyState means the key is down, as of the message being handled and not of
// this instant. The bits combine: Shift and Control held together give kKeyShift | kKeyControl.
int32_t Win32Platform::keyModifiers() {
    return ((GetKeyState(VK_SHIFT) & 0x8000) != 0 ? kKeyShift : 0) |
           ((GetKeyState(VK_CONTROL) & 0x8000) != 0 ? kKeyControl : 0);
}

LRESULT Win32Platform::buttonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    Handle handle = handleOf(button);
    // Handles count from 1 and the arrays from 0. A window without a handle has no saved procedure
    // and falls to DefWindowProcA below.
    WNDPROC original = handle != 0 ? editProcs_[handle - 1] : nullptr;
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
        // The whole button is drawn again, with its ring or without it.
        InvalidateRect(button, nullptr, TRUE);
    }
    LRESULT result = original != nullptr
                         ? CallWindowProcA(original, button, message, wParam, lParam)
                         : DefWindowProcA(button, message, wParam, lParam);
    // The ring goes on after the original procedure has painted; drawn earlier, it would be
    // painted over.
    if (message == WM_PAINT && ringShown_ && GetFocus() == button) {
        drawButtonRing(button);
    }
    return result;
}

// Three cases: an OwnerDrawButton is ringed at its very edge, a BorderedOwnerDrawButton with inset
// 0 likewise, and the rest 3 pixels in. A 40 by 30 icon button thus gets its outer frame from (3,
// 3) to (37, 27).
void Win32Platform::drawButtonRing(HWND button) {
    RECT r{};
    GetClientRect(button, &r);
    Handle handle = handleOf(button);
    if (handle == 0 || kinds_[handle - 1] != ControlKind::OwnerDrawButton) {
        // Inside the raised face of an icon or a push button, inside a hotword's border.
        int32_t inset = handle != 0 && kinds_[handle - 1] == ControlKind::BorderedOwnerDrawButton
                            ? 0
                            : kIconRingInset;
        InflateRect(&r, -inset, -inset);
    }
    // GetDC rather than BeginPaint: the original procedure has already done the WM_PAINT, which
    // leaves no update region to paint in.
    HDC dc = GetDC(button);
    frameRing(dc, r);
    ReleaseDC(button, dc);
}

// Rings the focused field only if it is a visible direct child of the main window and of the edit
// class; buttons get theirs in buttonProc.
void Win32Platform::drawFieldRing() {
    HWND focused = GetFocus();
    if (!ringShown_ || focused == nullptr || GetParent(focused) != window_ ||
        !IsWindowVisible(focused)) {
        return;
    }
    char className[16] = {};
    GetClassNameA(focused, className, sizeof className);
    if (lstrcmpiA(className, "edit") != 0) {
        return;
    }
    // Around the field, on the page: the field's own pixels stay the typed text's.
    RECT r{};
    GetWindowRect(focused, &r);
    // From screen to client coordinates: a null source window stands for the screen, and the RECT
    // is passed as its two corner points.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
    // Grown by exactly the ring's width, so that the inner of the two frames ends just outside the
    // field.
    InflateRect(&r, kRingWidth, kRingWidth);
    HDC dc = GetDC(window_);
    frameRing(dc, r);
    ReleaseDC(window_, dc);
}

// Marks the control and a margin of 3 pixels around it, one more than drawFieldRing uses, with the
// background erased so that an old ring goes away.
void Win32Platform::invalidateRing(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
    InflateRect(&r, kRingWidth + 1, kRingWidth + 1);
    InvalidateRect(window_, &r, TRUE);
}

// Draws nothing itself, only marks areas for repainting. A field's ring lies on the main window
// and not on the field, so both have to be marked.
void Win32Platform::showFocusRing(bool shown) {
    ringShown_ = shown;
    if (HWND focused = GetFocus()) {
        InvalidateRect(focused, nullptr, TRUE);
        if (GetParent(focused) == window_) {
            invalidateRing(focused);
        }
    }
}

Handle Win32Platform::focusedControl() const {
    HWND focused = GetFocus();
    return focused != nullptr ? handleOf(focused) : 0;
}

void Win32Platform::clickControl(Handle control) {
    if (HWND w = controlWindow(control)) {
        SendMessageA(w, BM_CLICK, 0, 0); // the command arrives before this returns
    }
}

// ---- Pictures at the zoom's scale ----------------------------------------------------------

HBITMAP Win32Platform::scaledImage(Handle image) {
    // The result is either the source picture or a copy held in scaledImages_. The copy stays
    // owned by that table and is deleted when another size is made, so a caller must neither
    // delete it nor keep it across a change of scale.
    HBITMAP source = bitmap(image);
    Size own{0, 0};
    if (source == nullptr || !bitmapSize(image, &own)) {
        return source;
    }
    HBITMAP& scaled = scaledImages_[image - 1];
    // Adding 50 rounds to the nearest pixel: 25 pixels at 150 percent give (3750 + 50) / 100 = 38.
    int32_t width = (own.width * imageScale_ + 50) / 100;
    int32_t height = (own.height * imageScale_ + 50) / 100;
    BITMAP have{};
    // The cached copy is judged by its size, so a new scale needs no clearing of the table; each
    // picture is made again when next asked for.
    if (scaled != nullptr && GetObjectA(scaled, sizeof have, &have) != 0 && have.bmWidth == width &&
        have.bmHeight == height) {
        return scaled;
    }
    if (scaled != nullptr) {
        DeleteObject(scaled);
    }
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    scaled = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ oldFrom = SelectObject(from, source);
    HGDIOBJ oldTo = SelectObject(to, scaled);
    SetStretchBltMode(to, HALFTONE);
    // HALFTONE stretching requires the brush origin to be set after the mode, or the brush may be
    // misaligned.
    SetBrushOrgEx(to, 0, 0, nullptr);
    StretchBlt(to, 0, 0, width, height, from, 0, 0, own.width, own.height, SRCCOPY);
    // The bitmaps are taken out of the DCs before these are deleted; a bitmap still selected in
    // one DC cannot be selected into another.
    SelectObject(to, oldTo);
    SelectObject(from, oldFrom);
    DeleteDC(to);
    DeleteDC(from);
    ReleaseDC(nullptr, screen);
    return scaled;
}

// Keeps the percentage within 10 to 1000 and repaints the icon buttons only. The pictures
// themselves are remade later, by scaledImage().
void Win32Platform::setImageScale(int32_t percent) {
    imageScale_ = percent < 10 ? 10 : percent > 1000 ? 1000 : percent;
    for (int32_t i = 0; i < kMaxControls; ++i) {
        if (controls_[i] != nullptr && kinds_[i] == ControlKind::IconButton) {
            InvalidateRect(controls_[i], nullptr, FALSE);
        }
    }
}

// ---- The window's size -------------------------------------------------------------------

void Win32Platform::resizeMainWindow(Size frame) {
    if (window_ == nullptr) {
        return;
    }
    // Restored first, so that the position read below is that of the normal window and not of the
    // maximized or minimized one.
    if (IsZoomed(window_) || IsIconic(window_)) {
        ShowWindow(window_, SW_RESTORE);
    }
    RECT area{};
    MONITORINFO monitor{};
    // GetMonitorInfoA fails unless cbSize is filled in beforehand.
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoA(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) {
        area = monitor.rcWork;
    } else {
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    }
    RECT now{};
    GetWindowRect(window_, &now);
    // The size is cut to the work area first, so the position can then be moved until the whole
    // window fits. With a work area from 0 to 1920, a window at 1500 made 800 wide moves to 1920 -
    // 800 = 1120.
    LONG width = frame.width < area.right - area.left ? frame.width : area.right - area.left;
    LONG height = frame.height < area.bottom - area.top ? frame.height : area.bottom - area.top;
    LONG x = now.left + width > area.right ? area.right - width : now.left;
    LONG y = now.top + height > area.bottom ? area.bottom - height : now.top;
    x = x < area.left ? area.left : x;
    y = y < area.top ? area.top : y;
    SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- The settings file --------------------------------------------------------------------

int32_t Win32Platform::readSettings(char* buffer, int32_t size) {
    // Returns the bytes read, 0 for an empty file and -1 when there is none to read. No closing
    // zero is added, and at most size bytes are taken, so the caller must go by the count.
    char folder[MAX_PATH] = {};
    char path[MAX_PATH] = {};
    if (buffer == nullptr || size <= 0 || !settingsPath(folder, path, MAX_PATH)) {
        return -1;
    }
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return -1;
    }
    DWORD count = 0;
    BOOL ok = ReadFile(file, buffer, static_cast<DWORD>(size), &count, nullptr);
    CloseHandle(file);
    return ok ? static_cast<int32_t>(count) : -1;
}

// Writes the whole text under a temporary name and then moves it over the real one, so that a
// write that fails halfway leaves the earlier settings as they were.
bool Win32Platform::writeSettings(const char* text, int32_t length) {
    char folder[MAX_PATH] = {};
    char path[MAX_PATH] = {};
    char temporary[MAX_PATH + 8] = {};
    if (text == nullptr || length < 0 || !settingsPath(folder, path, MAX_PATH)) {
        return false;
    }
    CreateDirectoryA(folder, nullptr); // fails harmlessly when it is there
    wsprintfA(temporary, "%s.new", path);
    HANDLE file = CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD count = 0;
    BOOL ok = WriteFile(file, text, static_cast<DWORD>(length), &count, nullptr) &&
              count == static_cast<DWORD>(length);
    // The flush stands first so that it runs even after a failed write, and it comes before the
    // move so that the new name does not get ahead of its data.
    ok = FlushFileBuffers(file) && ok;
    CloseHandle(file);
    // A folder of the file's name, or a file that cannot be read, is put aside first.
    DWORD attributes = GetFileAttributesA(path);
    // MoveFileExA cannot replace a folder, so one in the way is renamed. If that fails, for
    // instance because the ".unusable" name is taken, nothing is saved.
    if (ok && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        char aside[MAX_PATH + 16] = {};
        wsprintfA(aside, "%s.unusable", path);
        ok = MoveFileA(path, aside);
    }
    // When ok is already false the move is not tried; either way the temporary file is removed.
    if (!ok || !MoveFileExA(temporary, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary);
        return false;
    }
    return true;
}

} // namespace qm
