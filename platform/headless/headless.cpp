// The headless platform, which records every call the core makes for the tests: the call
// log, messages, the main window and its posted events, painting and text, controls and
// scrolling. Bitmaps are in headless_bitmaps.cpp, timers, sound, speech and the saved-state
// file in headless_system.cpp, the window's other services in headless_window.cpp.

#include "platform/headless/headless.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/headless/headless_text.h"

namespace qm {

using headless::copyText;

namespace {

constexpr int32_t kMaxPaintDepth = 8; // a paint that keeps asking for paints is cut off here

// The edges are half open: rectangles that only touch, one's bottom at 100 and the other's top at
// 100, do not intersect.
bool intersects(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

const char* callKindName(CallKind kind) {
    // The names stand in the order of the CallKind enumerators, which index this table directly,
    // so a new kind needs its name at the same position in both lists.
    static const char* const names[] = {
        "MessageBox",       "Confirm",        "CreateMainWindow", "ShowMainWindow",
        "Invalidate",       "Update",         "PostScroll",       "PostClose",
        "PostQuit",         "BeginPaint",     "EndPaint",         "CreateFont",
        "DeleteFont",       "DrawText",       "InvertRect",       "LoadBitmap",
        "DeleteBitmap",     "DrawBitmap",     "CreateControl",    "DestroyControl",
        "ShowControl",      "MoveControl",    "FocusControl",     "EnableControl",
        "SetEditLimit",     "SetCheck",       "SetButtonImage",   "SetScrollInfo",
        "ScrollWindow",     "SetTimer",       "KillTimer",        "PlaySound",
        "StopSound",        "Speak",          "StopSpeaking",     "OpenStateFile",
        "ReadStateFile",    "WriteStateFile", "CloseStateFile",   "RaiseRunningCopy",
        "ResizeMainWindow", "SetImageScale",  "ClickControl",     "ShowFocusRing",
        "ReadSettings",     "WriteSettings",
    };
    auto index = static_cast<size_t>(kind);
    // The cast to an unsigned index turns a negative kind into a huge number, so this one
    // comparison catches values off either end.
    return index < sizeof names / sizeof names[0] ? names[index] : "?";
}

// The large tables are allocated once and not filled here; record() and createControl() set up
// each entry as it is taken.
HeadlessPlatform::HeadlessPlatform()
    : log_(new Call[kLogCapacity]), controls_(new HeadlessControl[kMaxControls]),
      utterances_(new char[static_cast<size_t>(kSpeechLogCapacity) * kSpeechTextSize]) {
    // Room for any record the reader writes, so that writing the file allocates nothing.
    fileData_.reserve(kFileReserve);
}

// A recorded call starts with every number 0 and both texts empty. Only what a reader of
// the log can see is cleared: the fields before the texts and the texts' first characters
// (a text is only ever read up to its NUL).
Call& HeadlessPlatform::record(CallKind kind) {
    // Once the log is full, callers still need a record to write to. They all share this one,
    // which callCount() and lastCall() do not reach; dropped_ tells how many calls went there.
    static Call overflow;
    Call& c = logCount_ < kLogCapacity ? log_[logCount_++] : overflow;
    if (&c == &overflow) {
        ++dropped_;
    }
    std::memset(&c, 0, offsetof(Call, text));
    c.text[0] = '\0';
    c.caption[0] = '\0';
    // The kind must be set after the memset, which clears it along with the other leading fields.
    c.kind = kind;
    return c;
}

void HeadlessPlatform::clearLog() {
    logCount_ = 0;
    dropped_ = 0;
    // The hint's position counted calls in the log just emptied, so it would mean nothing against
    // the new one.
    hintAtCall_ = -1;
}

int32_t HeadlessPlatform::countCalls(CallKind kind) const {
    int32_t n = 0;
    for (int32_t i = 0; i < logCount_; ++i) {
        if (log_[i].kind == kind) {
            ++n;
        }
    }
    return n;
}

// Searches backwards from the newest record. The pointer leads into the log itself, so after
// clearLog() later calls overwrite what it shows.
const Call* HeadlessPlatform::lastCall(CallKind kind) const {
    for (int32_t i = logCount_ - 1; i >= 0; --i) {
        if (log_[i].kind == kind) {
            return &log_[i];
        }
    }
    return nullptr;
}

// ---- Messages -----------------------------------------------------------------------------

void HeadlessPlatform::messageBox(const char* text, const char* caption) {
    Call& c = record(CallKind::MessageBox);
    copyText(c.text, text, -1);
    copyText(c.caption, caption, -1);
}

bool HeadlessPlatform::confirm(const char* text, const char* caption) {
    Call& c = record(CallKind::Confirm);
    copyText(c.text, text, -1);
    copyText(c.caption, caption, -1);
    // The answer given is logged too, so a test that changes confirmAnswer between boxes can tell
    // which reply each one got.
    c.value = confirmAnswer ? 1 : 0;
    return confirmAnswer;
}

// ---- Main window --------------------------------------------------------------------------

bool HeadlessPlatform::createMainWindow(const char* title, Rect frame, const char* menuTitle,
                                        const MenuItem* menu, int32_t menuCount) {
    Call& c = record(CallKind::CreateMainWindow);
    copyText(c.text, title, -1);
    copyText(c.caption, menuTitle, -1);
    c.rect = frame;
    c.value = menuCount;
    (void)menu;
    windowExists_ = true;
    frame_ = frame;
    // The frame less a caption and menu bar (41 pixels) and a border (4 on each side and
    // a scroll bar of 17 on the right) is the client area.
    int32_t width = frame.right - frame.left - 8 - 17;
    // A frame of 800 by 600 gives a client area of 775 by 551; a frame smaller than its borders
    // gives 0 rather than a negative size.
    int32_t height = frame.bottom - frame.top - 41 - 8;
    client_ = Rect{0, 0, width < 0 ? 0 : width, height < 0 ? 0 : height};
    if (events_ != nullptr) {
        // The window already counts as existing and has its client area here, because
        // createControl() refuses to work without a window and a handler may ask for clientRect().
        // The size is reported after the creation.
        events_->onCreate();
        events_->onSize(client_.right, client_.bottom);
    }
    return true;
}

void HeadlessPlatform::showMainWindow() {
    record(CallKind::ShowMainWindow);
    windowShown_ = true;
    // Nothing is painted yet: the window is only marked, and the next update() calls onPaint().
    invalid_ = true;
}

void HeadlessPlatform::invalidate() {
    record(CallKind::Invalidate);
    invalid_ = true;
}

void HeadlessPlatform::update() {
    record(CallKind::Update);
    // Without something invalid there is nothing to paint. At the depth limit the window stays
    // marked invalid, so a later update() from outside the nested paints can still paint it.
    if (!invalid_ || events_ == nullptr || !windowExists_ || paintDepth_ >= kMaxPaintDepth) {
        return;
    }
    // Cleared before the handler runs, so that an invalidate() made after beginPaint() survives
    // the paint. If that handler then calls update(), onPaint() is entered again, one level
    // deeper.
    invalid_ = false;
    ++paintDepth_;
    events_->onPaint();
    --paintDepth_;
}

void HeadlessPlatform::postScroll(int32_t request) {
    Call& c = record(CallKind::PostScroll);
    c.id = request;
    // A full queue drops the request, but the log still shows that it was made.
    if (postedCount_ < kMaxPosted) {
        posted_[postedCount_] = Posted::Scroll;
        postedValue_[postedCount_] = request;
        ++postedCount_;
    }
}

void HeadlessPlatform::postClose() {
    record(CallKind::PostClose);
    if (postedCount_ < kMaxPosted) {
        // A close waits in the same queue as the scrolls, so scrolls posted before it are
        // delivered first.
        posted_[postedCount_] = Posted::Close;
        postedValue_[postedCount_] = 0;
        ++postedCount_;
    }
}

void HeadlessPlatform::postQuit(int32_t exitCode) {
    Call& c = record(CallKind::PostQuit);
    c.value = exitCode;
    // Quitting does not go through the queue: the flag and exit code can be read at once, and
    // dispatchPosted() pays them no attention.
    quitPosted_ = true;
    exitCode_ = exitCode;
}

void HeadlessPlatform::closeWindow() {
    if (!windowExists_) {
        return;
    }
    // Cleared before onDestroy() is called, so that a second close, even one made from that
    // handler, returns at the top and the sink hears of the destruction once.
    windowExists_ = false;
    for (int32_t i = 0; i < controlCount_; ++i) {
        // The controls die with their window without DestroyControl records; the log shows only
        // those destroyed by a call.
        controls_[i].alive = false;
    }
    if (events_ != nullptr) {
        events_->onDestroy();
    }
}

bool HeadlessPlatform::dispatchPosted() {
    while (postedCount_ > 0 && windowExists_) {
        Posted what = posted_[0];
        int32_t value = postedValue_[0];
        // The event is taken off the front before it is delivered, so a handler may post more;
        // these join the end and are delivered by this same loop. With three events queued, the
        // last two move down one place in both arrays, which must stay in step.
        std::memmove(posted_, posted_ + 1, sizeof(Posted) * static_cast<size_t>(postedCount_ - 1));
        std::memmove(postedValue_, postedValue_ + 1,
                     sizeof(int32_t) * static_cast<size_t>(postedCount_ - 1));
        --postedCount_;
        if (what == Posted::Scroll) {
            if (events_ != nullptr) {
                events_->onVScroll(value);
            }
        } else {
            closeWindow();
        }
    }
    if (!windowExists_) {
        // Events behind a close are discarded: of scroll, close, scroll, the last never reaches
        // the sink.
        postedCount_ = 0;
    }
    return windowExists_;
}

// ---- Painting and text --------------------------------------------------------------------

void HeadlessPlatform::beginPaint() {
    record(CallKind::BeginPaint);
    invalid_ = false;
}

void HeadlessPlatform::endPaint() {
    record(CallKind::EndPaint);
}

Handle HeadlessPlatform::createFont(int32_t height, int32_t weight) {
    Call& c = record(CallKind::CreateFont);
    c.id = height;
    c.value = weight;
    // Font slots are not reused after deleteFont(), so this limit is on fonts created over the
    // platform's whole life, not on those alive together.
    if (fontCount_ >= kMaxFonts) {
        return 0;
    }
    fontHeights_[fontCount_] = height;
    fontWeights_[fontCount_] = weight;
    // The measurements are fixed at creation: a height of -16 gives lines of 20 pixels.
    fontTextHeights_[fontCount_] = std::abs(height) + 4;
    fontCharWidths_[fontCount_] = weight >= 600 ? 8 : 7;
    fontAlive_[fontCount_] = true;
    ++fontCount_;
    // A handle is the slot number plus one, which leaves 0 free to mean failure. The count has
    // just been raised, so it is already that number.
    c.handle = fontCount_;
    return fontCount_;
}

void HeadlessPlatform::deleteFont(Handle font) {
    Call& c = record(CallKind::DeleteFont);
    c.handle = font;
    if (font > 0 && font <= fontCount_) {
        fontAlive_[font - 1] = false;
    }
}

Size HeadlessPlatform::measureText(Handle font, const char* text, int32_t length) {
    (void)text;
    if (length < 0) {
        length = 0;
    }
    // A font that is 0, unknown or deleted is measured with the window's default metrics. Ten
    // characters are 80 by 20 in a bold font of height -16, and 70 by 16 by the initial defaults.
    if (font > 0 && font <= fontCount_ && fontAlive_[font - 1]) {
        return Size{fontCharWidths_[font - 1] * length, fontTextHeights_[font - 1]};
    }
    return Size{defaultMetrics.averageCharWidth * length, defaultMetrics.height};
}

void HeadlessPlatform::drawText(Surface surface, Handle font, const char* text, int32_t length,
                                Rect area, uint32_t flags) {
    Call& c = record(CallKind::DrawText);
    c.surface = surface;
    c.handle = font;
    c.rect = area;
    c.mask = flags;
    c.value = length;
    copyText(c.text, text, length);
}

void HeadlessPlatform::invertRect(Surface surface, Rect area) {
    Call& c = record(CallKind::InvertRect);
    c.surface = surface;
    c.rect = area;
}

// ---- Controls -----------------------------------------------------------------------------

HeadlessControl* HeadlessPlatform::liveControl(Handle handle) {
    // Handles are slot numbers plus one. The methods that change a control log their call before
    // asking here, so a call on a dead handle is still recorded, with id left at 0, and changes
    // nothing.
    if (handle <= 0 || handle > controlCount_ || !controls_[handle - 1].alive) {
        return nullptr;
    }
    return &controls_[handle - 1];
}

// Unlike liveControl(), this also returns destroyed controls, so a test can look at the last state
// of one until its slot is taken again.
const HeadlessControl* HeadlessPlatform::control(Handle handle) const {
    if (handle <= 0 || handle > controlCount_) {
        return nullptr;
    }
    return &controls_[handle - 1];
}

Handle HeadlessPlatform::controlById(int32_t id) const {
    // Searched from the top, so the highest live slot wins when several controls share an
    // identifier.
    for (int32_t i = controlCount_ - 1; i >= 0; --i) {
        if (controls_[i].alive && controls_[i].id == id) {
            return i + 1;
        }
    }
    return 0;
}

int32_t HeadlessPlatform::aliveControls() const {
    int32_t n = 0;
    for (int32_t i = 0; i < controlCount_; ++i) {
        n += controls_[i].alive ? 1 : 0;
    }
    return n;
}

Handle HeadlessPlatform::createControl(ControlKind kind, int32_t id, const char* text, Rect area) {
    Call& c = record(CallKind::CreateControl);
    c.id = id;
    c.value = static_cast<int32_t>(kind);
    c.rect = area;
    const auto length = static_cast<int32_t>(text != nullptr ? std::strlen(text) : 0);
    copyText(c.text, text, length);
    // The call is already logged by now, so a refused creation shows up as a record whose handle
    // is 0.
    if (failControls || (failKindOnly && kind == failKind) || !windowExists_) {
        return 0;
    }
    // Handles are not reused until the table is full, so that a stale handle is caught;
    // then the dead slots are used again (a long random playthrough gets that far).
    int32_t slot = controlCount_;
    if (slot >= kMaxControls) {
        slot = -1;
        for (int32_t i = 0; i < kMaxControls; ++i) {
            // The search goes round the table from the cursor: from 4095 it tries 4095, then 0, 1
            // and so on. As the cursor moves past each slot taken, a freed slot behind it waits
            // for nearly a full round, which keeps stale handles detectable for longer.
            int32_t k = (reuseCursor_ + i) % kMaxControls;
            if (!controls_[k].alive) {
                slot = k;
                break;
            }
        }
        if (slot < 0) {
            // Every slot holds a live control, so the creation fails as it would on a real
            // platform out of room.
            return 0;
        }
        reuseCursor_ = (slot + 1) % kMaxControls;
    } else {
        ++controlCount_;
    }
    // Every field is set anew; the text only up to its NUL (it is only ever read that far).
    HeadlessControl& ctl = controls_[slot];
    ctl.alive = true;
    ctl.kind = kind;
    ctl.id = id;
    ctl.rect = area;
    ctl.visible = true;
    ctl.enabled = true;
    ctl.checked = false;
    ctl.limit = 0;
    ctl.image = 0;
    // An edit field starts empty whatever text was passed; that text appears only in the call log.
    if (kind != ControlKind::EditField) {
        copyText(ctl.text, text, length);
    } else {
        ctl.text[0] = '\0';
    }
    c.handle = slot + 1;
    return slot + 1;
}

void HeadlessPlatform::destroyControl(Handle handle) {
    Call& c = record(CallKind::DestroyControl);
    c.handle = handle;
    if (HeadlessControl* ctl = liveControl(handle)) {
        c.id = ctl->id;
        ctl->alive = false;
        // Focus must not stay on a dead handle, which a later control could be given.
        if (focus_ == handle) {
            focus_ = 0;
        }
    }
}

void HeadlessPlatform::showControl(Handle handle, bool visible) {
    Call& c = record(CallKind::ShowControl);
    c.handle = handle;
    c.value = visible ? 1 : 0;
    if (HeadlessControl* ctl = liveControl(handle)) {
        c.id = ctl->id;
        ctl->visible = visible;
    }
}

void HeadlessPlatform::moveControl(Handle handle, Rect area, bool repaint) {
    Call& c = record(CallKind::MoveControl);
    c.handle = handle;
    c.rect = area;
    c.value = repaint ? 1 : 0;
    if (HeadlessControl* ctl = liveControl(handle)) {
        c.id = ctl->id;
        ctl->rect = area;
    }
}

void HeadlessPlatform::focusControl(Handle handle) {
    Call& c = record(CallKind::FocusControl);
    c.handle = handle;
    if (HeadlessControl* ctl = liveControl(handle)) {
        c.id = ctl->id;
        // Only a live control takes the focus; a dead handle leaves it where it was.
        focus_ = handle;
    }
}

void HeadlessPlatform::enableControl(Handle handle, bool enabled) {
    Call& c = record(CallKind::EnableControl);
    c.handle = handle;
    c.value = enabled ? 1 : 0;
    if (HeadlessControl* ctl = liveControl(handle)) {
        c.id = ctl->id;
        ctl->enabled = enabled;
    }
}

void HeadlessPlatform::setEditLimit(Handle handle, int32_t maxChars) {
    Call& c = record(CallKind::SetEditLimit);
    c.handle = handle;
    c.value = maxChars;
    if (HeadlessControl* ctl = liveControl(handle)) {
        c.id = ctl->id;
        // The limit is only stored: text already in the field is not cut, and typeText() applies
        // it to what is typed later.
        ctl->limit = maxChars;
    }
}

int32_t HeadlessPlatform::getControlText(Handle handle, char* buffer, int32_t size) {
    if (size <= 0) {
        return 0;
    }
    HeadlessControl* ctl = liveControl(handle);
    if (ctl == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    auto length = static_cast<int32_t>(std::strlen(ctl->text));
    // One byte is kept for the NUL: with a size of 5, "abcdefg" comes back as "abcd" and the
    // result is 4. A size of 0 or less returned earlier without touching the buffer.
    if (length > size - 1) {
        length = size - 1;
    }
    std::memcpy(buffer, ctl->text, static_cast<size_t>(length));
    buffer[length] = '\0';
    return length;
}

void HeadlessPlatform::typeText(Handle handle, const char* text) {
    HeadlessControl* ctl = liveControl(handle);
    if (ctl == nullptr) {
        return;
    }
    auto length = static_cast<int32_t>(std::strlen(text));
    // The new text replaces the old rather than adding to it, so the limit is checked against its
    // length alone: with a limit of 3, "12345" becomes "123".
    if (ctl->limit > 0 && length > ctl->limit) {
        length = ctl->limit;
    }
    copyText(ctl->text, text, length);
}

void HeadlessPlatform::setCheck(Handle handle, bool checked) {
    Call& c = record(CallKind::SetCheck);
    c.handle = handle;
    c.value = checked ? 1 : 0;
    if (HeadlessControl* ctl = liveControl(handle)) {
        c.id = ctl->id;
        ctl->checked = checked;
    }
}

bool HeadlessPlatform::getCheck(Handle handle) {
    HeadlessControl* ctl = liveControl(handle);
    return ctl != nullptr && ctl->checked;
}

void HeadlessPlatform::setButtonImage(Handle handle, Handle bitmap) {
    Call& c = record(CallKind::SetButtonImage);
    c.handle = handle;
    c.value = bitmap;
    if (bitmap > 0 && bitmap <= bitmapCount_) {
        // The log gets the bitmap's resource identifier besides its handle, so a test can tell
        // which picture was set without following handles.
        c.mask = bitmapIds_[bitmap - 1];
    }
    if (HeadlessControl* ctl = liveControl(handle)) {
        c.id = ctl->id;
        ctl->image = bitmap;
    }
}

void HeadlessPlatform::click(Handle handle) {
    HeadlessControl* ctl = liveControl(handle);
    if (ctl == nullptr || !ctl->enabled || events_ == nullptr) {
        return;
    }
    if (ctl->kind == ControlKind::CheckBox) {
        // Toggled before the command is reported, so a handler that calls getCheck() sees the new
        // state. Disabled controls returned above and neither toggle nor report.
        ctl->checked = !ctl->checked;
    }
    events_->onCommand(static_cast<uint32_t>(ctl->id), 0);
}

// ---- Scrolling ----------------------------------------------------------------------------

void HeadlessPlatform::setScrollInfo(const ScrollInfo& info, uint32_t mask, bool redraw) {
    Call& c = record(CallKind::SetScrollInfo);
    // The record holds the structure as passed, whatever the mask selects; the mask goes to the
    // scroll model along with it.
    c.scroll = info;
    c.mask = mask;
    c.value = redraw ? 1 : 0;
    scroll_.set(info, mask);
}

void HeadlessPlatform::scrollWindow(int32_t dy, Rect area) {
    Call& c = record(CallKind::ScrollWindow);
    c.value = dy;
    c.rect = area;
    for (int32_t i = 0; i < controlCount_; ++i) {
        HeadlessControl& ctl = controls_[i];
        // Controls touching the scrolled area move with its contents, hidden ones included: with
        // dy of -20, one from 90 to 110 ends up from 70 to 90. One wholly outside the area stays
        // put.
        if (ctl.alive && intersects(ctl.rect, area)) {
            ctl.rect.top += dy;
            ctl.rect.bottom += dy;
        }
    }
    invalid_ = true;
}

void HeadlessPlatform::dragThumb(int32_t position) {
    // The position goes into the model before the event, because onVScroll() is told only that the
    // thumb moved, not where to.
    scroll_.setTrackPosition(position);
    if (events_ != nullptr && windowExists_) {
        events_->onVScroll(kScrollThumbTrack);
    }
}

} // namespace qm
