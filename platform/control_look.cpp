/*
 * Turns a control's rectangle and state into a short list of solid fills, which the caller draws
 * in order because later fills cover earlier ones. Each shape starts with its whole area and then
 * adds one-pixel frames, stepping inwards through inset. Nothing is drawn or stored here; out must
 * have room for the fills.
 */
#include "platform/control_look.h"

namespace qm::look {

namespace {

// A one-pixel frame: top and left edges in one colour, bottom and right in another.
int32_t frameFills(Rect r, Colour topLeft, Colour bottomRight, Fill* out) {
    if (r.right - r.left <= 0 || r.bottom - r.top <= 0) {
        return 0;
    }
    out[0] = Fill{Rect{r.left, r.top, r.right, r.top + 1}, topLeft};
    // The edges overlap at the corners, so the last two fills give the top-right and bottom-left
    // corners the bottomRight colour.
    out[1] = Fill{Rect{r.left, r.top, r.left + 1, r.bottom}, topLeft};
    out[2] = Fill{Rect{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight};
    out[3] = Fill{Rect{r.right - 1, r.top, r.right, r.bottom}, bottomRight};
    return 4;
}

Rect inset(Rect r, int32_t by) {
    return Rect{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

// The weights add up to 100, so the result runs from 0 to 25500 and a grey of level g gives 100 *
// g.
int32_t luminance(Colour c) {
    return c.r * 30 + c.g * 59 + c.b * 11;
}

} // namespace

int32_t pushButtonFills(Rect r, bool pressed, Fill* out) {
    int32_t n = 0;
    out[n++] = Fill{r, kFace};
    n += frameFills(r, kBlack, kBlack, out + n);
    Rect face = inset(r, 1);
    if (pressed) {
        n += frameFills(face, kShadow, kShadow, out + n);
    } else {
        n += frameFills(face, kWhite, kDarkShadow, out + n);
        // The raised form is the longest: 1 + 4 + 4 + 4 = 13 fills, within kMaxFills; the pressed
        // one takes 9.
        n += frameFills(inset(face, 1), kFace, kShadow, out + n);
    }
    return n;
}

int32_t hotwordButtonFills(Rect r, Fill* out) {
    int32_t n = 0;
    out[n++] = Fill{r, kFace};
    n += frameFills(r, kBlack, kBlack, out + n);
    return n;
}

Rect hotwordFace(Rect r) {
    return inset(r, 1);
}

int32_t editFieldFills(Rect r, bool enabled, Fill* out) {
    int32_t n = 0;
    out[n++] = Fill{r, enabled ? kWhite : kFace};
    n += frameFills(r, kBlack, kBlack, out + n);
    return n;
}

Rect iconPicturePlace(Rect r, int32_t width, int32_t height, bool pressed, Rect* clip) {
    Rect face = inset(r, 1);
    int32_t shift = pressed ? 1 : 0;
    // With r from 0 to 26 and a picture 16 wide, the face is 1 to 25 and x is 1 + (24 - 16) / 2 =
    // 5, or 6 when pressed.
    int32_t x = face.left + (face.right - face.left - width) / 2 + shift;
    int32_t y = face.top + (face.bottom - face.top - height) / 2 + shift;
    if (clip != nullptr) {
        *clip = inset(face, 2);
    }
    return Rect{x, y, x + width, y + height};
}

bool standsOut(Colour background, Colour pixel) {
    int32_t d = luminance(pixel) - luminance(background);
    // The limit is 30 grey levels, itself excluded: on a background of 192, grey 222 does not
    // stand out but 223 does.
    return d < -3000 || d > 3000;
}

} // namespace qm::look
