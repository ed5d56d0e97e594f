// Helpers shared by the files of the SDL backend: colours, rectangles and the classic
// three-dimensional frames of buttons, menus and scroll bars.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>

#include "platform/control_look.h"
#include "platform/platform.h"

namespace qm::sdl {

constexpr SDL_Color toSdl(look::Colour c) {
    return SDL_Color{c.r, c.g, c.b, 255};
}

constexpr SDL_Color kBlack = toSdl(look::kBlack);
constexpr SDL_Color kWhite = toSdl(look::kWhite);
constexpr SDL_Color kFace = toSdl(look::kFace);
constexpr SDL_Color kShadow = toSdl(look::kShadow);
constexpr SDL_Color kDarkShadow = toSdl(look::kDarkShadow);
constexpr SDL_Color kTrack{236, 234, 230, 255};
constexpr SDL_Color kMenuHighlight{10, 36, 106, 255};

// The caret in an edit field blinks: this long on, this long off.
constexpr uint32_t kCaretBlinkMs = 530;

// Codes of the backend's own events (the user event type it registers).
enum UserEventCode : int32_t {
    kEventScroll = 1, // value: the scroll request
    kEventClose = 2,
    kEventTimer = 3,  // value: timer id; data2: its generation
    kEventRaise = 4,  // a second copy asked this one to come to the front
    kEventSpeech = 5, // an utterance started or ended: the sound's ducking follows
};

// The user event type, registered once per process at set-up; the timer thread reads it.
extern std::atomic<uint32_t> gUserEvent;

inline SDL_Rect toSdl(const Rect& r) {
    return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

inline Rect offset(Rect r, int32_t dx, int32_t dy) {
    return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

inline bool isEmpty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

inline SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    int32_t left = a.x > b.x ? a.x : b.x;
    int32_t top = a.y > b.y ? a.y : b.y;
    int32_t right = a.x + a.w < b.x + b.w ? a.x + a.w : b.x + b.w;
    int32_t bottom = a.y + a.h < b.y + b.h ? a.y + a.h : b.y + b.h;
    if (right <= left || bottom <= top) {
        return SDL_Rect{0, 0, 0, 0};
    }
    return SDL_Rect{left, top, right - left, bottom - top};
}

inline bool contains(const SDL_Rect& r, int32_t x, int32_t y) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

inline uint32_t pixel(const SDL_Surface* s, SDL_Color c) {
    return SDL_MapRGB(s->format, c.r, c.g, c.b);
}

// Fills r, clipped to the surface's clip rectangle.
inline void fill(SDL_Surface* s, SDL_Rect r, SDL_Color c) {
    SDL_FillRect(s, &r, pixel(s, c));
}

// Sets a surface's clip rectangle for as long as it lives, then restores the old one.
class ClipScope {
  public:
    ClipScope(SDL_Surface* s, const SDL_Rect* clip) : surface_(s) {
        SDL_GetClipRect(s, &saved_);
        if (clip != nullptr) {
            SDL_Rect r = intersect(*clip, saved_);
            if (isEmpty(r)) {
                r = SDL_Rect{0, 0, 0, 0};
            }
            SDL_SetClipRect(s, &r);
        }
    }
    ~ClipScope() { SDL_SetClipRect(surface_, &saved_); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

  private:
    SDL_Surface* surface_;
    SDL_Rect saved_{};
};

// Draws the fills of one of the shapes of the controls' look, in order.
void fillLook(SDL_Surface* s, const look::Fill* fills, int32_t count);

// A one-pixel frame with its own colours for the top and left, bottom and right edges.
void frame(SDL_Surface* s, SDL_Rect r, SDL_Color topLeft, SDL_Color bottomRight);
// A raised button face (two frames and the face colour), as push buttons and scroll bar
// arrows have it.
void raisedButton(SDL_Surface* s, SDL_Rect r);
// The same button held down: a dark frame and the face.
void pressedButton(SDL_Surface* s, SDL_Rect r);
// The sunken well of a check box.
void sunkenWell(SDL_Surface* s, SDL_Rect r, SDL_Color inside);
// A one-pixel dotted rectangle, the keyboard focus mark.
void focusFrame(SDL_Surface* s, SDL_Rect r);

// Below or above these a reported screen resolution is taken for wrong.
constexpr float kMinimumScreenDpi = 48.0f;
constexpr float kMaximumScreenDpi = 960.0f;

// A resolution measured from the screen's size, rounded to the steps in which desktops
// scale (96, 120, 144, 192...: quarters of 96), so that an ordinary screen measured at 93
// or 100 dpi keeps the 96 at which the pages were made.
int32_t measuredDpi(double dpi);

// What the X server behind the window says: the desktop's chosen resolution (the Xft.dpi
// resource) as it is, else the screen's height in pixels against its height in
// millimetres, rounded by measuredDpi. 0 when the window has no X display.
int32_t x11ScreenDpi(SDL_Window* window);

// Virtual key code of an SDL key, or 0 for keys the program has no code for.
int32_t virtualKey(SDL_Keycode key, uint16_t mod);

} // namespace qm::sdl
