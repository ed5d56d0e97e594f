// The SDL backend's tests' fixture: a main window with a menu on SDL's offscreen video
// driver with the software renderer, the events it reports recorded, and the input that
// the tests send it (clicks, keys, typed text), shared by the backend's test files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"

namespace qm {

// Records what the backend reports; the paint does whatever the test asks.
struct Events final : WindowEvents {
    std::vector<std::string> log;
    std::function<void()> paint;
    std::function<bool(int32_t, int32_t)> editKey;
    std::function<void(int32_t, Surface, Rect)> drawItem;
    int32_t paints = 0;
    int32_t sizeWidth = 0;
    int32_t sizeHeight = 0;

    void onCreate() override { log.push_back("create"); }
    void onSize(int32_t w, int32_t h) override {
        sizeWidth = w;
        sizeHeight = h;
        log.push_back("size " + std::to_string(w) + "x" + std::to_string(h));
    }
    void onPaint() override {
        ++paints;
        if (paint) {
            paint();
        }
    }
    void onCommand(uint32_t id, uint32_t notification) override {
        log.push_back("command " + std::to_string(id) + " " + std::to_string(notification));
    }
    bool onKeyDown(int32_t key) override {
        log.push_back("key " + std::to_string(key));
        return true;
    }
    bool onEditKey(int32_t field, int32_t key) override {
        log.push_back("edit " + std::to_string(field) + " " + std::to_string(key));
        return editKey ? editKey(field, key) : false;
    }
    void onTimer(int32_t id) override { log.push_back("timer " + std::to_string(id)); }
    void onVScroll(int32_t request) override { log.push_back("scroll " + std::to_string(request)); }
    void onDrawItem(int32_t id, Surface surface, Rect area) override {
        log.push_back("draw " + std::to_string(id) + " " + std::to_string(area.right) + "x" +
                      std::to_string(area.bottom));
        if (drawItem) {
            drawItem(id, surface, area);
        }
    }
    void onSizing(Rect*) override {}
    void onDpiChanged(int32_t) override {}
    void onDestroy() override { log.push_back("destroy"); }

    bool has(const std::string& entry) const {
        for (const std::string& e : log) {
            if (e == entry) {
                return true;
            }
        }
        return false;
    }
    int32_t count(const std::string& entry) const {
        int32_t n = 0;
        for (const std::string& e : log) {
            n += e == entry ? 1 : 0;
        }
        return n;
    }
};

// The main window's menu: four items.
inline const MenuItem kMenu[] = {
    {500, "Start at the &Beginning"}, {507, "&About ..."}, {508, "&Credits"}, {509, "&Exit"}};

// The backend's options for a test: offscreen video, the software renderer, no audio, no
// message boxes (their text goes to standard error).
inline SdlOptions testOptions() {
    SdlOptions o;
    o.className = "QuillmoorBackendTest";
    o.videoDriver = "offscreen";
    o.renderDriver = "software";
    o.audio = false;
    o.messageBoxes = false;
    return o;
}

// A shown main window of 400 by 500 pixels at (20, 0) with kMenu, its start-up events
// cleared.
class Backend : public ::testing::Test {
  protected:
    void SetUp() override {
        platform = std::make_unique<SdlPlatform>(testOptions());
        ASSERT_TRUE(platform->ready()) << platform->error();
        platform->setEventSink(&events);
        ASSERT_TRUE(
            platform->createMainWindow("Test book", Rect{20, 0, 420, 500}, "&Menu", kMenu, 4));
        platform->showMainWindow();
        platform->pump();
        events.log.clear();
    }
    void TearDown() override { platform.reset(); }

    // The composed client area's pixel at (x, y) as 0xRRGGBB.
    uint32_t at(int32_t x, int32_t y) { return read(platform->composedClient(), x, y); }
    static uint32_t read(SDL_Surface* s, int32_t x, int32_t y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        SDL_GetRGB(row[x], s->format, &r, &g, &b);
        return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
    }
    // The bounding box of the ink (pixels darker than mid grey) inside a box.
    SDL_Rect ink(Rect box) {
        SDL_Surface* s = platform->composedClient();
        box.right = std::min(box.right, s->w); // the surface's own pixels only
        box.bottom = std::min(box.bottom, s->h);
        int32_t left = box.right, right = box.left - 1, top = box.bottom, bottom = box.top - 1;
        for (int32_t y = box.top; y < box.bottom; ++y) {
            for (int32_t x = box.left; x < box.right; ++x) {
                uint32_t p = read(s, x, y);
                int32_t lum =
                    static_cast<int32_t>(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255));
                if (lum < 3 * 128) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
    }
    void push(const SDL_Event& e) {
        SDL_Event copy = e;
        SDL_PushEvent(&copy);
    }
    void click(int32_t clientX, int32_t clientY) {
        int32_t y = clientY + platform->clientTop();
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = 1;
        e.button.x = clientX;
        e.button.y = y;
        push(e);
        e.type = SDL_MOUSEBUTTONUP;
        push(e);
        platform->pump();
    }
    void windowClick(int32_t x, int32_t y) { click(x, y - platform->clientTop()); }
    void key(SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
        e.type = SDL_KEYUP;
        push(e);
        platform->pump();
    }
    void type(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
        push(e);
        platform->pump();
    }
    std::string text(Handle h) {
        char buffer[256];
        platform->getControlText(h, buffer, sizeof buffer);
        return buffer;
    }

    Events events;
    std::unique_ptr<SdlPlatform> platform;
};

} // namespace qm
