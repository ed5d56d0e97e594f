// How a desktop session ends besides the window's own close: the signals that ask the
// program to end, and the display going away under it.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_platform.h"

// Last: Xlib's macros (None, Bool, Status) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace qm {

namespace {

// SDL turns SIGINT and SIGTERM into SDL_QUIT with a handler of its own; a hangup (the
// terminal closed, the session ending) is sent on to that handler as a SIGTERM, so that
// it ends the session the same way.
void (*gTermHandler)(int) = nullptr;

void onHangup(int) {
    if (gTermHandler != nullptr) {
        gTermHandler(SIGTERM);
    }
}

// The one platform whose display is watched (the process has one display connection).
SdlPlatform* gDisplayPlatform = nullptr;
// The process that watches it. SDL shows a message box from a child process of its own,
// forked with this handler; a child that loses the display ends quietly and leaves the
// session (its saved state, its word on standard error) to the process it was forked from.
pid_t gDisplayProcess = 0;

int onDisplayIoError(Display*) {
    if (getpid() != gDisplayProcess) {
        _exit(1);
    }
    if (gDisplayPlatform != nullptr) {
        gDisplayPlatform->displayGone(); // does not return
    }
    _exit(1);
}

// SDL wakes its waiting event loop with a message sent to the window from a connection
// of its own; one that reaches the server just after the window was destroyed fails with
// BadWindow. Xlib's default handler would end the program for it (and its exit() would
// then wait on the display), so that one error is dropped; any other goes on to the
// handler that was there before.
XErrorHandler gPreviousErrorHandler = nullptr;

int onDisplayError(Display* display, XErrorEvent* error) {
    static bool inside = false; // a handler before this one that calls back in
    if (inside || (error->error_code == BadWindow && error->request_code == X_SendEvent)) {
        return 0;
    }
    inside = true;
    int result = gPreviousErrorHandler != nullptr ? gPreviousErrorHandler(display, error) : 0;
    inside = false;
    return result;
}

} // namespace

void SdlPlatform::watchSessionEnd() {
    struct sigaction term {};
    struct sigaction hangup {};
    if (sigaction(SIGTERM, nullptr, &term) == 0 && sigaction(SIGHUP, nullptr, &hangup) == 0 &&
        (term.sa_flags & SA_SIGINFO) == 0 && term.sa_handler != SIG_DFL &&
        term.sa_handler != SIG_IGN && hangup.sa_handler == SIG_DFL) {
        // A hangup that was ignored when the program started (nohup) stays ignored.
        gTermHandler = term.sa_handler;
        struct sigaction mine {};
        mine.sa_handler = onHangup;
        sigemptyset(&mine.sa_mask);
        if (sigaction(SIGHUP, &mine, nullptr) == 0) {
            hangupHandled_ = true;
        }
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
        // Once SDL has opened the display: its own handlers are set by then, and the one
        // for protocol errors (which ends up in Xlib's) is the one passed on to.
        watchDisplay();
        XErrorHandler previous = XSetErrorHandler(onDisplayError);
        if (previous != onDisplayError) {
            gPreviousErrorHandler = previous;
        }
    }
}

void SdlPlatform::watchDisplay() {
    // Xlib's own handler for a lost display calls exit(), whose static destructors would
    // wait forever on the display that is gone. It is replaced before SDL opens the
    // display, which may be lost while SDL is still starting, and again after; it
    // matters only where Xlib is used.
    gDisplayPlatform = this;
    gDisplayProcess = getpid();
    XSetIOErrorHandler(onDisplayIoError);
}

void SdlPlatform::unwatchSessionEnd() {
    if (hangupHandled_) {
        struct sigaction hangup {};
        hangup.sa_handler = SIG_DFL;
        sigemptyset(&hangup.sa_mask);
        sigaction(SIGHUP, &hangup, nullptr);
        hangupHandled_ = false;
    }
    if (gDisplayPlatform == this) {
        gDisplayPlatform = nullptr;
    }
}

void SdlPlatform::displayGone() {
    // Nothing may talk to the display again, and SDL is not torn down: its teardown
    // waits on the display. Message boxes go to standard error from here on.
    displayLost_ = true;
    static bool once = false;
    if (once) {
        _exit(1); // the display failed again while the hook ran
    }
    once = true;
    std::fprintf(stderr, "The connection to the display was lost.\n");
    int32_t code = 1;
    if (displayLostHook_ != nullptr) {
        code = displayLostHook_(displayLostContext_);
    } else {
        closeStateFile();
    }
    std::fflush(stderr);
    _exit(code);
}

} // namespace qm
