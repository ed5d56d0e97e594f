// The X input method opened for the answer fields. Kept apart from the rest of the backend:
// the X headers define names (None, Bool, Status) that its own headers use.

#include "platform/sdl/sdl_input_method.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace qm::sdl {

bool InputMethod::wanted() {
    const char* modifiers = std::getenv("XMODIFIERS");
    const char* named = modifiers != nullptr ? std::strstr(modifiers, "@im=") : nullptr;
    if (named == nullptr) {
        return true;
    }
    named += 4;
    for (const char* own : {"none", "ibus", "fcitx"}) {
        size_t n = std::strlen(own);
        if (std::strncmp(named, own, n) == 0 && (named[n] == '\0' || named[n] == '@')) {
            return true;
        }
    }
    return false;
}

bool InputMethod::open(SDL_Window* window) {
    if (context_ != nullptr) {
        return true;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr) {
        return false;
    }
    Display* display = info.info.x11.display;
    // The locale's method and table, as SDL opens its own: the locale set from the
    // environment for the while, the built-in method (no server), then all put back.
    std::string locale = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "");
    if (!XSupportsLocale()) {
        std::setlocale(LC_CTYPE, "C");
    }
    const char* before = XSetLocaleModifiers(nullptr);
    std::string modifiers = before != nullptr ? before : "";
    XSetLocaleModifiers("@im=none");
    XIM method = XOpenIM(display, nullptr, nullptr, nullptr);
    XSetLocaleModifiers(modifiers.c_str());
    std::setlocale(LC_CTYPE, locale.c_str());
    if (method == nullptr) {
        return false;
    }
    // The context's keys name a window of its own, so that a finished sequence, which the
    // method hands back as a key of no key code, goes to no window of SDL's.
    Window own = XCreateSimpleWindow(display, info.info.x11.window, 0, 0, 1, 1, 0, 0, 0);
    XIC context = XCreateIC(method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                            XNClientWindow, own, XNFocusWindow, own, nullptr);
    if (context == nullptr) {
        XDestroyWindow(display, own);
        XCloseIM(method);
        return false;
    }
    XSetICFocus(context);
    XFlush(display);
    display_ = display;
    window_ = own;
    method_ = method;
    context_ = context;
    return true;
}

void InputMethod::close() {
    if (context_ != nullptr) {
        XDestroyIC(context_);
        XCloseIM(method_);
        XDestroyWindow(static_cast<Display*>(display_), window_);
        XFlush(static_cast<Display*>(display_));
    }
    context_ = nullptr;
    method_ = nullptr;
    display_ = nullptr;
    window_ = 0;
    texts_.clear();
}

bool InputMethod::filter(SDL_Event* event, bool active) {
    if (event->type == SDL_SYSWMEVENT) {
        swallow_ = false;
        if (context_ == nullptr || event->syswm.msg == nullptr ||
            event->syswm.msg->subsystem != SDL_SYSWM_X11) {
            return false;
        }
        XEvent* x = &event->syswm.msg->msg.x11.event;
        if (x->type == KeyPress && x->xkey.window == window_ && x->xkey.keycode == 0) {
            char text[64];
            KeySym symbol = 0;
            Status status = 0;
            int n = Xutf8LookupString(context_, &x->xkey, text, sizeof text - 1, &symbol, &status);
            if ((status == XLookupChars || status == XLookupBoth) && n > 0) {
                texts_.emplace_back(text, static_cast<size_t>(n));
                return true;
            }
            return false;
        }
        if (active && x->type == KeyPress && x->xkey.window != window_) {
            XEvent key = *x;
            key.xkey.window = window_;
            swallow_ = XFilterEvent(&key, window_) == True;
        }
        return false;
    }
    // The type first: the other threads push only events of other types, and never read
    // what the event thread writes.
    if ((event->type == SDL_KEYDOWN || event->type == SDL_TEXTINPUT) && swallow_) {
        return false;
    }
    return true;
}

std::string InputMethod::composed(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr || texts_.empty()) {
        return std::string();
    }
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type != KeyPress || x.xkey.window != window_ || x.xkey.keycode != 0) {
        return std::string();
    }
    std::string text = std::move(texts_.front());
    texts_.pop_front();
    return text;
}

} // namespace qm::sdl
