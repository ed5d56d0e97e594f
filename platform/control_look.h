// The one look of the page's controls and the icon bar, for the backends that draw them
// themselves (SDL, Windows, the web reader keeps the same figures in its script).
//
// Colours are those of the classic button face on which the icon-bar pictures were drawn:
// a picture's own grey is the face, so it does not read as a box inside its button.
// Rectangles are in the surface's pixels, right and bottom exclusive.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace qm::look {

struct Colour {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

constexpr Colour kBlack{0, 0, 0};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kFace{192, 192, 192};    // the grey of every button face
constexpr Colour kShadow{128, 128, 128};  // inner shadow, and the ink of disabled pictures
constexpr Colour kDarkShadow{64, 64, 64}; // outer shadow of a raised face
constexpr Colour kPageBackground{255, 255, 255};

struct Fill {
    Rect area;
    Colour colour;
};

// Most fills any of the shapes below takes.
constexpr int32_t kMaxFills = 14;

// A push button (the icon bar's buttons, the fixed buttons of the built-in screens) in r:
// the face, a black outline, and inside it a raised bevel, or a plain shadow frame while
// held down. Returns the number of fills written to out, to be drawn in order.
int32_t pushButtonFills(Rect r, bool pressed, Fill* out);

// A hotword button with a label in r: the face and a black one-pixel border. The label is
// drawn by the page in black inside hotwordFace(r).
int32_t hotwordButtonFills(Rect r, Fill* out);
Rect hotwordFace(Rect r);

// An answer field in r: white inside (the face when disabled) and a black one-pixel border.
int32_t editFieldFills(Rect r, bool enabled, Fill* out);

// Where a picture of width by height goes on an icon-bar button in r: centred on the face
// inside the outline, one pixel down and right while held; clip is what it may cover (the
// face within the bevel).
Rect iconPicturePlace(Rect r, int32_t width, int32_t height, bool pressed, Rect* clip);

// A disabled icon's picture is embossed: each pixel that stands out from the picture's
// background (the colour of its top-left corner) is drawn in kWhite one pixel down and
// right, then in kShadow in its place; the background itself is not drawn, so the face
// shows through.
bool standsOut(Colour background, Colour pixel);

} // namespace qm::look
