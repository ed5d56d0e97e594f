/*
 * Runs the reader's window, controls, sound and saved state in a browser page by passing each
 * request to the script object `QMWeb` and keeping in C++ the state that decides when events fire.
 * Window creation comes first: painting, posted events and controls do nothing or fail without a
 * window. Invalid areas and posted events are only recorded, and the script is asked for a pump,
 * which delivers the queue and then paints once. Text is measured from font files loaded here when
 * both faces are present, otherwise by the script. The saved-state functions share one open flag
 * and one remembered name, and opening needs the page's lock.
 */
#include "platform/web/web_platform.h"

#include <emscripten.h>

#include <cstdio>
#include <cstring>

// The script layer's side of each call (platform/web/js/*.js, object `QMWeb` in bridge.js).
// Texts cross as pointers and byte lengths; the layer decodes them as UTF-8.

// clang-format off
EM_JS(void, js_messageBox, (const char* text, const char* caption), {
    QMWeb.messageBox(UTF8ToString(text), caption ? UTF8ToString(caption) : null);
});
EM_JS(int, js_confirm, (const char* text, const char* caption), {
    return QMWeb.confirm(UTF8ToString(text), caption ? UTF8ToString(caption) : null) ? 1 : 0;
});
EM_JS(int, js_screenHeight, (), { return QMWeb.screenHeight(); });
// Pointers arrive as byte addresses, while `HEAP32` is indexed in 32-bit words, hence the shift by
// 2: address 1024 is word 256, and the next int is word 257. When the script gives no size, the
// result is 0 and `clientSize` is left unwritten.
EM_JS(int, js_createWindow, (const char* title, int left, int top, int right, int bottom,
                             const char* menuTitle, const int* ids, const char** texts,
                             int count, int* clientSize), {
    var items = [];
    for (var i = 0; i < count; i++) {
        items.push({id: HEAP32[(ids >> 2) + i], text: UTF8ToString(HEAP32[(texts >> 2) + i])});
    }
    var size = QMWeb.createWindow(UTF8ToString(title), left, top, right, bottom,
                                  menuTitle ? UTF8ToString(menuTitle) : "", items);
    if (!size) return 0;
    HEAP32[clientSize >> 2] = size.width;
    HEAP32[(clientSize >> 2) + 1] = size.height;
    return 1;
});
EM_JS(void, js_showWindow, (), { QMWeb.showWindow(); });
EM_JS(void, js_destroyWindow, (), { QMWeb.destroyWindow(); });
EM_JS(void, js_requestPump, (), { QMWeb.requestPump(); });
EM_JS(void, js_beginPaint, (int left, int top, int right, int bottom), {
    QMWeb.beginPaint(left, top, right, bottom);
});
EM_JS(void, js_endPaint, (), { QMWeb.endPaint(); });
EM_JS(int, js_createFont, (int height, int weight), { return QMWeb.createFont(height, weight); });
EM_JS(void, js_deleteFont, (int font), { QMWeb.deleteFont(font); });
EM_JS(void, js_defaultFontMetrics, (int* out), {
    var m = QMWeb.defaultFontMetrics();
    HEAP32[out >> 2] = m.height;
    HEAP32[(out >> 2) + 1] = m.averageCharWidth;
});
EM_JS(void, js_measureText, (int font, const char* text, int length, int* out), {
    var size = QMWeb.measureText(font, UTF8ToString(text, length));
    HEAP32[out >> 2] = size.width;
    HEAP32[(out >> 2) + 1] = size.height;
});
EM_JS(void, js_drawText, (int surface, int font, const char* text, int length, int left,
                          int top, int right, int bottom, unsigned flags), {
    QMWeb.drawText(surface, font, UTF8ToString(text, length), left, top, right, bottom, flags);
});
EM_JS(void, js_invertRect, (int surface, int left, int top, int right, int bottom), {
    QMWeb.invertRect(surface, left, top, right, bottom);
});
EM_JS(int, js_loadBitmap, (int resourceId), { return QMWeb.loadBitmap(resourceId); });
EM_JS(int, js_bitmapSize, (int bitmap, int* out), {
    var size = QMWeb.bitmapSize(bitmap);
    if (!size) return 0;
    HEAP32[out >> 2] = size.width;
    HEAP32[(out >> 2) + 1] = size.height;
    return 1;
});
EM_JS(void, js_drawBitmap, (int surface, int bitmap, int x, int y, int width, int height), {
    QMWeb.drawBitmap(surface, bitmap, x, y, width, height);
});
EM_JS(void, js_deleteBitmap, (int bitmap), { QMWeb.deleteBitmap(bitmap); });
EM_JS(int, js_createControl, (int kind, int id, const char* text, int left, int top,
                              int right, int bottom), {
    return QMWeb.createControl(kind, id, UTF8ToString(text), left, top, right, bottom);
});
EM_JS(void, js_destroyControl, (int control), { QMWeb.destroyControl(control); });
EM_JS(void, js_showControl, (int control, int visible), {
    QMWeb.showControl(control, visible != 0);
});
EM_JS(void, js_moveControl, (int control, int left, int top, int right, int bottom), {
    QMWeb.moveControl(control, left, top, right, bottom);
});
EM_JS(void, js_focusControl, (int control), { QMWeb.focusControl(control); });
EM_JS(void, js_enableControl, (int control, int enabled), {
    QMWeb.enableControl(control, enabled != 0);
});
EM_JS(void, js_setEditLimit, (int control, int maxChars), {
    QMWeb.setEditLimit(control, maxChars);
});
// `stringToUTF8` writes at most `size` bytes, the closing NUL included, and returns the count
// without it. A null text from the script becomes -1, which keeps it apart from an empty text,
// whose count is 0.
EM_JS(int, js_getControlText, (int control, char* buffer, int size), {
    var text = QMWeb.getControlText(control);
    if (text === null) return -1;
    return stringToUTF8(text, buffer, size);
});
EM_JS(void, js_setCheck, (int control, int checked), { QMWeb.setCheck(control, checked != 0); });
EM_JS(int, js_getCheck, (int control), { return QMWeb.getCheck(control) ? 1 : 0; });
EM_JS(void, js_clickControl, (int control), { QMWeb.clickControl(control); });
EM_JS(void, js_setButtonImage, (int control, int bitmap), {
    QMWeb.setButtonImage(control, bitmap);
});
EM_JS(void, js_showScrollBar, (int minimum, int maximum, int page, int position, int enabled), {
    QMWeb.showScrollBar(minimum, maximum, page, position, enabled != 0);
});
EM_JS(void, js_scrollWindow, (int dy, int left, int top, int right, int bottom), {
    QMWeb.scrollWindow(dy, left, top, right, bottom);
});
EM_JS(void, js_setTimer, (int id, int milliseconds), { QMWeb.setTimer(id, milliseconds); });
EM_JS(void, js_killTimer, (int id), { QMWeb.killTimer(id); });
// The shift by zero turns the script's number into an unsigned 32-bit integer, dropping a fraction
// and wrapping at 2^32, so it fits the return type.
EM_JS(unsigned, js_tickCount, (), { return QMWeb.tickCount() >>> 0; });
EM_JS(void, js_playSound, (const char* name), { QMWeb.playSound(UTF8ToString(name)); });
EM_JS(void, js_stopSound, (), { QMWeb.stopSound(); });
EM_JS(void, js_speak, (const char* text, int interrupt), {
    QMWeb.speak(UTF8ToString(text), interrupt != 0);
});
EM_JS(void, js_stopSpeaking, (), { QMWeb.stopSpeaking(); });
EM_JS(int, js_speechAvailable, (), { return QMWeb.speechAvailable() ? 1 : 0; });
EM_JS(int, js_stateExists, (const char* name), {
    return QMWeb.stateExists(UTF8ToString(name)) ? 1 : 0;
});
EM_JS(int, js_stateCreate, (const char* name), {
    return QMWeb.stateCreate(UTF8ToString(name)) ? 1 : 0;
});
// Copies no more than the caller's buffer holds: a 100-byte entry read with size 72 gives the
// first 72 bytes and returns 72. A missing entry returns 0, the same as an empty one.
EM_JS(int, js_stateRead, (const char* name, unsigned char* buffer, int size), {
    var bytes = QMWeb.stateRead(UTF8ToString(name));
    if (bytes === null) return 0;
    var n = Math.min(bytes.length, size);
    HEAPU8.set(bytes.subarray(0, n), buffer);
    return n;
});
// `slice` makes a copy, where `subarray` would give a view of the program's memory. The script can
// therefore keep the bytes after the caller's buffer has changed.
EM_JS(int, js_stateWrite, (const char* name, const unsigned char* data, int size), {
    return QMWeb.stateWrite(UTF8ToString(name), HEAPU8.slice(data, data + size)) ? 1 : 0;
});
// The settings text, as UTF-8 into buffer (size bytes, NUL included); -1 when none is kept.
EM_JS(int, js_settingsRead, (char* buffer, int size), {
    var text = QMWeb.settingsRead();
    if (text === null) return -1;
    stringToUTF8(text, buffer, size);
    return Math.min(lengthBytesUTF8(text), size - 1);
});
EM_JS(int, js_settingsWrite, (const char* text, int length), {
    return QMWeb.settingsWrite(UTF8ToString(text, length)) ? 1 : 0;
});
// clang-format on

namespace qm {

namespace {

// The smallest rectangle around both, which may take in ground that belongs to neither:
// {0,0,10,10} with {20,20,30,30} gives {0,0,30,30}. An empty rectangle is not ignored and would
// still stretch the result, so `addInvalid` drops empty areas before it gets here.
Rect unite(Rect a, Rect b) {
    return Rect{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// Inverted rectangles count as empty too, because that is how `intersect` reports two areas that
// do not meet.
bool empty(Rect r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// Areas that do not meet give an inverted result, not zeros: {0,0,10,10} with {20,20,30,30} gives
// {20,20,10,10}. Test the result with `empty` before using it.
Rect intersect(Rect a, Rect b) {
    return Rect{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

} // namespace

// ---- Message boxes and the window ----------------------------------------------------------

void WebPlatform::messageBox(const char* text, const char* caption) {
    js_messageBox(text != nullptr ? text : "", caption);
}

bool WebPlatform::confirm(const char* text, const char* caption) {
    // A null caption is passed on as null, so the script can tell no caption from an empty one;
    // only the text is replaced by "".
    return js_confirm(text != nullptr ? text : "", caption) != 0;
}

int32_t WebPlatform::screenHeight() {
    return js_screenHeight();
}

// Allows one window at a time. If the script refuses, no member has been changed and the caller
// may try again. On success the events arrive before this returns, `onCreate` first and then
// `onSize` with the client size the script reported.
bool WebPlatform::createMainWindow(const char* title, Rect frame, const char* menuTitle,
                                   const MenuItem* menu, int32_t menuCount) {
    if (windowExists_) {
        return false;
    }
    constexpr int32_t kMaxMenu = 32;
    int32_t ids[kMaxMenu] = {};
    const char* texts[kMaxMenu] = {};
    int32_t count = 0;
    // The tests on the null menu and on `count` keep the copy inside the two fixed arrays; entries
    // past the 32nd are not passed to the script.
    for (int32_t i = 0; menu != nullptr && i < menuCount && count < kMaxMenu; ++i) {
        ids[count] = menu[i].id;
        texts[count] = menu[i].text != nullptr ? menu[i].text : "";
        ++count;
    }
    int32_t size[2] = {0, 0};
    if (js_createWindow(title != nullptr ? title : "", frame.left, frame.top, frame.right,
                        frame.bottom, menuTitle, ids, texts, count, size) == 0) {
        return false;
    }
    // All of this is set before `onCreate`, since a handler may create controls or invalidate
    // areas at once: `createControl` refuses while `windowExists_` is false, and `addInvalid`
    // clips to `client_`.
    windowExists_ = true;
    quitPosted_ = false;
    client_ = Rect{0, 0, size[0], size[1]};
    scroll_ = ScrollModel{};
    showScrollBar();
    if (events_ != nullptr) {
        events_->onCreate();
        events_->onSize(client_.right, client_.bottom);
    }
    return true;
}

void WebPlatform::showMainWindow() {
    if (!windowExists_) {
        return;
    }
    js_showWindow();
    // Nothing is painted here. The whole client area is marked, and the pump that this asks for
    // does the first painting.
    invalidate();
}

// The flag is cleared before the script or the handler is called, so a second call made from
// either returns at once. Pending paint and posted events are dropped, as they were meant for this
// window, and `onDestroy` runs when the window is already gone.
void WebPlatform::destroyWindow() {
    if (!windowExists_) {
        return;
    }
    windowExists_ = false;
    invalid_ = false;
    postedCount_ = 0;
    js_destroyWindow(); // the controls go with it
    if (events_ != nullptr) {
        events_->onDestroy();
    }
}

// ---- Painting ------------------------------------------------------------------------------

void WebPlatform::addInvalid(Rect area) {
    // Clipping comes first, so an area wholly outside the client area neither marks anything nor
    // asks for a pump.
    area = intersect(area, client_);
    if (empty(area)) {
        return;
    }
    // One rectangle stands for everything waiting to be painted. The old value of `invalidRect_`
    // counts only while `invalid_` is set; otherwise it is left over from an earlier paint and is
    // overwritten.
    invalidRect_ = invalid_ ? unite(invalidRect_, area) : area;
    invalid_ = true;
    js_requestPump();
}

void WebPlatform::invalidate() {
    addInvalid(client_);
}

// `invalid_` is not cleared here but in `beginPaint`, so a handler that never begins painting is
// called again at the next pump. The depth limit stops endless recursion when `onPaint` leads back
// here through `update` with an area still invalid.
void WebPlatform::paint() {
    if (!invalid_ || events_ == nullptr || !windowExists_ || paintDepth_ >= kMaxPaintDepth) {
        return;
    }
    ++paintDepth_;
    events_->onPaint();
    --paintDepth_;
}

void WebPlatform::update() {
    paint();
}

void WebPlatform::beginPaint() {
    if (painting_) {
        return;
    }
    painting_ = true;
    // The area is taken and the flag cleared before any drawing, so whatever is invalidated during
    // the paint is kept for the next one. With nothing invalid, the script gets an empty
    // rectangle. A nested call returns earlier, and the first `endPaint` closes the whole paint.
    Rect area = invalid_ ? invalidRect_ : Rect{0, 0, 0, 0};
    invalid_ = false;
    js_beginPaint(area.left, area.top, area.right, area.bottom);
}

void WebPlatform::endPaint() {
    if (!painting_) {
        return;
    }
    painting_ = false;
    js_endPaint();
}

// Moves the pixels of `area` by `dy`, down when positive, and marks what then needs painting:
// stale pixels in their new place and the strip uncovered by the move. Nothing is painted before
// the next pump or `update`.
void WebPlatform::scrollWindow(int32_t dy, Rect area) {
    area = intersect(area, client_);
    if (!windowExists_ || dy == 0 || empty(area)) {
        return;
    }
    js_scrollWindow(dy, area.left, area.top, area.right, area.bottom);
    // What was invalid inside the area moved with the pixels; keep both places.
    if (invalid_) {
        // With `dy` -30 and rows 50 to 60 invalid, the stale pixels now lie at rows 20 to 30.
        // Adding those makes the invalid rows 20 to 60, since the single rectangle also covers the
        // gap. Whatever moved out of `area` is clipped off.
        Rect inside = intersect(invalidRect_, area);
        if (!empty(inside)) {
            inside.top += dy;
            inside.bottom += dy;
            addInvalid(intersect(inside, area));
        }
    }
    int32_t height = area.bottom - area.top;
    Rect strip = area;
    // For an area with rows 0 to 200, `dy` 30 uncovers rows 0 to 30 and `dy` -30 uncovers rows 170
    // to 200. A move of 200 or more either way leaves the strip as the whole area; without this
    // case its edge would fall outside.
    if (dy >= height || -dy >= height) {
        // everything moved out: the whole area is uncovered
    } else if (dy > 0) {
        strip.bottom = area.top + dy;
    } else {
        strip.top = area.bottom + dy;
    }
    addInvalid(strip);
}

// ---- The idle loop and posted events ---------------------------------------------------------

void WebPlatform::postScroll(int32_t request) {
    // A request that finds the queue full is dropped, but the pump is still asked for, so the
    // waiting entries get delivered.
    if (postedCount_ < kMaxPosted) {
        posted_[postedCount_] = Posted::Scroll;
        postedValue_[postedCount_] = request;
        ++postedCount_;
    }
    js_requestPump();
}

void WebPlatform::postClose() {
    if (postedCount_ < kMaxPosted) {
        posted_[postedCount_] = Posted::Close;
        postedValue_[postedCount_] = 0;
        ++postedCount_;
    }
    js_requestPump();
}

// Quitting is a flag and not a queue entry, so events already posted are still delivered by the
// next pump. `qm_pump` looks at the flag after that pump. A later call replaces the exit code, and
// creating a window clears the flag.
void WebPlatform::postQuit(int32_t exitCode) {
    quitPosted_ = true;
    exitCode_ = exitCode;
    js_requestPump();
}

// Delivers posted events in the order they were posted, including those that handlers add
// meanwhile, and paints last, so that changes made by several events share one paint. A close
// empties the queue through `destroyWindow`, which ends the loop.
void WebPlatform::pump() {
    while (postedCount_ > 0 && windowExists_) {
        Posted what = posted_[0];
        int32_t value = postedValue_[0];
        // The entry leaves the queue before its handler runs. A handler can then post more or
        // destroy the window, which sets the count to 0, without this loop removing the wrong
        // entry afterwards. The two arrays must shift together, and `memmove` is needed because
        // source and target overlap.
        --postedCount_;
        std::memmove(posted_, posted_ + 1, sizeof(Posted) * static_cast<size_t>(postedCount_));
        std::memmove(postedValue_, postedValue_ + 1,
                     sizeof(int32_t) * static_cast<size_t>(postedCount_));
        if (what == Posted::Scroll) {
            if (events_ != nullptr) {
                events_->onVScroll(value);
            }
        } else {
            destroyWindow();
        }
    }
    paint();
}

// ---- Fonts, text, pictures ---------------------------------------------------------------------

namespace {

constexpr int32_t kUiFontPixels = 13; // the window's own font (draw.js UI_FONT_PX)
// One buffer for each face, filled by the script through `fontBuffer` and then read by
// `fontLoaded`. The index is the one `metricsOf` uses: 0 regular, 1 bold.
alignas(4) uint8_t fontFiles[2][WebPlatform::kMaxFontFile];

} // namespace

uint8_t* WebPlatform::fontBuffer(int32_t face) {
    return face == 0 || face == 1 ? fontFiles[face] : nullptr;
}

bool WebPlatform::fontLoaded(int32_t face, int32_t size) {
    if ((face != 0 && face != 1) || size <= 0 || size > kMaxFontFile) {
        return false;
    }
    return fontMetrics_[face].load(fontFiles[face], static_cast<size_t>(size));
}

// Returns null until both faces are loaded, and the callers then ask the script, so regular and
// bold are never measured by different means. Handle 0, a handle outside the table and a deleted
// font (pixels 0) fall back to the window's own font, regular at 13 pixels.
const FontMetrics* WebPlatform::metricsOf(Handle font, int32_t* pixels) const {
    if (!fontMetrics_[0].loaded() || !fontMetrics_[1].loaded()) {
        return nullptr;
    }
    *pixels = kUiFontPixels;
    bool bold = false;
    if (font > 0 && font < kMaxFonts && fonts_[font].pixels > 0) {
        *pixels = fonts_[font].pixels;
        bold = fonts_[font].bold;
    }
    return &fontMetrics_[bold ? 1 : 0];
}

Handle WebPlatform::createFont(int32_t height, int32_t weight) {
    Handle font = js_createFont(height, weight);
    if (font > 0 && font < kMaxFonts) {
        // The size the script gives the font (draw.js createFont).
        int32_t pixels = height < 0 ? -height : height;
        if (pixels == 0) {
            pixels = kUiFontPixels;
        }
        // This must agree with the script's own rule, or text would be measured at one size and
        // drawn at another. Height -16 with weight 700 is recorded as 16 pixels bold, height 0 as
        // 13 and height 2 as 4. Bold starts at weight 600.
        pixels = pixels < 4 ? 4 : pixels > 400 ? 400 : pixels;
        fonts_[font] = FontSize{pixels, weight >= 600};
    }
    return font;
}

void WebPlatform::deleteFont(Handle font) {
    if (font > 0 && font < kMaxFonts) {
        // Zero pixels marks the entry as unused, so `metricsOf` no longer applies the old size to
        // this handle.
        fonts_[font] = FontSize{0, false};
    }
    if (font != 0) {
        js_deleteFont(font);
    }
}

TextMetrics WebPlatform::defaultFontMetrics() {
    int32_t pixels = 0;
    if (const FontMetrics* metrics = metricsOf(0, &pixels)) {
        return TextMetrics{metrics->height(pixels), metrics->averageCharWidth(pixels)};
    }
    int32_t out[2] = {0, 0};
    js_defaultFontMetrics(out);
    return TextMetrics{out[0], out[1]};
}

Size WebPlatform::measureText(Handle font, const char* text, int32_t length) {
    int32_t pixels = 0;
    if (const FontMetrics* metrics = metricsOf(font, &pixels)) {
        return Size{metrics->width(text, length, pixels), metrics->height(pixels)};
    }
    // Empty text has no width but still has a line height, so the script is asked about "" and
    // only its height is used.
    if (text == nullptr || length <= 0) {
        int32_t out[2] = {0, 0};
        js_measureText(font, "", 0, out);
        return Size{0, out[1]};
    }
    int32_t out[2] = {0, 0};
    js_measureText(font, text, length, out);
    return Size{out[0], out[1]};
}

void WebPlatform::drawText(Surface surface, Handle font, const char* text, int32_t length,
                           Rect area, uint32_t flags) {
    if (text == nullptr || length <= 0) {
        return;
    }
    js_drawText(surface, font, text, length, area.left, area.top, area.right, area.bottom, flags);
}

void WebPlatform::invertRect(Surface surface, Rect area) {
    js_invertRect(surface, area.left, area.top, area.right, area.bottom);
}

Handle WebPlatform::loadBitmap(uint16_t resourceId) {
    return js_loadBitmap(resourceId);
}

bool WebPlatform::bitmapSize(Handle bitmap, Size* size) {
    // On failure `*size` keeps its old value, so the caller must look at the result before using
    // it.
    if (bitmap == 0 || size == nullptr) {
        return false;
    }
    int32_t out[2] = {0, 0};
    if (js_bitmapSize(bitmap, out) == 0) {
        return false;
    }
    *size = Size{out[0], out[1]};
    return true;
}

void WebPlatform::drawBitmap(Surface surface, Handle bitmap, int32_t x, int32_t y, int32_t width,
                             int32_t height) {
    if (bitmap != 0) {
        js_drawBitmap(surface, bitmap, x, y, width, height);
    }
}

void WebPlatform::deleteBitmap(Handle bitmap) {
    if (bitmap != 0) {
        js_deleteBitmap(bitmap);
    }
}

// ---- Controls ----------------------------------------------------------------------------------

Handle WebPlatform::createControl(ControlKind kind, int32_t id, const char* text, Rect area) {
    if (!windowExists_) {
        lastError_ = 1400; // no window to be the parent
        return 0;
    }
    // The kind crosses as its plain number, so the order of `ControlKind` is part of the agreement
    // with the script and cannot be changed on one side alone.
    Handle control = js_createControl(static_cast<int32_t>(kind), id, text != nullptr ? text : "",
                                      area.left, area.top, area.right, area.bottom);
    if (control == 0) {
        lastError_ = 8; // not enough memory
    }
    return control;
}

void WebPlatform::destroyControl(Handle control) {
    // Handle 0 is what `createControl` returns on failure. Here and in the functions below it is
    // ignored, so a control that could not be made needs no check at each use.
    if (control != 0) {
        js_destroyControl(control);
    }
}

void WebPlatform::showControl(Handle control, bool visible) {
    if (control != 0) {
        js_showControl(control, visible ? 1 : 0);
    }
}

void WebPlatform::moveControl(Handle control, Rect area, bool) {
    if (control != 0) {
        js_moveControl(control, area.left, area.top, area.right, area.bottom);
    }
}

void WebPlatform::focusControl(Handle control) {
    if (control != 0) {
        js_focusControl(control);
    }
}

void WebPlatform::enableControl(Handle control, bool enabled) {
    if (control != 0) {
        js_enableControl(control, enabled ? 1 : 0);
    }
}

void WebPlatform::setEditLimit(Handle control, int32_t maxChars) {
    if (control != 0) {
        js_setEditLimit(control, maxChars);
    }
}

int32_t WebPlatform::getControlText(Handle control, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    // Terminated before the handle is looked at, so each path that returns 0 from here on leaves a
    // valid empty string. The count excludes the NUL: a buffer of 8 holds at most 7 bytes of text.
    buffer[0] = '\0';
    if (control == 0) {
        return 0;
    }
    int32_t copied = js_getControlText(control, buffer, size);
    return copied < 0 ? 0 : copied;
}

void WebPlatform::setCheck(Handle control, bool checked) {
    if (control != 0) {
        js_setCheck(control, checked ? 1 : 0);
    }
}

bool WebPlatform::getCheck(Handle control) {
    return control != 0 && js_getCheck(control) != 0;
}

void WebPlatform::clickControl(Handle control) {
    if (control != 0) {
        js_clickControl(control);
    }
}

// The page's size is the browser's, and so is its zoom (Ctrl with Plus and Minus): the
// reader does not resize or scale anything of its own here, the browser draws the focus
// outline of the focused element itself. The settings file is kept in local storage.
void WebPlatform::resizeMainWindow(Size) {}

void WebPlatform::setImageScale(int32_t) {}

void WebPlatform::showFocusRing(bool) {}

int32_t WebPlatform::readSettings(char* buffer, int32_t size) {
    // -1 is also the answer when no settings are kept, while an empty text that was kept gives 0.
    if (buffer == nullptr || size <= 0) {
        return -1;
    }
    return js_settingsRead(buffer, size);
}

bool WebPlatform::writeSettings(const char* text, int32_t length) {
    return text != nullptr && length >= 0 && js_settingsWrite(text, length) != 0;
}

void WebPlatform::setButtonImage(Handle control, Handle bitmap) {
    if (control != 0) {
        js_setButtonImage(control, bitmap);
    }
}

// ---- The scroll bar
// ------------------------------------------------------------------------------

void WebPlatform::showScrollBar() {
    ScrollInfo info = scroll_.get();
    bool enabled = scroll_.canScroll();
    js_showScrollBar(info.minimum, info.maximum, info.page, info.position, enabled ? 1 : 0);
}

void WebPlatform::setScrollInfo(const ScrollInfo& info, uint32_t mask, bool) {
    // The model is updated even without a window, but the page hears of it only while there is
    // one. `createMainWindow` starts again from a fresh model.
    scroll_.set(info, mask);
    if (windowExists_) {
        showScrollBar();
    }
}

void WebPlatform::trackThumb(int32_t position) {
    // The event carries only the request code and not the position, so the position has to be in
    // the model before the handler runs.
    scroll_.setTrackPosition(position);
    if (events_ != nullptr && windowExists_) {
        events_->onVScroll(kScrollThumbTrack);
    }
}

// ---- Timer, clock, sound
// -------------------------------------------------------------------------

void WebPlatform::setTimer(int32_t id, int32_t milliseconds) {
    // Zero and negative intervals become 1 millisecond.
    js_setTimer(id, milliseconds < 1 ? 1 : milliseconds);
}

void WebPlatform::killTimer(int32_t id) {
    js_killTimer(id);
}

uint32_t WebPlatform::tickCount() {
    return js_tickCount();
}

void WebPlatform::playSound(const char* resourceName) {
    if (resourceName != nullptr) {
        js_playSound(resourceName);
    }
}

void WebPlatform::stopSound() {
    js_stopSound();
}

void WebPlatform::speak(const char* text, bool interrupt) {
    if (text != nullptr) {
        js_speak(text, interrupt ? 1 : 0);
    }
}

void WebPlatform::stopSpeaking() {
    js_stopSpeaking();
}

bool WebPlatform::speechAvailable() {
    return js_speechAvailable() != 0;
}

// ---- The saved-state record
// ----------------------------------------------------------------------- The "file" is an entry of
// the page's local storage under the file's name; this page may use it only while it holds the lock
// of that name (see reader.js), which is what keeps a second tab from reading the book at the same
// time.

bool WebPlatform::stateFileExists(const char* name) {
    return name != nullptr && js_stateExists(name) != 0;
}

// Opens an existing entry or creates a new one, never both: `createNew` fails when the name
// exists, and a plain open fails when it does not. One file can be open at a time, and without the
// lock nothing opens. The members change only once all the checks have passed.
bool WebPlatform::openStateFile(const char* name, bool createNew) {
    if (name == nullptr || fileOpen_ || !lockHeld_ || std::strlen(name) >= sizeof fileName_) {
        return false;
    }
    bool exists = js_stateExists(name) != 0;
    if (createNew ? exists : !exists) {
        return false;
    }
    if (createNew && js_stateCreate(name) == 0) {
        return false;
    }
    // The length test above leaves room for the NUL, so the copy fits. The name also outlives the
    // close, for `reopenStateFile`.
    std::strcpy(fileName_, name);
    fileOpen_ = true;
    return true;
}

int32_t WebPlatform::readStateFile(uint8_t* buffer, int32_t size) {
    if (!fileOpen_ || buffer == nullptr || size <= 0) {
        return 0;
    }
    return js_stateRead(fileName_, buffer, size);
}

bool WebPlatform::writeStateFile(const uint8_t* data, int32_t size) {
    // Cleared on each call, so after a successful write the reason is empty and not that of an
    // earlier failure.
    stateError_[0] = '\0';
    if (!fileOpen_ || data == nullptr || size < 0) {
        std::snprintf(stateError_, sizeof stateError_, "%s", "the file is not open");
        return false;
    }
    if (js_stateWrite(fileName_, data, size) == 0) {
        std::snprintf(stateError_, sizeof stateError_, "%s", "the browser refused to store it");
        return false;
    }
    return true;
}

void WebPlatform::closeStateFile() {
    // The name is left in place on purpose: it is all that `reopenStateFile` has to go by.
    fileOpen_ = false;
}

// Opens the last file again under its remembered name, as `qm_checkpoint` needs after `shutDown`
// has written the state while the reader goes on. It fails if the file is still open, the lock is
// not held, no file was ever opened or the entry has gone.
bool WebPlatform::reopenStateFile() {
    if (fileOpen_ || !lockHeld_ || fileName_[0] == '\0' || js_stateExists(fileName_) == 0) {
        return false;
    }
    fileOpen_ = true;
    return true;
}

bool WebPlatform::raiseRunningCopy(const char*) {
    return false; // a page cannot bring another tab to the front
}

void WebPlatform::osVersion(int32_t* major, int32_t* minor) {
    if (major != nullptr) {
        *major = osMajor_;
    }
    if (minor != nullptr) {
        *minor = osMinor_;
    }
}

} // namespace qm
