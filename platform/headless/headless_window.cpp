// The headless platform's window services beyond painting and controls: the window's
// size within the work area, the focus ring, the icon pictures' scale, and the in-memory
// settings file.

#include <cstring>

#include "platform/headless/headless.h"

namespace qm {

void HeadlessPlatform::resizeMainWindow(Size frame) {
    Call& c = record(CallKind::ResizeMainWindow);
    int32_t width = frame.width;
    int32_t height = frame.height;
    int32_t areaWidth = workArea.right - workArea.left;
    int32_t areaHeight = workArea.bottom - workArea.top;
    // The size is cut to the work area before the position is worked out, so that a window moved
    // back from the right or bottom edge fits. In an area from 0 to 1000, a left edge at 700 with
    // width 500 moves to 500.
    width = width < areaWidth ? width : areaWidth;
    height = height < areaHeight ? height : areaHeight;
    int32_t left = frame_.left;
    int32_t top = frame_.top;
    if (left + width > workArea.right) {
        left = workArea.right - width;
    }
    if (top + height > workArea.bottom) {
        top = workArea.bottom - height;
    }
    // Brings in a window that starts left of or above the area; as the size already fits, this
    // cannot push the far edges out.
    left = left > workArea.left ? left : workArea.left;
    top = top > workArea.top ? top : workArea.top;
    frame_ = Rect{left, top, left + width, top + height};
    c.rect = frame_;
    // The same frame arithmetic as createMainWindow.
    int32_t clientWidth = width - 8 - 17;
    // A frame of 800 by 600 gives a client area of 775 by 551; a frame too small for these margins
    // gives 0, not a negative size.
    int32_t clientHeight = height - 41 - 8;
    Rect client{0, 0, clientWidth < 0 ? 0 : clientWidth, clientHeight < 0 ? 0 : clientHeight};
    // The client rectangle starts at 0, 0 here, so right and bottom are its width and height, and
    // a mere move reports nothing.
    bool changed = client.right != client_.right || client.bottom != client_.bottom;
    // Stored before onSize, so a handler that asks for the client area gets the new one.
    client_ = client;
    if (changed && events_ != nullptr && windowExists_) {
        events_->onSize(client_.right, client_.bottom);
    }
}

void HeadlessPlatform::setImageScale(int32_t percent) {
    Call& c = record(CallKind::SetImageScale);
    c.value = percent;
    imageScale_ = percent;
}

void HeadlessPlatform::clickControl(Handle handle) {
    Call& c = record(CallKind::ClickControl);
    c.handle = handle;
    // The entry is completed before click(), whose handlers may make recorded calls of their own.
    if (const HeadlessControl* ctl = control(handle)) {
        c.id = ctl->id;
    }
    click(handle);
}

void HeadlessPlatform::showFocusRing(bool shown) {
    Call& c = record(CallKind::ShowFocusRing);
    c.value = shown ? 1 : 0;
    focusRing_ = shown;
}

void HeadlessPlatform::setSettingsFile(const char* text) {
    size_t n = std::strlen(text);
    // A longer text is cut to fit here, whereas writeSettings refuses it whole.
    n = n < sizeof settings_ - 1 ? n : sizeof settings_ - 1;
    std::memcpy(settings_, text, n);
    settings_[n] = '\0';
    settingsExists_ = true;
}

void HeadlessPlatform::removeSettingsFile() {
    settings_[0] = '\0';
    settingsExists_ = false;
}

int32_t HeadlessPlatform::readSettings(char* buffer, int32_t size) {
    Call& c = record(CallKind::ReadSettings);
    // -1 means no file or an unreadable one; an existing empty file gives 0.
    if (!settingsExists_ || settingsUnreadable || buffer == nullptr || size <= 0) {
        c.value = -1;
        return -1;
    }
    auto n = static_cast<int32_t>(std::strlen(settings_));
    n = n < size ? n : size;
    // No NUL is added, so the caller must go by the returned count.
    std::memcpy(buffer, settings_, static_cast<size_t>(n));
    c.value = n;
    return n;
}

bool HeadlessPlatform::writeSettings(const char* text, int32_t length) {
    Call& c = record(CallKind::WriteSettings);
    c.value = length;
    // The length must leave room for the NUL. A refused write leaves the old settings in place,
    // and its log entry has the length but no text.
    if (settingsUnwritable || text == nullptr || length < 0 ||
        length >= static_cast<int32_t>(sizeof settings_)) {
        return false;
    }
    std::memcpy(settings_, text, static_cast<size_t>(length));
    settings_[length] = '\0';
    settingsExists_ = true;
    settingsUnreadable = false; // the new file replaces the one that could not be read
    // The log shows only the start of a long text, while settings_ has it in full.
    int32_t shown = length < kCallTextSize - 1 ? length : kCallTextSize - 1;
    std::memcpy(c.text, text, static_cast<size_t>(shown));
    c.text[shown] = '\0';
    return true;
}

} // namespace qm
