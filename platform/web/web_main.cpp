// The web reader's entry points. The page's script calls `qm_start` once the typeface,
// the pictures and the saved-state lock are ready; from then on each browser event comes
// in through one of these functions, and the script runs `qm_pump` after it, as the idle
// loop of a desktop program would. When the window has gone (the Exit command, or the
// page being left) the saved state is written back and the script is told the exit code.

#include <emscripten.h>

#include <new>

#include "platform/web/web_platform.h"
#include "shell/reader.h"

namespace qm {
// The book's tables, compiled by bookc with this name (scripts/build-web.sh).
extern const Book kWebBook;
} // namespace qm

// clang-format off
EM_JS(void, js_ended, (int exitCode), { QMWeb.ended(exitCode); });
// clang-format on

namespace {

qm::WebPlatform platform;
alignas(qm::Reader) unsigned char readerStorage[sizeof(qm::Reader)];
qm::Reader* reader = nullptr;
bool running = false;

// The event loop has ended: write the state back, once.
void finish() {
    if (!running || reader == nullptr) {
        return;
    }
    running = false;
    int32_t code = qm::shutDown(*reader);
    js_ended(code);
}

} // namespace

extern "C" {

// Starts the reader. lockHeld: this page holds the saved-state lock. Returns the exit
// code when the reader does not start (the book is held elsewhere), or -1 while it runs.
EMSCRIPTEN_KEEPALIVE int qm_start(int lockHeld, int osMajor, int osMinor) {
    if (reader != nullptr) {
        return -1;
    }
    platform.setLockHeld(lockHeld != 0);
    platform.setOsVersion(osMajor, osMinor);
    reader = new (readerStorage) qm::Reader(qm::kWebBook, platform);
    int32_t exitCode = 0;
    if (!qm::startUp(*reader, &exitCode)) {
        js_ended(exitCode);
        return exitCode;
    }
    running = true;
    return -1;
}

// The name of the reader's single-instance lock: the window class, as on the desktop.
EMSCRIPTEN_KEEPALIVE const char* qm_className() {
    return qm::kWindowClassName;
}

// The page's pixels were lost (the screen's pixel ratio changed): paint it all again.
// The paragraph number of the page shown, or -1 before the reader starts (the script
// fetches the pictures of the pages it leads to).
EMSCRIPTEN_KEEPALIVE int qm_currentParagraph() {
    return reader != nullptr && running ? reader->state.currentParagraph : -1;
}

EMSCRIPTEN_KEEPALIVE void qm_repaint() {
    if (running && platform.windowExists()) {
        platform.invalidate();
    }
}

EMSCRIPTEN_KEEPALIVE void qm_pump() {
    if (!running) {
        return;
    }
    platform.pump();
    if (platform.quitPosted()) {
        finish();
    }
}

EMSCRIPTEN_KEEPALIVE void qm_command(int id, int notification) {
    if (running && platform.windowExists()) {
        platform.events()->onCommand(static_cast<uint32_t>(id),
                                     static_cast<uint32_t>(notification));
    }
}

EMSCRIPTEN_KEEPALIVE int qm_keyDown(int key) {
    if (running && platform.windowExists()) {
        return platform.events()->onKeyDown(key) ? 1 : 0;
    }
    return 0;
}

EMSCRIPTEN_KEEPALIVE int qm_editKey(int fieldId, int key) {
    if (running && platform.windowExists()) {
        return platform.events()->onEditKey(fieldId, key) ? 1 : 0;
    }
    return 0;
}

EMSCRIPTEN_KEEPALIVE void qm_timer(int id) {
    if (running && platform.windowExists()) {
        platform.events()->onTimer(id);
    }
}

EMSCRIPTEN_KEEPALIVE void qm_vscroll(int request) {
    if (running && platform.windowExists()) {
        platform.events()->onVScroll(request);
    }
}

EMSCRIPTEN_KEEPALIVE void qm_trackThumb(int position) {
    if (running) {
        platform.trackThumb(position);
    }
}

// An owner-drawn button (the control `handle` with identifier id) needs its face drawn on
// its own surface, width by height pixels.
EMSCRIPTEN_KEEPALIVE void qm_drawItem(int handle, int id, int width, int height) {
    if (running && platform.windowExists()) {
        platform.events()->onDrawItem(id, handle, qm::Rect{0, 0, width, height});
    }
}

// The page has been hidden: a browser may discard a hidden page without telling it, so the
// state is written now, as it would be at exit, and the reader goes on.
EMSCRIPTEN_KEEPALIVE void qm_checkpoint() {
    if (!running || !platform.windowExists()) {
        return;
    }
    qm::shutDown(*reader);
    platform.reopenStateFile();
}

// The page is being left (closed, reloaded, navigated away): the window closes and the
// state is written at once, while the page can still store it.
EMSCRIPTEN_KEEPALIVE void qm_close() {
    if (!running) {
        return;
    }
    platform.destroyWindow();
    finish();
}

// The font files the page's text is measured with (0 regular, 1 bold): the script copies
// each into the buffer and reports its size. Returns 1 when the file's tables were read.
EMSCRIPTEN_KEEPALIVE uint8_t* qm_fontBuffer(int face) {
    return platform.fontBuffer(face);
}

EMSCRIPTEN_KEEPALIVE int qm_fontLoaded(int face, int size) {
    return platform.fontLoaded(face, size) ? 1 : 0;
}

// Test entry: the layout dump of the page on show (where each piece of the page and each
// control was put), as text. The first call switches the dump on; each call paints the page
// again first, so that the dump describes the page as it stands.
EMSCRIPTEN_KEEPALIVE const char* qm_layoutDump() {
    static char text[64 * 1024];
    text[0] = '\0';
    if (!running || !platform.windowExists()) {
        return text;
    }
    reader->layoutDump.enabled = 1;
    platform.invalidate();
    platform.update();
    qm::formatLayoutDump(*reader, text, static_cast<int32_t>(sizeof text));
    return text;
}

// Test entry: shows paragraph `paragraph` as a page of the story, or built-in screen
// `screen` when paragraph is 0, or runs command -paragraph (a menu or icon command) when it
// is negative, with the opening sequence stopped (as the desktop program's page renderer
// does). Returns 0 when there is no such page.
EMSCRIPTEN_KEEPALIVE int qm_showPage(int paragraph, int screen) {
    if (!running || !platform.windowExists()) {
        return 0;
    }
    reader->platform.killTimer(qm::kOpeningTimerId);
    reader->state.pendingScreen = qm::kScreenNone;
    if (paragraph == 0) {
        qm::ShowSpecialScreen(*reader, screen);
        return 1;
    }
    if (paragraph < 0) {
        platform.events()->onCommand(static_cast<uint32_t>(-paragraph), 0);
        return 1;
    }
    if (paragraph < 1 || paragraph > reader->book.text.paragraphCount) {
        return 0;
    }
    qm::GoToParagraph(*reader, static_cast<int16_t>(paragraph), qm::kGoStory);
    return 1;
}

} // extern "C"
