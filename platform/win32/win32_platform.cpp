// The Windows backend's windows: the main window and its procedure, the message loop and
// the page's keys, the controls and the scroll bar, the timers, sound and speech. Its
// drawing is in win32_drawing.cpp, its files in win32_files.cpp, keyboard play and zoom in
// win32_zoom.cpp.

#include "platform/win32/win32_platform.h"

#include <cstring>

#include "platform/control_look.h"
#include "platform/win32/win32_gdi.h"

namespace qm {

using win32::fillLook;
using win32::toColorref;
using win32::toRECT;
using win32::toRect;

namespace {

Win32Platform* g_platform = nullptr;

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_platform == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return g_platform->windowProc(window, message, wParam, lParam);
}

LRESULT CALLBACK editFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
    return g_platform->editProc(field, message, wParam, lParam);
}

LRESULT CALLBACK buttonControlProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam) {
    return g_platform->buttonProc(button, message, wParam, lParam);
}

} // namespace

Win32Platform::Win32Platform(HINSTANCE instance, int showCommand)
    : instance_(instance), showCommand_(showCommand) {
    g_platform = this;
    sounds_.setDucking(
        [](void* self) { return static_cast<Win32Platform*>(self)->voice_.speaking(); }, this);
}

// ---- Handle tables ------------------------------------------------------------------------

HWND Win32Platform::controlWindow(Handle control) const {
    return control > 0 && control <= kMaxControls ? controls_[control - 1] : nullptr;
}

HFONT Win32Platform::font(Handle handle) const {
    return handle > 0 && handle <= kMaxFonts ? fonts_[handle - 1] : nullptr;
}

HBITMAP Win32Platform::bitmap(Handle handle) const {
    return handle > 0 && handle <= kMaxBitmaps ? bitmaps_[handle - 1] : nullptr;
}

HDC Win32Platform::surfaceDC(Surface surface) {
    if (surface == kMainSurface) {
        return painting_ ? paintDC_ : nullptr;
    }
    return surface == itemSurface_ ? itemDC_ : nullptr;
}

// ---- Window procedure ---------------------------------------------------------------------

LRESULT Win32Platform::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window_ == nullptr) {
        window_ = window; // WM_CREATE arrives before CreateWindowExA returns
    }
    if (events_ == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    switch (message) {
    case WM_CREATE:
        events_->onCreate();
        return 0;
    case WM_DESTROY:
        events_->onDestroy();
        return 0;
    case WM_SIZE:
        events_->onSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_PAINT:
        painting_ = false;
        ++paintDepth_;
        events_->onPaint();
        // A paint that drew nothing still validates the window, or it would come again.
        ValidateRect(window, nullptr);
        drawFieldRing();
        if (--paintDepth_ == 0 && paintListener_ != nullptr) {
            paintListener_(paintContext_);
        }
        return 0;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        Handle handle = handleOf(item->hwndItem);
        if (handle != 0 && kinds_[handle - 1] == ControlKind::IconButton) {
            drawIconButton(handle, *item);
            return TRUE;
        }
        if (handle != 0 && kinds_[handle - 1] == ControlKind::PushButton) {
            drawPushButton(*item);
            return TRUE;
        }
        int32_t id = static_cast<int32_t>(item->CtlID);
        if (id >= 5000) {
            Rect area = toRect(item->rcItem);
            if (handle != 0 && kinds_[handle - 1] == ControlKind::BorderedOwnerDrawButton) {
                // The outline is drawn here, in the look's black (the system's own border
                // has the system's colour); the page draws the label inside it.
                look::Fill fills[look::kMaxFills];
                fillLook(item->hDC, fills, look::hotwordButtonFills(area, fills));
                area = look::hotwordFace(area);
            }
            itemDC_ = item->hDC;
            itemSurface_ = handle;
            events_->onDrawItem(id, handle, area);
            itemDC_ = nullptr;
            itemSurface_ = 0;
        }
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        // The check box stands on a face of its own, as the other controls do.
        auto dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, toColorref(look::kFace));
        SetDCBrushColor(dc, toColorref(look::kFace));
        return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
    }
    case WM_MOUSEWHEEL: {
        // Whole lines, as many per notch as the desktop program scrolls; the rest of a
        // notch of a fine-grained wheel waits for the next turn.
        wheelRemainder_ += GET_WHEEL_DELTA_WPARAM(wParam);
        int32_t notches = wheelRemainder_ / WHEEL_DELTA;
        wheelRemainder_ -= notches * WHEEL_DELTA;
        int32_t request = notches > 0 ? kScrollLineUp : kScrollLineDown;
        int32_t lines = (notches > 0 ? notches : -notches) * kWheelLinesPerNotch;
        for (int32_t i = 0; i < lines; ++i) {
            events_->onVScroll(request);
        }
        if (lines > 0) {
            events_->onVScroll(kScrollEnd);
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (events_->onKeyDown(static_cast<int32_t>(wParam) | keyModifiers())) {
            return 0;
        }
        break;
    case WM_COMMAND:
        events_->onCommand(LOWORD(wParam), HIWORD(wParam));
        break;
    case WM_TIMER:
        events_->onTimer(static_cast<int32_t>(wParam));
        break;
    case WM_VSCROLL:
        events_->onVScroll(LOWORD(wParam));
        return 0;
    case WM_DPICHANGED: {
        // Per-monitor dpi: the window is now on a screen of another resolution.
        events_->onDpiChanged(HIWORD(wParam));
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZING: {
        auto* proposed = reinterpret_cast<RECT*>(lParam);
        Rect r = toRect(*proposed);
        events_->onSizing(&r);
        *proposed = toRECT(r);
        break;
    }
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT Win32Platform::editProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC original = nullptr;
    for (int32_t i = 0; i < kMaxControls; ++i) {
        if (controls_[i] == field) {
            original = editProcs_[i];
            break;
        }
    }
    if (message == WM_KEYDOWN && events_ != nullptr) {
        auto id = static_cast<int32_t>(GetWindowLongPtrA(field, GWLP_ID));
        if (events_->onEditKey(id, static_cast<int32_t>(wParam) | keyModifiers())) {
            return 0;
        }
    }
    if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
        invalidateRing(field);
    }
    if (message == WM_PAINT || message == WM_NCPAINT) {
        // The field's one-pixel border in the look's black, over the frame that the system
        // draws in its own frame colour (as the non-client area, or inside the field).
        LRESULT result = original != nullptr
                             ? CallWindowProcA(original, field, message, wParam, lParam)
                             : DefWindowProcA(field, message, wParam, lParam);
        HDC dc = GetWindowDC(field);
        RECT r{};
        GetWindowRect(field, &r);
        look::Fill fills[look::kMaxFills];
        int32_t n = look::editFieldFills(Rect{0, 0, r.right - r.left, r.bottom - r.top},
                                         IsWindowEnabled(field) != 0, fills);
        fillLook(dc, fills + 1, n - 1); // the border only (the first fill is the inside)
        ReleaseDC(field, dc);
        return result;
    }
    if (message == WM_CHAR && (wParam == '\t' || wParam == '\r')) {
        return 0; // the commit keys never reach the field (no beep)
    }
    if (original == nullptr) {
        return DefWindowProcA(field, message, wParam, lParam);
    }
    return CallWindowProcA(original, field, message, wParam, lParam);
}

int Win32Platform::runMessageLoop() {
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (message.message == WM_KEYDOWN && routeKeyToPage(message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return static_cast<int>(message.wParam);
}

Handle Win32Platform::handleOf(HWND control) const {
    if (control == nullptr) {
        return 0;
    }
    for (int32_t i = 0; i < kMaxControls; ++i) {
        if (controls_[i] == control) {
            return i + 1;
        }
    }
    return 0;
}

bool Win32Platform::routeKeyToPage(const MSG& message) {
    // A button that has the focus (an icon clicked last, a hotword) would swallow the page's
    // keys; they are the main window's, as if it had the focus. An answer field keeps its
    // keys: it hands the page's to the page itself.
    if (events_ == nullptr || window_ == nullptr || message.hwnd == window_ ||
        GetParent(message.hwnd) != window_) {
        return false;
    }
    Handle handle = handleOf(message.hwnd);
    if (handle == 0 || kinds_[handle - 1] == ControlKind::EditField) {
        return false;
    }
    int32_t modifiers = keyModifiers();
    if ((message.wParam == VK_RETURN || message.wParam == VK_SPACE) &&
        (modifiers & kKeyControl) == 0) {
        // The button that has the focus is pressed, whichever way it got the focus (a
        // mouse click gives it too): exactly as a click.
        SendMessageA(message.hwnd, BM_CLICK, 0, 0);
        return true;
    }
    return events_->onKeyDown(static_cast<int32_t>(message.wParam) | modifiers);
}

// ---- Messages and the main window ---------------------------------------------------------

void Win32Platform::messageBox(const char* text, const char* caption) {
    MessageBoxA(nullptr, text, caption, MB_OK);
}

bool Win32Platform::confirm(const char* text, const char* caption) {
    return MessageBoxA(window_, text, caption, MB_YESNO) == IDYES;
}

int32_t Win32Platform::screenHeight() {
    return GetSystemMetrics(SM_CYSCREEN);
}

int32_t Win32Platform::screenDpi() {
    // The resolution of the monitor the window is on, where the system knows it (Windows
    // 10 and later); else the screen's.
    using DpiForWindow = UINT(WINAPI*)(HWND);
    FARPROC found = GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow");
    if (found != nullptr && window_ != nullptr) {
        DpiForWindow dpiForWindow = nullptr;
        std::memcpy(&dpiForWindow, &found, sizeof dpiForWindow);
        if (UINT dpi = dpiForWindow(window_); dpi > 0) {
            return static_cast<int32_t>(dpi);
        }
    }
    HDC screen = GetDC(nullptr);
    int32_t dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

bool Win32Platform::createMainWindow(const char* title, Rect frame, const char* menuTitle,
                                     const MenuItem* menu, int32_t menuCount) {
    // The menu comes from the class (resource MENUTAVREL), which holds the same items.
    (void)menuTitle;
    (void)menu;
    (void)menuCount;
    WNDCLASSA windowClass{};
    windowClass.style = CS_VREDRAW | CS_HREDRAW;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance_;
    windowClass.hIcon = LoadIconA(instance_, MAKEINTRESOURCEA(420));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszMenuName = "MENUTAVREL";
    windowClass.lpszClassName = "Tavrel3Quillmoor";
    RegisterClassA(&windowClass);
    window_ = nullptr;
    // Caption, system menu, minimise box, vertical scroll bar (0x00EA0000); and the window
    // clips its children, or the page's erase and paint would draw over the icon bar.
    HWND created = CreateWindowExA(0, "Tavrel3Quillmoor", title, 0x00EA0000 | WS_CLIPCHILDREN,
                                   frame.left, frame.top, frame.right - frame.left,
                                   frame.bottom - frame.top, nullptr, nullptr, instance_, nullptr);
    window_ = created;
    return created != nullptr;
}

void Win32Platform::showMainWindow() {
    ShowWindow(window_, showCommand_);
}

Rect Win32Platform::clientRect() {
    RECT r{};
    GetClientRect(window_, &r);
    return toRect(r);
}

POINT Win32Platform::clientOrigin() {
    POINT origin{0, 0};
    ClientToScreen(window_, &origin);
    return origin;
}

void Win32Platform::invalidate() {
    // The window clips its children (so that the page's erase and text never cover the icon
    // bar or a control), and so invalidating it alone would leave every control as it was:
    // a control moved into place without repainting would stay undrawn. The controls are
    // invalidated with it.
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Win32Platform::update() {
    // The page first, then every control over it, before this returns.
    RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void Win32Platform::postScroll(int32_t request) {
    PostMessageA(window_, WM_VSCROLL, static_cast<WPARAM>(request), 0);
}

void Win32Platform::postClose() {
    PostMessageA(window_, WM_CLOSE, 0, 0);
}

void Win32Platform::postQuit(int32_t exitCode) {
    PostQuitMessage(exitCode);
}

void Win32Platform::beginPaint() {
    paintDC_ = BeginPaint(window_, &paint_);
    painting_ = true;
}

void Win32Platform::endPaint() {
    EndPaint(window_, &paint_);
    painting_ = false;
    paintDC_ = nullptr;
}

// ---- Controls -----------------------------------------------------------------------------

Handle Win32Platform::createControl(ControlKind kind, int32_t id, const char* text, Rect area) {
    const char* className = "button";
    // Every control is a stop of the keyboard's Tab, in the order the core gives it.
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    switch (kind) {
    case ControlKind::EditField:
        className = "EDIT";
        style |= WS_BORDER | ES_AUTOHSCROLL | ES_NOHIDESEL;
        break;
    case ControlKind::OwnerDrawButton:
        style |= BS_OWNERDRAW;
        break;
    case ControlKind::BorderedOwnerDrawButton:
        style |= BS_OWNERDRAW; // its border is drawn with its face (WM_DRAWITEM)
        break;
    case ControlKind::PushButton:
        style |= BS_OWNERDRAW; // drawn here in the look's face and label font, not the system's
        break;
    case ControlKind::CheckBox:
        style |= BS_AUTOCHECKBOX;
        break;
    case ControlKind::IconButton:
        style |= BS_OWNERDRAW; // drawn here: the face, the picture, its embossed disabled look
        break;
    }
    int32_t slot = -1;
    for (int32_t i = 0; i < kMaxControls; ++i) {
        if (controls_[i] == nullptr) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        lastError_ = ERROR_NOT_ENOUGH_MEMORY;
        return 0;
    }
    HWND created =
        CreateWindowExA(0, className, text, style, area.left, area.top, area.right - area.left,
                        area.bottom - area.top, window_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (created == nullptr) {
        lastError_ = GetLastError();
        return 0;
    }
    if (kind == ControlKind::CheckBox || kind == ControlKind::EditField) {
        HFONT face =
            controlFont(kind == ControlKind::CheckBox ? kLabelFontPixels : kFieldFontPixels);
        SendMessageA(created, WM_SETFONT, reinterpret_cast<WPARAM>(face), FALSE);
    }
    controls_[slot] = created;
    kinds_[slot] = kind;
    images_[slot] = 0;
    editProcs_[slot] = nullptr;
    WNDPROC subclass = kind == ControlKind::EditField ? editFieldProc : buttonControlProc;
    editProcs_[slot] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(created, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass)));
    return slot + 1;
}

HFONT Win32Platform::controlFont(int32_t pixels) {
    HFONT& font = pixels == kLabelFontPixels ? labelFont_ : fieldFont_;
    if (font == nullptr) {
        font = CreateFontA(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           VARIABLE_PITCH | FF_SWISS, "DejaVu Sans");
    }
    return font;
}

void Win32Platform::destroyControl(Handle control) {
    if (HWND w = controlWindow(control)) {
        if (GetFocus() == w) {
            SetFocus(window_); // the page's keys go on working when a clicked hotword goes
        }
        DestroyWindow(w);
        controls_[control - 1] = nullptr;
        editProcs_[control - 1] = nullptr;
    }
}

void Win32Platform::showControl(Handle control, bool visible) {
    if (HWND w = controlWindow(control)) {
        ShowWindow(w, visible ? SW_SHOW : SW_HIDE);
        UpdateWindow(w);
    }
}

void Win32Platform::moveControl(Handle control, Rect area, bool repaint) {
    if (HWND w = controlWindow(control)) {
        // A control the layout has just shown was painted where it stood before: moved
        // without a repaint it would stay blank at its new place, so a visible one is always
        // painted again there.
        bool paint = repaint || IsWindowVisible(w) != FALSE;
        MoveWindow(w, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   paint ? TRUE : FALSE);
    }
}

void Win32Platform::focusControl(Handle control) {
    if (HWND w = controlWindow(control)) {
        SetFocus(w);
    }
}

void Win32Platform::enableControl(Handle control, bool enabled) {
    if (HWND w = controlWindow(control)) {
        if (!enabled && GetFocus() == w) {
            SetFocus(window_); // a disabled button loses the focus: the page keeps the keys
        }
        EnableWindow(w, enabled ? TRUE : FALSE);
        InvalidateRect(w, nullptr, FALSE);
    }
}

void Win32Platform::setEditLimit(Handle control, int32_t maxChars) {
    if (HWND w = controlWindow(control)) {
        SendMessageA(w, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
    }
}

int32_t Win32Platform::getControlText(Handle control, char* buffer, int32_t size) {
    if (size <= 0) {
        return 0;
    }
    buffer[0] = '\0';
    HWND w = controlWindow(control);
    return w == nullptr ? 0 : GetWindowTextA(w, buffer, size);
}

void Win32Platform::setCheck(Handle control, bool checked) {
    if (HWND w = controlWindow(control)) {
        SendMessageA(w, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

bool Win32Platform::getCheck(Handle control) {
    HWND w = controlWindow(control);
    return w != nullptr && (SendMessageA(w, BM_GETCHECK, 0, 0) & 0xFF) == BST_CHECKED;
}

void Win32Platform::setButtonImage(Handle control, Handle image) {
    if (HWND w = controlWindow(control)) {
        if (kinds_[control - 1] == ControlKind::IconButton) {
            images_[control - 1] = image;
            InvalidateRect(w, nullptr, FALSE);
        } else {
            SendMessageA(w, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap(image)));
        }
    }
}

// ---- Scroll bar ---------------------------------------------------------------------------

void Win32Platform::setScrollInfo(const ScrollInfo& info, uint32_t mask, bool redraw) {
    SCROLLINFO s{};
    s.cbSize = sizeof s;
    s.fMask = 0;
    if (mask & kScrollRange) {
        s.fMask |= SIF_RANGE;
    }
    if (mask & kScrollPage) {
        s.fMask |= SIF_PAGE;
    }
    if (mask & kScrollPos) {
        s.fMask |= SIF_POS;
    }
    if (mask & kScrollDisableNoScroll) {
        s.fMask |= SIF_DISABLENOSCROLL;
    }
    s.nMin = info.minimum;
    s.nMax = info.maximum;
    s.nPage = static_cast<UINT>(info.page < 0 ? 0 : info.page);
    s.nPos = info.position;
    SetScrollInfo(window_, SB_VERT, &s, redraw ? TRUE : FALSE);
}

ScrollInfo Win32Platform::getScrollInfo() {
    SCROLLINFO s{};
    s.cbSize = sizeof s;
    s.fMask = SIF_ALL;
    GetScrollInfo(window_, SB_VERT, &s);
    return ScrollInfo{s.nMin, s.nMax, static_cast<int32_t>(s.nPage), s.nPos, s.nTrackPos};
}

void Win32Platform::scrollWindow(int32_t dy, Rect area) {
    RECT r = toRECT(area);
    ScrollWindowEx(window_, 0, dy, &r, &r, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
}

// ---- Timer, clock, sound ------------------------------------------------------------------

void Win32Platform::setTimer(int32_t id, int32_t milliseconds) {
    SetTimer(window_, static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds), nullptr);
}

void Win32Platform::killTimer(int32_t id) {
    KillTimer(window_, static_cast<UINT_PTR>(id));
}

uint32_t Win32Platform::tickCount() {
    return GetTickCount();
}

void Win32Platform::playSound(const char* resourceName) {
    sounds_.play(instance_, resourceName);
}

void Win32Platform::stopSound() {
    sounds_.stop();
}

void Win32Platform::speak(const char* text, bool interrupt) {
    voice_.speak(text, interrupt);
}

void Win32Platform::stopSpeaking() {
    voice_.stop();
}

bool Win32Platform::speechAvailable() {
    return voice_.available();
}

} // namespace qm
