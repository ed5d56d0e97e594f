// The Linux desktop backend: SDL2 for the window, input, timers and sound, SDL2_ttf for
// text in the embedded DejaVu Sans, and the embedded pictures and sounds (PNG and Opus, or
// BMP and WAVE).
//
// The window's pixels are kept in an image of their own (the page image), as a window
// system keeps a window's pixels: the core paints into it between beginPaint and
// endPaint, scrollWindow moves its pixels, and an invalid part is erased to white and
// painted again. The menu bar, the scroll bar and the child controls are drawn by this
// backend over it whenever the window is presented.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/font_metrics.h"
#include "platform/platform.h"
#include "platform/scroll_model.h"
#include "platform/sdl/sdl_damage.h"
#include "platform/sdl/sdl_input_method.h"
#include "platform/sdl/sdl_speech.h"
#include "platform/sdl/sound_stream.h"

namespace qm {

struct SdlOptions {
    // The main window's class name: it names the socket over which a second copy asks
    // the running one to come to the front.
    const char* className = "Tavrel3Quillmoor";
    const char* videoDriver = nullptr;  // null: SDL's own choice (or SDL_VIDEODRIVER)
    const char* renderDriver = nullptr; // the SDL render hint, for any renderer SDL makes
    bool audio = true;                  // false: every sound request is silent
    const char* audioDriver = nullptr;  // null: SDL's own choice (or SDL_AUDIODRIVER)
    bool memoryStateFile = false;       // keep the saved state in memory, not on disk
    bool singleInstance = true;         // listen for a second copy's request
    bool messageBoxes = true;           // false: messages go to standard error only
    // A copy that finds the saved-state file held asks the running copy to come to the
    // front; while that copy is still starting, it tries again for this long.
    int32_t raiseRetryMs = 2000;
    int32_t screenHeight = 0; // the screen height to report; 0: the real one
    // Nonzero: the main window is made to have exactly this client area, whatever frame
    // the core asks for (a tool that lays a page out at another backend's size).
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    int32_t screenDpi = 0; // the resolution to report; 0: the screen's own
    // The settings file (the zoom); null: none, every read finds nothing and writes are
    // dropped. The reader uses defaultSettingsPath().
    const char* settingsPath = nullptr;
    // false: the X input method starts without the locale's Compose table, which it would
    // otherwise parse at every start (about half of the start under X), unless the user
    // names a table of their own (XCOMPOSEFILE, ~/.XCompose). The locale's input method,
    // with its table, is then opened when an answer field first has the keyboard, so that
    // Compose sequences and dead keys work there all the same.
    bool composeTable = true;
    // Called each time the window has been presented (the benchmark's clock).
    void (*presented)(void* context) = nullptr;
    void* presentedContext = nullptr;
};

// What the tools and tests may read about a child control.
struct SdlControlInfo {
    ControlKind kind;
    int32_t id;
    Rect rect; // client coordinates
    bool visible;
    bool enabled;
    bool checked;
    bool focused;
    std::string text;
};

// $XDG_CONFIG_HOME/quillmoor/settings.ini, or ~/.config/quillmoor/settings.ini when
// XDG_CONFIG_HOME is not set; empty when neither folder can be named.
std::string defaultSettingsPath();

class SdlPlatform final : public Platform {
  public:
    // Sizes of the parts this backend draws around the client area.
    static constexpr int32_t kMenuBarHeight = 20;
    static constexpr int32_t kScrollBarWidth = 17;
    static constexpr int32_t kUiFontSize = 13;
    static constexpr int32_t kEditFontSize = 16;
    static constexpr int32_t kMinimumWindowSide = 200; // as the core's sizing limit

    explicit SdlPlatform(const SdlOptions& options);
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    // False when SDL or the fonts could not be set up; error() says why.
    bool ready() const { return ready_; }
    const char* error() const { return error_.c_str(); }

    // The event loop: runs until the core posts the quit; returns its exit code.
    int32_t run();
    // Handles every event already queued, paints what is invalid and presents the
    // window if it changed. False once the quit has been posted.
    bool pump();
    // Handles events (waiting for them) until the window has been presented at least
    // once after this call, or until timeoutMs has passed. True if it was presented.
    bool pumpUntilPresented(uint32_t timeoutMs);
    // One turn of the event loop, as run() makes them: paints and presents what changed,
    // then handles the events that wait. With none waiting it tells the core the loop is
    // idle (onIdle, where a new page names its pictures ahead), then decodes one of the
    // pictures that the last expectBitmaps() hint named, if any is left to decode, and otherwise
    // waits up to waitMs for an event. So an event that comes while the loop is idle waits
    // for one picture's decoding at most. False once the quit has been posted.
    bool runOnce(uint32_t waitMs);
    // The work of the loop between events: the paint due, the frame shown, the input method
    // opened when asked for, the sound that waits, the speech followed.
    void serviceFrame();
    // Handles events and paints as pump() does, and while no event waits decodes the hinted
    // pictures, one at a time between looks at the event queue, until none is left to
    // decode (or no more fit) or timeoutMs has passed: the loop as it stands while the
    // reader reads the page. True when nothing was left to do.
    bool pumpUntilIdle(uint32_t timeoutMs);
    bool quitPosted() const { return quit_; }
    int32_t exitCode() const { return exitCode_; }

    // Composes what changed in the window (menu bar, page, controls, scroll bar) since it
    // was last shown, and shows it: only those rectangles are composed and copied to the
    // screen, or the whole window after a resize, an exposure, or changes that cover most
    // of it.
    void present();
    // The bytes the last present copied: the page's pixels into the window's image, and
    // that image's pixels to the screen.
    size_t lastFrameBytes() const { return frameBytes_; }
    // The whole window composed anew from its state, as a present of the whole window
    // would show it (the window's image: the screen is left as it is). Null without one.
    SDL_Surface* composedWindow();
    // The composed client area (the page with its controls), as a window would show it.
    // Valid until the next present; null without a window.
    SDL_Surface* composedClient();
    bool saveClientPng(const char* path);
    bool saveWindowPng(const char* path); // the whole window: menu bar and scroll bar too

    // ---- For the tools and tests ---------------------------------------------------------
    std::vector<Handle> controls() const; // live controls, oldest first
    // Slots in the control table: the most controls ever alive at once.
    size_t controlSlots() const { return controls_.size(); }
    bool controlInfo(Handle control, SdlControlInfo* info) const;
    Handle focusedControl() const override { return focus_; }
    SDL_Window* window() const { return window_; }
    // A band across the top of the client area, over the page and its controls, with the
    // lines of `text` (UTF-8, at most kMaxBannerLines of them shown) in white on dark red:
    // the live preview's word that the book has errors. An empty text takes it away. The
    // window is presented again with it.
    static constexpr int32_t kMaxBannerLines = 5;
    void setBanner(const std::string& text);
    const std::string& banner() const { return banner_; }
    // Where the client area's origin lies in the window.
    int32_t clientTop() const { return kMenuBarHeight; }
    const char* playingSound() const { return playing_.c_str(); }
    // The pictures at another size kept now, and their pixels' bytes.
    size_t scaledPictureCount() const { return scaled_.size(); }
    size_t scaledPictureBytes() const { return scaledBytes_; }
    static constexpr size_t scaledCacheCap() { return kScaledCacheBytes; }
    bool scaledPictureKept(uint16_t resourceId, int32_t width, int32_t height) const {
        return scaled_.count(scaledKey(resourceId, width, height)) != 0;
    }
    // The decoded pictures: whether one is kept, and the bytes of those kept (the cache's
    // cap is decodedCacheCap(), which pictures held by a bitmap handle may exceed).
    bool decodedPictureKept(uint16_t resourceId) const {
        auto found = decoded_.find(resourceId);
        return found != decoded_.end() && found->second.surface != nullptr;
    }
    size_t decodedPictureBytes() const { return decodedBytes_; }
    static constexpr size_t decodedCacheCap() { return kPictureCacheBytes; }
    // Pictures decoded so far because a page asked for them (loadBitmap), and ahead of
    // that, in idle time, because a hint named them.
    int64_t picturesDecodedOnRequest() const { return decodedOnRequest_; }
    int64_t picturesDecodedAhead() const { return decodedAhead_; }
    // Pictures made at another size in idle time, ahead of the page that draws them so, and
    // those made when a paint drew them (at another size, not kept from before).
    int64_t picturesScaledAhead() const { return scaledAhead_; }
    int64_t picturesScaledOnRequest() const { return scaledOnRequest_; }
    // Whether a hinted picture is still to be decoded, and what the last hint named.
    bool decodeAheadPending() const { return expectedNext_ < expected_.size(); }
    const std::vector<uint16_t>& expectedPictures() const { return expected_; }
    bool audioOpen() const { return audioDevice_ != 0; }
    bool soundDucked() const { return ducked_; } // the sound plays about 12 dB down
    // Ends the connection to the speech service (its thread too); speech is silent after.
    void closeSpeech() { speech_.reset(); }
    // Whether a sound is being played (not yet at its end, not stopped), and the sample
    // frames of it given to the device so far; false and 0 without a device.
    bool soundPlaying() const;
    int64_t soundFramesPlayed() const;
    const SDL_AudioSpec& audioSpec() const { return audioSpec_; } // the device's, once open
    bool menuOpen() const { return menu_.open; }
    // Whether the input method for Compose sequences in the answer fields has been opened.
    bool inputMethodOpen() const { return inputMethod_.isOpen(); }
    int32_t raiseCount() const { return raiseCount_; } // requests from second copies
    const uint8_t* memoryStateData(int32_t* size) const;
    void setMemoryStateFile(const uint8_t* data, int32_t size);

    // ---- The display going away ---------------------------------------------------------
    // When the connection to the X display is lost (the server ended, or the window was
    // killed), the process cannot go on: the hook runs (it saves what must be saved, and
    // returns the exit status) and the process ends at once, without tearing SDL down,
    // whose teardown would wait on the display. From then on message boxes go to standard
    // error. Without a hook the saved-state file is just closed and the status is 1.
    void setDisplayLostHook(int32_t (*hook)(void* context), void* context) {
        displayLostHook_ = hook;
        displayLostContext_ = context;
    }
    bool displayLost() const { return displayLost_; }
    [[noreturn]] void displayGone(); // the display's error handler calls it

    // ---- Platform ------------------------------------------------------------------------
    void setEventSink(WindowEvents* events) override { events_ = events; }
    void messageBox(const char* text, const char* caption) override;
    bool confirm(const char* text, const char* caption) override;
    int32_t screenHeight() override;
    int32_t screenDpi() override;
    bool createMainWindow(const char* title, Rect frame, const char* menuTitle,
                          const MenuItem* menu, int32_t menuCount) override;
    void showMainWindow() override;
    void resizeMainWindow(Size frame) override;
    Rect clientRect() override { return Rect{0, 0, clientWidth_, clientHeight_}; }
    void invalidate() override;
    void update() override;
    void postScroll(int32_t request) override;
    void postClose() override;
    void postQuit(int32_t exitCode) override;
    void beginPaint() override;
    void endPaint() override;
    Handle createFont(int32_t height, int32_t weight) override;
    void deleteFont(Handle font) override;
    // The window's own font, at the screen's resolution (as a system font is).
    TextMetrics defaultFontMetrics() override;
    Size measureText(Handle font, const char* text, int32_t length) override;
    void drawText(Surface surface, Handle font, const char* text, int32_t length, Rect area,
                  uint32_t flags) override;
    void invertRect(Surface surface, Rect area) override;
    Handle loadBitmap(uint16_t resourceId) override;
    bool bitmapSize(Handle bitmap, Size* size) override;
    void drawBitmap(Surface surface, Handle bitmap, int32_t x, int32_t y, int32_t width,
                    int32_t height) override;
    void deleteBitmap(Handle bitmap) override;
    // Remembers the pictures to decode ahead, while the loop is idle (runOnce, pumpUntilIdle).
    // They go into the cache of decoded pictures only while they fit under its cap without
    // freeing a picture of the page on show (one the last paint of the whole page used, or
    // a paint since) or another one the hint names; the first that does not fit ends the
    // decoding ahead.
    void expectBitmaps(const uint16_t* resourceIds, int32_t count) override;
    Handle createControl(ControlKind kind, int32_t id, const char* text, Rect area) override;
    void destroyControl(Handle control) override;
    void showControl(Handle control, bool visible) override;
    void moveControl(Handle control, Rect area, bool repaint) override;
    void focusControl(Handle control) override;
    void enableControl(Handle control, bool enabled) override;
    void setEditLimit(Handle control, int32_t maxChars) override;
    int32_t getControlText(Handle control, char* buffer, int32_t size) override;
    void setCheck(Handle control, bool checked) override;
    bool getCheck(Handle control) override;
    void setButtonImage(Handle control, Handle bitmap) override;
    void setImageScale(int32_t percent) override;
    void clickControl(Handle handle) override;
    void showFocusRing(bool shown) override;
    bool focusRingShown() const { return ringShown_; }
    uint32_t lastError() override { return lastError_; }
    void setScrollInfo(const ScrollInfo& info, uint32_t mask, bool redraw) override;
    ScrollInfo getScrollInfo() override { return scroll_.get(); }
    void scrollWindow(int32_t dy, Rect area) override;
    void setTimer(int32_t id, int32_t milliseconds) override;
    void killTimer(int32_t id) override;
    uint32_t tickCount() override; // milliseconds since the system started (CLOCK_BOOTTIME)
    void playSound(const char* resourceName) override;
    void stopSound() override;
    void speak(const char* text, bool interrupt) override;
    void stopSpeaking() override;
    bool speechAvailable() override;
    bool stateFileExists(const char* name) override;
    bool openStateFile(const char* name, bool createNew) override;
    int32_t readStateFile(uint8_t* buffer, int32_t size) override;
    bool writeStateFile(const uint8_t* data, int32_t size) override;
    const char* stateFileError() override { return stateError_; }
    void closeStateFile() override;
    bool raiseRunningCopy(const char* className) override;
    void osVersion(int32_t* major, int32_t* minor) override;
    int32_t readSettings(char* buffer, int32_t size) override;
    bool writeSettings(const char* text, int32_t length) override;

  private:
    struct Font {
        TTF_Font* font = nullptr;
        int32_t pixels = 0;
        bool bold = false;
        bool alive = false;
    };
    struct Bitmap {
        SDL_Surface* surface = nullptr; // owned by the decoded-picture cache
        uint16_t resourceId = 0;
        bool alive = false;
    };
    struct Control {
        Handle handle = 0;
        ControlKind kind;
        int32_t id = 0;
        Rect rect{0, 0, 0, 0};
        bool visible = true;
        bool enabled = true;
        bool checked = false;
        bool pressed = false;           // the mouse holds it down and is over it
        std::string text;               // the label, or an edit field's contents
        int32_t limit = 0;              // edit fields: most characters, 0 for the default
        int32_t caret = 0;              // edit fields: caret position in characters
        int32_t scrollX = 0;            // edit fields: pixels scrolled off to the left
        Handle image = 0;               // icon buttons: the bitmap shown
        SDL_Surface* surface = nullptr; // owner-drawn buttons: what the core drew
        bool needsDraw = true;
    };
    enum class ScrollPart : int32_t { None, UpArrow, DownArrow, PageUp, PageDown, Thumb };
    struct ScrollDrag {
        ScrollPart part = ScrollPart::None;
        bool over = false; // the mouse is over the part it pressed
        int32_t grabOffset = 0;
        int32_t thumbTop = 0;
        int32_t mouseY = 0;
        uint32_t nextRepeat = 0;
    };
    struct MenuState {
        std::string title; // with its '&'
        std::vector<MenuItem> items;
        std::vector<std::string> texts;
        bool open = false;
        bool barArmed = false; // Alt or F10 has selected the menu bar
        bool barHot = false;   // the mouse is over the menu bar's title
        bool mouseOpened = false;
        int32_t selected = -1;
    };
    // A text run as the font renders it, kept as its glyphs' coverage: one byte a pixel.
    struct TextMask {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint8_t> coverage; // width * height, row after row
    };
    struct TextCacheEntry {
        TextMask mask;
        std::list<const std::string*>::iterator order; // its place in textOrder_
        size_t bytes;                                  // what it holds, key included
    };

    // Set-up.
    bool openFonts();
    void openAudio();
    void startPendingSound();
    void stopStream(); // silence from the device's next buffer on
    // The sound device's callback: the sound's next samples, decoded as it plays.
    static void audioCallback(void* userdata, Uint8* stream, int length);
    // The sound plays at full volume, or about 12 dB down while speech is heard.
    void followSpeech();
    TTF_Font* pageFont(int32_t pixels, bool bold);

    // Events.
    void handleEvent(const SDL_Event& event);
    void handleKey(const SDL_KeyboardEvent& key);
    void handleText(const char* utf8);
    // An edit field has just been given the keyboard: the first time, the input method of
    // Compose sequences is opened (when the start left the Compose table out), as soon as
    // the frame that shows the field has been presented. Keys typed meanwhile wait in the
    // display's queue.
    void editFieldFocused();
    void openInputMethod();
    static int eventFilter(void* self, SDL_Event* event);
    void handleMouseDown(int32_t x, int32_t y, int32_t clicks);
    void handleMouseUp(int32_t x, int32_t y);
    void handleMouseMove(int32_t x, int32_t y);
    void handleWheel(int32_t dy);
    void handleTimeouts();
    uint32_t nextTimeout() const;
    void paintIfInvalid();
    void closeWindow();
    void raiseWindow();
    void pushUserEvent(int32_t code, int32_t value);
    // A modal box with OK, or Yes and No: the button's answer, or -1 when none is shown.
    int showBox(const char* text, const char* caption, bool yesNo);

    // Controls.
    Control* live(Handle handle);
    const Control* live(Handle handle) const;
    Handle controlAt(int32_t clientX, int32_t clientY) const;
    bool editKey(Handle handle, SDL_Keycode key, uint16_t mod);
    void editInsert(Handle handle, const char* text);
    void editCaretFromX(Control& c, int32_t clientX);
    void editScrollToCaret(Control& c);
    void drawControl(SDL_Surface* target, Handle handle, Control& c, int32_t ox, int32_t oy);
    void drawOwnerDrawn(Handle handle, Control& c);
    // Where an edit field's caret is drawn (client coordinates), while it is shown.
    SDL_Rect caretRect(const Control& c);

    // Menu.
    int32_t menuTitleWidth();
    SDL_Rect menuPopupRect();
    int32_t menuItemAt(int32_t x, int32_t y);
    void openMenu(bool byKeyboard);
    void closeMenu();
    void chooseMenuItem(int32_t index);
    bool menuKey(SDL_Keycode key, uint16_t mod);
    void drawMenuBar(SDL_Surface* target);
    void drawMenuPopup(SDL_Surface* target);
    void composeWindow(); // the whole window into frame_

    // Scroll bar.
    SDL_Rect scrollBarRect() const;
    bool scrollThumb(int32_t* top, int32_t* length) const;
    ScrollPart scrollPartAt(int32_t x, int32_t y) const;
    void scrollPress(ScrollPart part, int32_t y);
    void scrollRepeat();
    void scrollDragTo(int32_t y);
    void drawScrollBar(SDL_Surface* target);
    void drawBanner(SDL_Surface* target);

    // Drawing.
    SDL_Surface* drawTarget(Surface surface, SDL_Rect* clip);
    const char* toUtf8(const char* text, int32_t length);
    // The run's coverage from the text cache (rendered into it when missing), or null.
    const TextMask* renderText(TTF_Font* font, const char* utf8);
    // Text in a colour; with a background, its cell is filled with that colour first.
    void drawTextRun(SDL_Surface* target, TTF_Font* font, const char* utf8, int32_t x, int32_t y,
                     SDL_Color colour, const SDL_Color* background, const SDL_Rect* clip);
    void drawLabel(SDL_Surface* target, const std::string& label, SDL_Rect area, SDL_Color colour,
                   const SDL_Rect* clip, bool centred, bool embossed);
    // The decoded picture from the cache (decoded and put there when missing), or null.
    SDL_Surface* decodedBitmap(uint16_t resourceId);
    // Decodes a picture resource into the window's pixel format; null when it is missing
    // or unreadable.
    static SDL_Surface* decodePicture(uint16_t resourceId);
    // Enters a decoded picture (or a null one: missing or unreadable) into the cache, as
    // the most recently used.
    void keepDecoded(uint16_t resourceId, SDL_Surface* surface);
    // Decodes the next hinted picture that is not kept yet, if it fits; false when there
    // was nothing (more) to decode.
    // At a scale other than 100%, each hinted picture decoded is then made at the size the
    // page draws it (scaledPictureLength), one picture a turn as well.
    bool decodeAhead();
    // Frees pictures, least recently used first, that the page on show and the hint do not
    // use, until `bytes` more fit under the cap; false (and nothing freed) when they cannot.
    bool makeRoomAhead(size_t bytes);
    // The same for the pictures at another size, under their own cap.
    bool makeScaledRoomAhead(size_t bytes);
    bool pictureInUse(uint16_t resourceId) const;
    // A picture at another size, smoothly filtered, from the cache of scaled pictures
    // (made and put there when missing, counted as made ahead or on request). Valid until
    // the next call.
    SDL_Surface* scaledBitmap(uint16_t resourceId, SDL_Surface* source, int32_t width,
                              int32_t height, bool ahead = false);
    // The ring around the focused control, once the keyboard has moved the focus.
    void drawFocusRing(SDL_Surface* target);
    void resizeWindowImages(int32_t width, int32_t height);
    void addInvalid(Rect area);

    // What the window shows (sdl_compose.cpp). What a control's pixels depend on:
    struct ControlLook {
        Handle handle = 0;
        Rect rect{0, 0, 0, 0};
        uint64_t text = 0; // a hash of its text
        Handle image = 0;
        uint16_t imageResource = 0;
        int32_t caret = 0;
        int32_t scrollX = 0;
        bool enabled = false;
        bool checked = false;
        bool pressed = false;
        bool needsDraw = false;
        bool focused = false;
        bool caretShown = false;
        SDL_Rect caretAt{0, 0, 0, 0}; // where the caret is drawn, while it is shown
        // The same in everything but the caret's blink.
        bool operator==(const ControlLook& o) const;
    };
    // What the window's pixels depend on, beside the page image's own pixels (whose
    // changes are noted where they are drawn).
    struct WindowLook {
        std::vector<ControlLook> controls; // the visible ones, oldest first
        SDL_Rect ring{0, 0, 0, 0};         // the focus ring's bounds, empty when none
        TTF_Font* editFont = nullptr;
        int32_t imageScale = 100;
        bool menuOpen = false;
        bool barArmed = false;
        bool barHot = false;
        int32_t menuSelected = -1;
        bool canScroll = false;
        ScrollPart dragPart = ScrollPart::None;
        bool dragOver = false;
        bool thumb = false;
        int32_t thumbTop = 0;
        int32_t thumbLength = 0;
        uint64_t banner = 0; // a hash of its text
    };
    void lookNow(WindowLook* look);
    // What differs between the window's state now and as it was last composed, into
    // damage_.
    void noteChanges();
    void damageClient(SDL_Rect r); // client coordinates
    void damageControl(const Control& c);
    void composeRect(SDL_Rect r); // one rectangle of the window into frame_
    bool clientIsView() const;    // client_ shows frame_'s pixels (else it is a copy)
    SDL_Rect focusRingBounds() const;

    // Saved state and the running copy.
    void setStateError(const char* what, int error);
    std::string socketName(const char* className) const;
    void startListening();
    void stopListening();
    void listenLoop();

    SdlOptions options_;
    bool ready_ = false;
    bool sdlStarted_ = false;
    bool ttfStarted_ = false;
    std::string error_;
    WindowEvents* events_ = nullptr;

    SDL_Window* window_ = nullptr;
    SDL_Surface* page_ = nullptr;   // the client area's own pixels
    SDL_Surface* frame_ = nullptr;  // the whole window, composed for presenting
    SDL_Surface* client_ = nullptr; // the client area with its controls
    Rect frameRect_{0, 0, 0, 0};
    int32_t windowWidth_ = 0;
    int32_t windowHeight_ = 0;
    int32_t clientWidth_ = 0;
    int32_t clientHeight_ = 0;
    bool shown_ = false;
    bool dirty_ = true;
    // The window's changes since it was last shown, the state it was composed from, and
    // the screen's image it was copied to.
    sdl::DamageList damage_;
    WindowLook lookShown_;
    WindowLook lookNow_;
    bool lookValid_ = false;
    std::vector<uint8_t> matched_;
    SDL_Surface* shownScreen_ = nullptr;
    bool composingDamage_ = false;
    size_t frameBytes_ = 0;
    bool windowFocused_ = true;
    uint32_t presentCount_ = 0;

    Rect invalid_{0, 0, 0, 0};
    bool painting_ = false;
    int32_t paintDepth_ = 0;
    SDL_Rect paintClip_{0, 0, 0, 0};
    Handle drawingItem_ = 0; // the owner-drawn button being drawn, if any

    uint32_t userEvent_ = 0;
    bool quit_ = false;
    int32_t exitCode_ = 0;
    bool closing_ = false;
    int32_t raiseCount_ = 0;

    std::vector<Font> fonts_;
    TTF_Font* uiFont_ = nullptr;
    std::string banner_;
    TTF_Font* editFont_ = nullptr; // the text in edit fields
    TextMetrics defaultMetrics_{16, 7};
    // The page's text is measured from the font files' own tables, as the web reader
    // measures it, so that both lay a page out alike (the glyphs are drawn by SDL_ttf).
    FontMetrics regularMetrics_;
    FontMetrics boldMetrics_;
    std::unordered_map<int32_t, TTF_Font*> fontBySize_; // pixels * 2 + bold; owned

    std::vector<Bitmap> bitmaps_;
    std::vector<int32_t> freeBitmaps_;
    // Decoded pictures by resource number. Above kPictureCacheBytes of pixels the one used
    // least recently that no bitmap handle holds is freed; it is decoded again when a page
    // needs it. decodedOrder_ names them, the most recently used first.
    static constexpr size_t kPictureCacheBytes = 4u << 20;
    struct DecodedPicture {
        SDL_Surface* surface = nullptr; // null: missing or unreadable (remembered as such)
        size_t bytes = 0;
        int32_t handles = 0; // bitmap handles alive on it
        std::list<uint16_t>::iterator order;
    };
    std::unordered_map<uint16_t, DecodedPicture> decoded_;
    std::list<uint16_t> decodedOrder_;
    size_t decodedBytes_ = 0;
    int64_t decodedOnRequest_ = 0;
    int64_t decodedAhead_ = 0;
    int64_t scaledAhead_ = 0;
    int64_t scaledOnRequest_ = 0;
    // The last hint's pictures, decoded ahead in this order from expectedNext_ on, and the
    // pictures of the page on show: those used by the last paint of the whole client area
    // and by the paints after it.
    std::vector<uint16_t> expected_;
    size_t expectedNext_ = 0;
    std::vector<uint16_t> shownPictures_;
    void trimDecodedPictures();
    // Pictures at another size (the zoom, a screen of more than 96 dpi) by resource,
    // width and height. Above kScaledCacheBytes of pixels the one used least recently is
    // freed (the one just made always stays); it is made again when it is drawn again.
    // scaledOrder_ names them, the most recently used first.
    static constexpr size_t kScaledCacheBytes = 4u << 20;
    struct ScaledPicture {
        SDL_Surface* surface = nullptr; // owned
        size_t bytes = 0;
        std::list<uint64_t>::iterator order;
    };
    static uint64_t scaledKey(uint16_t resourceId, int32_t width, int32_t height) {
        return static_cast<uint64_t>(resourceId) << 32 |
               static_cast<uint64_t>(width & 0xFFFF) << 16 | static_cast<uint64_t>(height & 0xFFFF);
    }
    std::unordered_map<uint64_t, ScaledPicture> scaled_;
    std::list<uint64_t> scaledOrder_;
    size_t scaledBytes_ = 0;
    int32_t imageScale_ = 100;
    int32_t reportedDpi_ = 96; // what screenDpi last reported
    bool ringShown_ = false;

    // The control table. A destroyed control's slot is reused by the next one made, so
    // the table holds as many slots as the most controls alive at once (at most
    // kMaxControls); a handle is its slot plus one, with the slot's generation in bits
    // 16 to 30. order_ holds the live controls, oldest first: painting walks it forwards
    // and hit tests backwards, so neither visits a destroyed control.
    static constexpr int32_t kMaxControls = 0xFFFF;
    static constexpr uint32_t kControlGenerationMask = 0x7FFF;
    std::vector<std::unique_ptr<Control>> controls_; // by slot; null: a free slot
    std::vector<uint32_t> slotGenerations_;          // by slot
    std::vector<size_t> freeControls_;               // the free slots
    std::vector<Handle> order_;
    Handle focus_ = 0;
    Handle captured_ = 0; // the control the pressed mouse button belongs to
    Handle hover_ = 0;
    Handle lastPressed_ = 0; // the button the last mouse press went to
    uint32_t lastError_ = 0;
    bool suppressText_ = false;
    bool composeDeferred_ = false; // the start left the Compose table out
    bool inputMethodTried_ = false;
    bool inputMethodPending_ = false;
    bool eventFilterSet_ = false;
    sdl::InputMethod inputMethod_;
    bool caretOn_ = true;
    uint32_t caretToggle_ = 0;
    SDL_Cursor* arrowCursor_ = nullptr;
    SDL_Cursor* textCursor_ = nullptr;
    bool textCursorShown_ = false;

    ScrollModel scroll_;
    ScrollDrag drag_;

    MenuState menu_;
    bool altAlone_ = false;

    struct Timer {
        int32_t id;
        SDL_TimerID sdlId;
        uint32_t generation;
    };
    std::vector<Timer> timers_;
    uint32_t timerGeneration_ = 0;

    std::string utf8_;
    // The text cache holds at most kTextCacheBytes of masks and keys; the runs used least
    // recently go first. textOrder_ names its entries, the most recently used first.
    static constexpr size_t kTextCacheBytes = 2u << 20;
    std::unordered_map<std::string, TextCacheEntry> textCache_;
    std::list<const std::string*> textOrder_;
    size_t textCacheBytes_ = 0;

    SDL_AudioDeviceID audioDevice_ = 0;
    SDL_AudioSpec audioSpec_{};
    bool audioTried_ = false;
    bool audioStarted_ = false;
    // The sound playing, decoded in the device's callback from the embedded file. It and
    // ducked_ are changed only under the device's lock (SDL_LockAudioDevice), which SDL
    // holds while it runs the callback; made when the device opens.
    std::unique_ptr<sdl::SoundStream> sound_;
    bool ducked_ = false; // the sound plays about 12 dB down
    std::unique_ptr<sdl::SpeechClient> speech_;
    std::string playing_;
    bool soundPending_ = false;

    // How the session ends: SIGHUP as SIGTERM, and the display's I/O errors.
    void watchSessionEnd();
    void watchDisplay();
    void unwatchSessionEnd();
    bool hangupHandled_ = false;
    bool displayLost_ = false;
    int32_t (*displayLostHook_)(void* context) = nullptr;
    void* displayLostContext_ = nullptr;

    int stateFd_ = -1;
    std::string stateFolder_;        // the folder of the file this copy created
    bool folderSyncPending_ = false; // its entry is not yet known to be on disk
    char stateError_[kStateFileErrorSize] = {};
    bool memoryOpen_ = false;
    bool memoryExists_ = false;
    std::vector<uint8_t> memoryFile_;

    int listenFd_ = -1;
    int wakePipe_[2] = {-1, -1};
    std::thread listener_;
};

} // namespace qm
