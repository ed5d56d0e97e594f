// A reader on the headless platform with a main window of 300 by 300 client pixels, its page
// rectangle above a 25-pixel icon bar, the two page fonts (light 7 and bold 8 pixels a
// character, both 25 high) and the default font measured (16 high, 7 wide). A small event
// sink routes the paints that the platform delivers to the page.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixture_book.h"
#include "shell/reader.h"

namespace qm::test {

// What the main window does for the page: paints, scroll requests, owner-drawn buttons.
struct PageSink final : WindowEvents {
    Reader* reader = nullptr;
    int32_t commands = 0;
    void onCreate() override {}
    void onSize(int32_t, int32_t) override {}
    void onPaint() override {
        if (reader != nullptr) {
            paintPage(*reader);
        }
    }
    void onCommand(uint32_t, uint32_t) override { ++commands; }
    bool onKeyDown(int32_t) override { return false; }
    bool onEditKey(int32_t id, int32_t key) override {
        return reader != nullptr && editFieldKey(*reader, id, key);
    }
    void onTimer(int32_t) override {}
    void onVScroll(int32_t request) override {
        if (reader != nullptr) {
            scrollPage(*reader, request);
        }
    }
    void onDrawItem(int32_t id, Surface surface, Rect area) override {
        if (reader != nullptr) {
            drawHotwordButton(*reader, id, surface, area);
        }
    }
    void onSizing(Rect*) override {}
    void onDpiChanged(int32_t) override {}
    void onDestroy() override {}
};

struct PageFixture : ::testing::Test {
    static constexpr int32_t kClient = 300; // client width and height
    static constexpr int32_t kPageBottom = kClient - ICON_BAR_HEIGHT;
    static constexpr int32_t kRightLimit = kClient - 24;

    HeadlessPlatform platform;
    std::unique_ptr<Reader> reader;
    PageSink sink;

    void SetUp() override {
        platform.setBitmapCatalog(kBitmaps, sizeof kBitmaps / sizeof kBitmaps[0]);
        reader = std::make_unique<Reader>(kFixtureBook, platform);
        openWindow(kClient, kClient);
    }

    // Opens the main window with the given client size, as the main window would record it.
    void openWindow(int32_t width, int32_t height) {
        platform.createMainWindow("t", Rect{0, 0, width + 25, height + 49}, "&Menu", nullptr, 0);
        Reader& r = *reader;
        r.window.clientRect = platform.clientRect();
        r.window.pageRect = Rect{0, 0, width, height - ICON_BAR_HEIGHT};
        if (r.window.lightFont == 0) {
            r.window.lightFont = platform.createFont(-21, 300);
            r.window.boldFont = platform.createFont(-21, 700);
        }
        r.layout.fontHeight = 16;
        r.layout.averageCharWidth = 7;
        r.layout.tabUnit = 14;
        r.layout.lineHeight = 16;
        r.layout.rightLimit = width - 24;
        r.state.rebuildRequested = 0;
        r.state.pendingScreen = kScreenNone;
        sink.reader = &r;
        platform.setEventSink(&sink);
        setPageHeight(r, height);
        platform.clearLog();
    }

    // One pass over the display list, as a paint starts it, without the scroll range.
    void pass() {
        beginLayoutPass(*reader);
        layOutPage(*reader);
    }

    std::vector<Call> calls(CallKind kind) const {
        std::vector<Call> out;
        for (int32_t i = 0; i < platform.callCount(); ++i) {
            if (platform.call(i).kind == kind) {
                out.push_back(platform.call(i));
            }
        }
        return out;
    }

    // Every text drawn on the page, joined in drawing order.
    std::string drawnText() const {
        std::string all;
        for (const Call& c : calls(CallKind::DrawText)) {
            all += c.text;
        }
        return all;
    }
};

} // namespace qm::test
