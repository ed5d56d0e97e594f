// The Windows backend's drawing: fonts and text measured and drawn, bitmaps loaded and
// drawn at any size, and the faces of the owner-drawn push and icon buttons in the look.

#include <vector>

#include "platform/control_look.h"
#include "platform/win32/win32_gdi.h"
#include "platform/win32/win32_platform.h"

namespace qm {

using win32::fillLook;
using win32::toColorref;
using win32::toRECT;
using win32::toRect;

// Draws the face from the look's fills, then the control's window text over it. SaveDC and
// RestoreDC bracket the font, background mode and text colour, so the caller's DC gets these back
// as they were.
void Win32Platform::drawPushButton(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    Rect r = toRect(item.rcItem);
    bool pressed = (item.itemState & ODS_SELECTED) != 0;
    bool enabled = (item.itemState & ODS_DISABLED) == 0;
    look::Fill fills[look::kMaxFills];
    fillLook(dc, fills, look::pushButtonFills(r, pressed, fills));
    char label[kMaxLabel] = {};
    GetWindowTextA(item.hwndItem, label, kMaxLabel);
    int32_t shift = pressed ? 1 : 0;
    // The label's box is the button less one pixel on each side, moved one pixel right and down
    // while pressed: a button of 0, 0, 80, 24 gives 1, 1, 79, 23 at rest and 2, 2, 80, 24 pressed.
    RECT face{r.left + 1 + shift, r.top + 1 + shift, r.right - 1 + shift, r.bottom - 1 + shift};
    int saved = SaveDC(dc);
    SelectObject(dc, controlFont(kLabelFontPixels));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, toColorref(enabled ? look::kBlack : look::kShadow));
    DrawTextA(dc, label, -1, &face, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    RestoreDC(dc, saved);
}

// The handle must be a live control's, since it indexes images_ unchecked; windowProc calls this
// only for a handle that handleOf found.
void Win32Platform::drawIconButton(Handle handle, const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    Rect r = toRect(item.rcItem);
    bool pressed = (item.itemState & ODS_SELECTED) != 0;
    bool enabled = (item.itemState & ODS_DISABLED) == 0;
    look::Fill fills[look::kMaxFills];
    fillLook(dc, fills, look::pushButtonFills(r, pressed, fills));
    // At the zoom's scale, stretched once with the smooth filter.
    HBITMAP picture =
        imageScale_ != 100 ? scaledImage(images_[handle - 1]) : bitmap(images_[handle - 1]);
    BITMAP info{};
    // A button that has been given no image holds handle 0, for which bitmap returns nullptr: it
    // keeps its bare face.
    if (picture == nullptr || GetObjectA(picture, sizeof info, &info) == 0) {
        return;
    }
    Rect clip{};
    Rect at = look::iconPicturePlace(r, info.bmWidth, info.bmHeight, pressed, &clip);
    int saved = SaveDC(dc);
    // The clip holds for both the plain copy and the single pixels set below, until RestoreDC
    // lifts it.
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, picture);
    if (enabled) {
        BitBlt(dc, at.left, at.top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    } else {
        // The picture's pixels as 32-bit colours, top row first.
        std::vector<uint32_t> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
        BITMAPINFO format{};
        format.bmiHeader.biSize = sizeof format.bmiHeader;
        format.bmiHeader.biWidth = info.bmWidth;
        // A negative height asks for the rows from the top down, so that row y starts at y *
        // bmWidth; a positive one would give the picture upside down. Rows of 32-bit pixels need
        // no padding, so width times height entries are enough.
        format.bmiHeader.biHeight = -info.bmHeight;
        format.bmiHeader.biPlanes = 1;
        format.bmiHeader.biBitCount = 32;
        format.bmiHeader.biCompression = BI_RGB;
        SelectObject(memory, previous); // GetDIBits wants the bitmap out of any context
        // Null marks that the picture is already out of the memory context, so the step before
        // DeleteDC is skipped.
        previous = nullptr;
        if (GetDIBits(dc, picture, 0, static_cast<UINT>(info.bmHeight), pixels.data(), &format,
                      DIB_RGB_COLORS) != 0) {
            auto colour = [&](int32_t x, int32_t y) {
                // Blue is in the lowest byte: 0x00C08040 gives red C0, green 80, blue 40. In a
                // picture 16 wide, x 3 and y 2 read entry 35.
                uint32_t p = pixels[static_cast<size_t>(y) * info.bmWidth + x];
                return look::Colour{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                    static_cast<uint8_t>(p)};
            };
            // The top left pixel stands for the background; only pixels that stand out from it are
            // drawn.
            look::Colour background = colour(0, 0);
            // The disabled look is the picture's shape twice: first in white, one pixel right and
            // down, then in the shadow colour at its own place. The order matters, as the white
            // would otherwise cover parts of the shadow.
            for (int32_t pass = 0; pass < 2; ++pass) {
                int32_t d = pass == 0 ? 1 : 0;
                COLORREF ink = toColorref(pass == 0 ? look::kWhite : look::kShadow);
                for (int32_t y = 0; y < info.bmHeight; ++y) {
                    for (int32_t x = 0; x < info.bmWidth; ++x) {
                        if (look::standsOut(background, colour(x, y))) {
                            SetPixelV(dc, at.left + x + d, at.top + y + d, ink);
                        }
                    }
                }
            }
        }
    }
    if (previous != nullptr) {
        SelectObject(memory, previous);
    }
    DeleteDC(memory);
    RestoreDC(dc, saved);
}

// ---- Fonts and text -----------------------------------------------------------------------

Handle Win32Platform::createFont(int32_t height, int32_t weight) {
    // The system's stock variable-width font supplies everything but weight and height. The handle
    // is the slot's index plus one, which leaves 0 to mean failure.
    LOGFONTA description{};
    GetObjectA(GetStockObject(ANSI_VAR_FONT), sizeof description, &description);
    description.lfWeight = weight;
    description.lfHeight = height;
    HFONT created = CreateFontIndirectA(&description);
    if (created == nullptr) {
        return 0;
    }
    for (int32_t i = 0; i < kMaxFonts; ++i) {
        if (fonts_[i] == nullptr) {
            fonts_[i] = created;
            return i + 1;
        }
    }
    // No slot is free: nothing would own the font, so it is deleted here.
    DeleteObject(created);
    return 0;
}

// A handle out of range or already deleted is ignored. The freed slot is open to the next
// createFont, so a handle kept after this may come to name another font.
void Win32Platform::deleteFont(Handle handle) {
    if (HFONT f = font(handle)) {
        DeleteObject(f);
        fonts_[handle - 1] = nullptr;
    }
}

TextMetrics Win32Platform::defaultFontMetrics() {
    HDC dc = GetDC(window_);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    ReleaseDC(window_, dc);
    return TextMetrics{metrics.tmHeight, metrics.tmAveCharWidth};
}

// Measures in a memory context of its own, so it works outside a paint too. With an unknown handle
// the context's default font is measured.
Size Win32Platform::measureText(Handle handle, const char* text, int32_t length) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = font(handle) != nullptr ? SelectObject(dc, font(handle)) : nullptr;
    SIZE extent{};
    GetTextExtentPoint32A(dc, text, length, &extent);
    if (previous != nullptr) {
        SelectObject(dc, previous);
    }
    DeleteDC(dc);
    return Size{extent.cx, extent.cy};
}

void Win32Platform::drawText(Surface surface, Handle handle, const char* text, int32_t length,
                             Rect area, uint32_t flags) {
    // There is a context only between beginPaint and endPaint for the main surface, or during
    // onDrawItem for that item's; at other times nothing is drawn.
    HDC dc = surfaceDC(surface);
    if (dc == nullptr) {
        return;
    }
    HGDIOBJ previous = font(handle) != nullptr ? SelectObject(dc, font(handle)) : nullptr;
    int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT r = toRECT(area);
    DrawTextA(dc, text, length, &r, flags);
    SetBkMode(dc, oldMode);
    if (previous != nullptr) {
        SelectObject(dc, previous);
    }
}

void Win32Platform::invertRect(Surface surface, Rect area) {
    if (HDC dc = surfaceDC(surface)) {
        RECT r = toRECT(area);
        InvertRect(dc, &r);
    }
}

// ---- Bitmaps ------------------------------------------------------------------------------

Handle Win32Platform::loadBitmap(uint16_t resourceId) {
    HBITMAP loaded = LoadBitmapA(instance_, MAKEINTRESOURCEA(resourceId));
    if (loaded == nullptr) {
        return 0;
    }
    // The search starts after the slot filled last and wraps round, so a slot just freed is not
    // taken again at once while others are free. With 8 slots and nextBitmap_ at 6, it tries 6, 7,
    // 0, 1 and so on.
    for (int32_t n = 0; n < kMaxBitmaps; ++n) {
        int32_t i = (nextBitmap_ + n) % kMaxBitmaps;
        if (bitmaps_[i] == nullptr) {
            bitmaps_[i] = loaded;
            nextBitmap_ = (i + 1) % kMaxBitmaps;
            return i + 1;
        }
    }
    DeleteObject(loaded);
    return 0;
}

// On false, size is left untouched.
bool Win32Platform::bitmapSize(Handle handle, Size* size) {
    BITMAP info{};
    if (bitmap(handle) == nullptr || GetObjectA(bitmap(handle), sizeof info, &info) == 0) {
        return false;
    }
    *size = Size{info.bmWidth, info.bmHeight};
    return true;
}

void Win32Platform::drawBitmap(Surface surface, Handle handle, int32_t x, int32_t y, int32_t width,
                               int32_t height) {
    HDC dc = surfaceDC(surface);
    if (dc == nullptr || bitmap(handle) == nullptr) {
        return;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, bitmap(handle));
    Size own{0, 0};
    if (bitmapSize(handle, &own) && (own.width != width || own.height != height)) {
        // Another size than its own (the zoom, a screen of more than 96 dpi): stretched
        // with the smooth filter.
        int oldMode = SetStretchBltMode(dc, HALFTONE);
        // Windows asks for the brush origin to be set again after HALFTONE is chosen, or the brush
        // pattern may be misaligned.
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchBlt(dc, x, y, width, height, memory, 0, 0, own.width, own.height, SRCCOPY);
        SetStretchBltMode(dc, oldMode);
    } else {
        BitBlt(dc, x, y, width, height, memory, 0, 0, SRCCOPY);
    }
    // A bitmap can be selected into only one context at a time, and cannot be deleted while
    // selected, so it is taken out before the context goes.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

void Win32Platform::deleteBitmap(Handle handle) {
    if (HBITMAP b = bitmap(handle)) {
        DeleteObject(b);
        bitmaps_[handle - 1] = nullptr;
        // The scaled copy shares its bitmap's index and goes with it; left behind, it would sit in
        // a slot that a later loadBitmap can give to another picture.
        if (scaledImages_[handle - 1] != nullptr) {
            DeleteObject(scaledImages_[handle - 1]);
            scaledImages_[handle - 1] = nullptr;
        }
    }
}

} // namespace qm
