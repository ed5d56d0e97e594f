// Conversions between the core's records and the graphics device interface's, shared by
// the Windows backend's files.
#pragma once

#include <windows.h>

#include "platform/control_look.h"
#include "platform/platform.h"

namespace qm::win32 {

// The core's rectangle as the system's (the same edges, right and bottom exclusive).
inline RECT toRECT(const Rect& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

// The system's rectangle as the core's.
inline Rect toRect(const RECT& r) {
    return Rect{r.left, r.top, r.right, r.bottom};
}

// A colour of the look as the system's.
inline COLORREF toColorref(look::Colour c) {
    return RGB(c.r, c.g, c.b);
}

// Fills each of the look's count areas with its colour, in order, on dc (with the DC
// brush, whose colour it leaves changed).
inline void fillLook(HDC dc, const look::Fill* fills, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        RECT r = toRECT(fills[i].area);
        SetDCBrushColor(dc, toColorref(fills[i].colour));
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    }
}

} // namespace qm::win32
