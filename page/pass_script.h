// The pass script: a layout pass over a page that a full pass has just laid out issues the
// full pass's calls again from a record of them, without walking the display list.
#pragma once

#include <cstdint>

#include "page/page.h"
#include "platform/platform.h"

namespace qm {

struct Reader;

// ---- The recorded pass ------------------------------------------------------------------
//
// A full pass run by runLayoutPass records, in order, every call it makes: each text it
// draws (font, the text in the page text pool, its length, rectangle and flags), the band
// it inverts, each picture it measures and draws (resource id, place, and the size it
// took), each control it places (its target and whether it is shown) and each field that
// may take the focus; and the layout state it ends in.
//
// A later pass whose inputs are all those of the recorded one issues the recorded calls
// instead of laying out, and ends in the recorded state. The inputs are the display list
// (its revision, which moves on at every change of its items or their texts, and its
// count), the two page fonts, the page rectangle, the client rectangle, the scroll origin,
// the picture scale, the whole layout state at the start of the pass (after
// beginLayoutPass), an empty pending line, and every field's and button's size, picture and
// window. forgetLayout drops the script with the fits.
//
// What the platform answers anew at every call is done live, so that the calls are always
// those of a full pass:
// - each picture is loaded, measured, drawn and deleted as a full pass does it. A picture
//   that measures otherwise than it did (or fails to load now) ends the replay there: the
//   pass goes on as a full layout from the state recorded before that picture (the same
//   state, as every call before it was the same), and what it does replaces the rest of
//   the script. One drawn at another width than it was measured at moves the rest of its
//   line by the difference, as a full pass does;
// - each control is shown or hidden as recorded, and moved to its recorded target only
//   when it is not there (which marks the controls moved, as a full pass does);
// - an answer field takes the focus only while the keyboard has not moved it.
//
// Nothing is recorded or replayed while the layout dump is on, or the fit memo is off
// (LayoutMemo::off, to compare a replay with a full layout). A pass that makes more than
// kPassScriptOps recorded calls, or measures more than kPassScriptPictures pictures, is not
// recorded, and the next pass is a full one again. The script is a fixed part of the
// Reader: recording and replaying allocate nothing.

constexpr int32_t kPassScriptOps = 512;
constexpr int32_t kPassScriptPictures = 16;

enum PassOpKind : uint8_t {
    kOpText = 1,
    kOpInvert = 2,
    kOpMeasurePicture = 3,
    kOpDrawPicture = 4,
    kOpPlaceField = 5,
    kOpPlaceButton = 6,
};

// PassOp::flags
constexpr uint8_t kOpInLine = 1;     // drawn from the pending line
constexpr uint8_t kOpStartsLine = 2; // the first call of a pending line drawn
constexpr uint8_t kOpShown = 4;      // a control placed: shown

struct PassOp {
    uint8_t kind;
    uint8_t flags;
    uint16_t value; // Text: length; Picture: resource id; Field, Button: index in its table
    int32_t a;      // Text: flags; Draw: width advanced
    int32_t b;      // Measure: the picture's checkpoint
    Rect rect;      // Text: area; Invert: the band; Draw: left and top; Field, Button: target
    const char* text;
    Handle font;
};

// The state of the pass when it measured a picture: where a replay goes on as a full pass.
struct PassCheckpoint {
    int16_t item;       // the picture's display-list index
    int16_t memoCursor; // the next fit record
    Size size;          // what the picture measured
    LayoutState layout;
    PendingLine pending;
};

struct PassControlShape {
    int16_t width;
    int16_t height;
    Handle window;
    uint8_t picture; // a picture button
};

struct PassInputs {
    uint32_t revision;
    int16_t itemCount;
    Handle lightFont;
    Handle boldFont;
    Rect pageRect;
    Rect clientRect;
    int32_t pageOrigin;
    int32_t pictureScale;
    LayoutState start;
    int16_t fieldCount;
    int16_t buttonCount;
};

struct PassScript {
    PassInputs inputs;
    PassControlShape fields[kMaxFields];
    PassControlShape buttons[kMaxButtons];
    PassOp ops[kPassScriptOps];
    PassCheckpoint pictures[kPassScriptPictures];
    int16_t opCount;
    int16_t pictureCount;
    LayoutState end;
    int16_t endMemoCursor;
    int16_t endItem;
    uint8_t valid;     // holds a whole pass
    uint8_t recording; // a full pass is recording into it
    uint8_t full;      // the pass being recorded made more calls than it holds
    uint8_t inLine;    // kOpInLine while the pass draws the pending line
    uint8_t lineStart; // kOpStartsLine until it has recorded the line's first call
    uint32_t passes;   // passes run by runLayoutPass since the start, those replayed, and
    uint32_t replays;  // of them those that went on as a full pass at a picture (the tests
    uint32_t resumed;  // and the benchmarks count them)
};

// The layout pass of a paint, after beginLayoutPass: the script's calls when its inputs are
// this pass's, otherwise layOutPage, recorded.
void runLayoutPass(Reader& r);
// Drops the script: the next pass is a full one.
void forgetPassScript(Reader& r);

// ---- Scripts kept across visits ----------------------------------------------------------
//
// The fits kept for a page seen before (page.h, keepFits) hold the script of that page's
// first pass as well. When a later rebuild composes the same page (takeKeptFits finds the
// same text pool; here the same display items, every control of the same size and kind)
// in the same window, fonts and layout state, its first pass takes the kept script and
// replays it. A rebuild makes every control anew, so a kept script asks of each control
// only that it has a window where it had one: the calls take the control's window as it is.

// The bytes the script of the pass just run needs to be kept (a multiple of 8), or 0 when
// it cannot be: it is not whole, or not of the page on show as it stands.
int32_t keptScriptSize(const Reader& r);
// Writes that script into out (keptScriptSize bytes, at an address that is a multiple of 8).
void writeKeptScript(const Reader& r, unsigned char* out);
// Makes the script kept at `kept` this page's, when its inputs are those of the pass about
// to run (client: the client rectangle); true when it did.
bool adoptKeptScript(Reader& r, const Rect& client, const unsigned char* kept);

// ---- What a full pass records -----------------------------------------------------------
//
// layOutPage calls these as it goes; each does nothing unless the pass is being recorded.

void recordText(Reader& r, Handle font, const char* text, int32_t length, Rect area,
                uint32_t flags);
void recordInvert(Reader& r, Rect band);
// A picture measured at display-list item `item`, before the pass takes it into the line.
void recordMeasure(Reader& r, int16_t item, uint16_t resourceId, Size size);
void recordDrawPicture(Reader& r, uint16_t resourceId, int32_t x, int32_t y, int32_t advance);
void recordPlace(Reader& r, uint8_t kind, int16_t index, Rect target, bool shown);
// The pending line is being drawn (flushLine), and then it is done.
void recordLineStart(Reader& r);
void recordLineEnd(Reader& r);

// ---- The live parts of a pass, shared by the layout and the replay ----------------------

// A picture's size for the layout: loaded, measured and deleted. One that cannot be loaded
// or measured takes the width up to the right limit and no height of its own.
Size measurePicture(Reader& r, uint16_t resourceId, int32_t clientLeft);
// Draws a picture at x, y hanging from the top of the line (loaded, drawn, deleted); returns
// the width it takes on the line.
int32_t drawPicture(Reader& r, uint16_t resourceId, int32_t x, int32_t y, int32_t clientLeft,
                    int16_t item);
// The move rule for a control recorded at x, y: it is shown or hidden, and moved to target
// when it is elsewhere (x, y become the target's, and the controls count as moved).
void moveControlTo(Reader& r, Handle window, int32_t& x, int16_t& y, Rect target, bool shown);
// The rest of a full pass from picture item `item`, measured at size, with the layout state
// as it was just before that picture was measured.
void layOutPageFrom(Reader& r, int16_t item, Size size);

} // namespace qm
