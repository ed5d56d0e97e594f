// The screen's resolution as the X server gives it. Kept apart from the rest of the
// backend: the X headers define names (None, Bool, Status) that its own headers use.

#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_internal.h"

namespace qm::sdl {

namespace {

constexpr int32_t kDpiStep = 24;
constexpr const char* kXftDpi = "Xft.dpi:";

} // namespace

int32_t measuredDpi(double dpi) {
    auto steps = static_cast<int32_t>(std::lround(dpi / kDpiStep));
    return std::max(steps, 2) * kDpiStep;
}

int32_t x11ScreenDpi(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
        return 0;
    }
    Display* display = info.info.x11.display;
    if (const char* resources = XResourceManagerString(display)) {
        // One resource a line: "Xft.dpi:\t192".
        for (const char* at = std::strstr(resources, kXftDpi); at != nullptr;
             at = std::strstr(at + 1, kXftDpi)) {
            if (at == resources || at[-1] == '\n') {
                double chosen = std::atof(at + std::strlen(kXftDpi));
                if (chosen >= kMinimumScreenDpi && chosen <= kMaximumScreenDpi) {
                    return static_cast<int32_t>(std::lround(chosen));
                }
            }
        }
    }
    int screen = DefaultScreen(display);
    int pixels = DisplayHeight(display, screen);
    int millimetres = DisplayHeightMM(display, screen);
    if (pixels <= 0 || millimetres <= 0) {
        return 0;
    }
    double dpi = pixels * 25.4 / millimetres;
    return dpi >= kMinimumScreenDpi && dpi <= kMaximumScreenDpi ? measuredDpi(dpi) : 0;
}

} // namespace qm::sdl
