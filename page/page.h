// The page on show: its display list, its controls, line layout, painting and scrolling.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace qm {

struct Reader;

// ---- Display list -----------------------------------------------------------------------

enum PageItemKind : int32_t {
    kItemText = 1,
    kItemAlignLeft = 2,
    kItemAlignCentre = 3,
    kItemAlignRight = 4,
    kItemBoldOn = 5,
    kItemBoldOff = 6,
    kItemParagraphBreak = 8,
    kItemLineBreak = 9,
    kItemTab = 10,
    kItemHeading = 12,
    kItemPicture = 13,
    kItemField = 14,
    kItemButton = 15,
};

struct PageItem {
    int32_t kind;
    uint16_t value; // Picture: bitmap id; Field, Button: the control's index
    uint8_t staysOnLine;
    const char* text; // Text, Heading: inside the page text pool
    int32_t length;   // Text, Heading: the text's length
};

constexpr int32_t kDisplayListSize = 400;
constexpr int32_t kPageTextPoolSize = 2048;

struct DisplayList {
    PageItem items[kDisplayListSize];
    int16_t count;
    uint32_t revision; // moves on at every change of the items or their texts
};

struct PageTextPool {
    char chars[kPageTextPoolSize];
    int16_t count;
};

void addText(Reader& r, const char* text);
// Adds the buffer's text, empties the buffer and returns the length it had.
int32_t addTextAndClear(Reader& r, char* buffer);
// The same for a buffer whose text is known to be `length` characters long.
int32_t addTextAndClear(Reader& r, char* buffer, int32_t length);
void addHeading(Reader& r, const char* text);
void addHeading(Reader& r, const char* text, int32_t length); // text is length long
void addLineBreak(Reader& r);
void addParagraphBreak(Reader& r);
void addTab(Reader& r);
void addBoldOn(Reader& r);
void addBoldOff(Reader& r);
void addAlignment(Reader& r, int16_t mode);
void addPicture(Reader& r, int16_t pictureIndex, int32_t staysOnLine);
void addPictureResource(Reader& r, uint16_t resourceId);

// ---- Page controls ----------------------------------------------------------------------

constexpr int32_t kMaxFields = 100;
constexpr int32_t kMaxButtons = 100;
constexpr int32_t kButtonTextSize = 200;
constexpr int32_t kEditFieldIdBase = 4000;
constexpr int32_t kHotwordButtonIdBase = 5000;
constexpr uint32_t kAnswerEntered = 0x501; // the notification of a committed field

// The entries of a table in use: its count as recorded, never below 0 nor beyond the
// table's size, so that a loop over it stops at the table's end whatever the count says.
constexpr int32_t tableCount(int16_t count, int32_t size) {
    return count < 0 ? 0 : (count < size ? count : size);
}

struct EditField {
    int16_t width;
    int16_t height;
    int16_t y;
    int32_t x;
    int16_t maxChars;
};

struct HotwordButton {
    int16_t width;
    int16_t height;
    int16_t y;
    int32_t x;
    int16_t textLength;
    uint8_t bold;
    Handle bitmap;
    int16_t picture; // the picture row a picture button shows; -1 for the others
    char text[kButtonTextSize];
};

struct PageControls {
    EditField fields[kMaxFields];
    Handle fieldWindows[kMaxFields];
    int16_t fieldCount;
    HotwordButton buttons[kMaxButtons];
    Handle buttonWindows[kMaxButtons];
    int16_t buttonIds[kMaxButtons]; // the identifier each button was created with
    int16_t buttonCount;
    int32_t provisionalY; // where the next control is created before the first layout
};

// Each returns the new control's identifier; -1 when the page's table is full.
int16_t addEditField(Reader& r, int16_t maxChars);
int16_t addHotwordTextButton(Reader& r, const char* label);
int16_t addHotwordPictureButton(Reader& r, int16_t pictureIndex);
void addTextButton(Reader& r, const char* label, int16_t controlId);
void addBitmapButton(Reader& r, int16_t pictureIndex, int16_t controlId);
// An edit field's size for its most characters: twice as many average characters and
// two pixels wide, at most the client's width; one and a half default lines high.
Size editFieldSize(const Reader& r, int32_t maxChars);
// A text button's size for its label, measured in the bold or the light page font.
Size textButtonSize(Reader& r, const char* text, int32_t length, bool bold);
// After the page fonts or the picture scale changed: every text and picture button takes
// its size anew, and the next layout pass puts it in place at that size.
void remeasurePageControls(Reader& r);
// Where the next control is created: the left edge of the client rectangle, below the
// controls created so far during this build.
Rect provisionalPlace(const Reader& r, int32_t width, int32_t height);
// Enters a control that a screen created itself into the button table (with a Button
// item); returns its index, or -1 when the table is full. controlId is the identifier it
// was created with.
int16_t enterScreenControl(Reader& r, Handle control, int16_t width, int16_t height,
                           int16_t controlId = 0);

// Draws owner-drawn button `id` (5000 or more) on its surface.
void drawHotwordButton(Reader& r, int32_t id, Surface surface, Rect area);
// The key filter of the edit fields: Tab and Return commit the answer, Up and Down scroll
// the page by a line, Page Up and Page Down by a page (a one-line field has no use for
// them). Modifier flags are ignored. True when the key was used.
bool editFieldKey(Reader& r, int32_t fieldId, int32_t key);
void destroyPageControls(Reader& r);

// ---- Line layout ------------------------------------------------------------------------

constexpr int32_t kLeftMargin = 24;
constexpr int32_t kRightMargin = 24; // the right limit is this far inside the page's edge
constexpr int32_t kPendingItems = 10;
constexpr int32_t kLineTextPoolSize = 200;
constexpr int32_t kFitBufferSize = 500;

struct LayoutState {
    int32_t currentX;
    int32_t currentY;
    int32_t lineHeight;
    int32_t leftMargin;
    int32_t rightLimit;
    int16_t alignment;
    int32_t layoutBold;
    int32_t drawBold;
    int32_t tabUnit;
    int32_t fontHeight;
    int32_t averageCharWidth;
};

struct PendingItem {
    int32_t kind;
    uint16_t value;
    int16_t width;
    const char* text;
    int16_t item; // the display-list item it came from (for the layout dump)
};

// A text piece on the pending line is drawn from where it lies in the page text pool; the
// line's pool only counts the room its pieces take (each its characters and a NUL), so that
// a line ends where a pool of kLineTextPoolSize characters would be full.
struct PendingLine {
    PendingItem items[kPendingItems];
    int16_t count;
    int16_t poolCount;
};

// Copies into out (kFitBufferSize characters) the longest start of text that ends after a
// blank and is narrower than width (the whole text if it fits); returns its length, 0 when
// nothing fits. When not 0, width becomes the piece's width and lineHeight grows to its
// height. Measured in font.
int32_t fitText(Reader& r, char* out, const char* text, int32_t& lineHeight, int32_t& width,
                Handle font);
// Places and draws the pending line with the alignment in force and empties it.
void flushLine(Reader& r);

// ---- Layout dump ------------------------------------------------------------------------
//
// While `enabled`, every layout pass records where it put each piece of the page: the
// heading band, each text piece (one per line it takes), each picture, and each field and
// button with whether it is shown. A pass starts the record afresh, so after a paint it
// describes the page as it stands. Off, the pass records nothing.

enum LayoutDumpKind : int32_t {
    kDumpHeading = 1,
    kDumpText = 2,
    kDumpPicture = 3,
    kDumpField = 4,
    kDumpButton = 5,
};

struct LayoutDumpEntry {
    int32_t kind;
    int16_t item; // display-list index
    int32_t id;   // Picture: resource id; Field, Button: control identifier
    Rect area;    // client pixels; text: the piece's own width, where the alignment put it
    uint8_t shown;
};

constexpr int32_t kLayoutDumpSize = 512; // entries beyond are counted in `dropped`

struct LayoutDump {
    int32_t enabled;
    int32_t count;
    int32_t dropped;
    int16_t currentItem;
    LayoutDumpEntry entries[kLayoutDumpSize];
};

// Appends one entry to the dump of this pass (nothing when the dump is off).
void recordLayout(Reader& r, int32_t kind, int16_t item, int32_t id, Rect area, bool shown);
// Writes the dump as text lines into out (a NUL-terminated string of at most size - 1
// characters) and returns the length it needed, which is size or more when it was cut.
// The first line names the page and the client size, then one line per entry in the
// order of the pass, then one per icon-bar button:
//   page paragraph=2 screen=0 client=513x686 origin=0
//   heading item=0 0 0 513 21
//   text item=2 24 21 310 45
//   picture item=1 id=1703 24 45 338 301
//   field item=9 id=4000 24 538 170 562 shown
//   button item=12 id=5000 24 645 384 674 hidden
//   icon id=513 0 661 85 686 enabled
int32_t formatLayoutDump(const Reader& r, char* out, int32_t size);

// ---- The replayed pass ------------------------------------------------------------------
//
// A pass remembers, in order, every piece of text it fitted into a line: the text, the room
// and the font it was fitted in, and the piece taken with its size. The next pass over the
// same page (the second paint, the repaint of a scroll) finds its fits there and measures
// nothing again, so that it issues the same drawing and moves as the first without fitting.
// A record is used only when its text, length, room and font are those asked for, so a new
// width or a new font fits anew; a change of the display list, or forgetLayout, drops them
// all. A page with more fits than kFitMemoSize fits the rest anew at every pass. A pass
// whose inputs are all those of the last one does not even fit: it replays the last pass's
// calls (pass_script.h).

constexpr int32_t kFitMemoSize = 512;

struct FitRecord {
    const char* text;
    int32_t length;
    int32_t maxChars;
    int32_t room;
    Handle font;
    int16_t taken;
    uint8_t brokenWord; // a word wider than the line, broken inside
    Size size;
};

struct LayoutMemo {
    FitRecord fits[kFitMemoSize];
    int16_t count;     // records kept
    int16_t cursor;    // the record this pass reads next
    uint32_t revision; // the display list's revision the records belong to
    Handle lightFont;  // and the fonts they were measured in
    Handle boldFont;
    int32_t charWidth16; // a running estimate of a character's width (1/16 pixel), where the
                         // search for a line's end starts; it changes no result
    uint8_t off;         // every pass fits anew and no pass replays a script (pass_script.h),
                         // to compare a replay with a full layout
    uint32_t replayed;   // fits taken from the records, and fits measured, since the start
    uint32_t measured;
};

// Drops every record: the next pass fits every piece anew. The page's own records only: the
// fits kept for the pages seen (below) stay.
void forgetLayout(Reader& r);

// ---- Fits kept across visits -------------------------------------------------------------
//
// The first pass over a new page leaves its records with the page text pool they were
// fitted on, under the paragraph on show. When a later rebuild of that paragraph composes
// exactly the same pool while the fonts are the same, the page's first pass takes its fits
// from there and measures nothing (each record is still used only when its text, length,
// room and font are those asked for, so a new width fits anew). A page is kept when it has at
// most kKeptFitRecords records and its paragraph is numbered below kKeptFitParagraphs; its
// entry (the records and the pool) goes after the others in kKeptFitBytes, and an entry that
// finds no room empties the store first. The entry holds the script of the page's first
// pass as well (pass_script.h), which its next first pass may replay. The pages of this
// book take about 300 KB in all.

constexpr int32_t kKeptFitBytes = 512 * 1024;
constexpr int32_t kKeptFitParagraphs = 512;
constexpr int32_t kKeptFitRecords = 32;

struct KeptFits {
    int32_t offsets[kKeptFitParagraphs]; // where paragraph p's entry starts; -1: none
    int32_t used;                        // bytes taken
    uint32_t emptied;                    // times an entry found no room and emptied the store
    uint32_t taken;                      // first passes that took their fits from here
    int16_t takenFor;                    // the paragraph whose fits the page took, or -1
    uint32_t measuredThen;               // the memo's measured count when it took them
    int32_t scriptAt;                    // the script kept with the fits taken, or -1,
    uint32_t scriptRevision;             // for the display list's revision they were taken at
    int16_t scriptAdoptedFor;            // the paragraph whose first pass took its script
    uint32_t scriptsAdopted;             // first passes that took a kept script
    alignas(8) unsigned char bytes[kKeptFitBytes];
};

// Forgets every entry (bytes is left as it is: nothing reads it before it is written).
void clearKeptFits(KeptFits& kept);
// Drops the page's records and every kept fit. Call it whenever the page fonts are made anew
// (their handles may come back the same).
void forgetFits(Reader& r);
// Keeps the page's records, as its first pass left them, under the paragraph on show.
void keepFits(Reader& r);
// Gives the page's records (just forgotten, at the start of the first pass over a new page)
// the fits kept for the paragraph on show, when its pool and the fonts are those kept.
void takeKeptFits(Reader& r);

// ---- Painting and scrolling -------------------------------------------------------------

constexpr int32_t kScrollLine = 16;
constexpr int32_t kPageHeightAllowance = 43; // client height minus this is the page height

struct ScrollState {
    int32_t pageOrigin;
    int32_t pageHeight;
    int32_t lastContentHeight;
    int32_t lastPageHeight;
    int32_t scrollMaximum;
    int32_t controlsMoved;
};

void paintPage(Reader& r);
// The default font's metrics, at the zoom, into the layout state (a rebuild, a zoom).
void takeDefaultFontMetrics(Reader& r);
void rebuildPage(Reader& r);
// Starts a pass at the page origin, with the margins of the page rectangle.
void beginLayoutPass(Reader& r);
// The pass over the display list: lines, drawing, and the controls put in place.
void layOutPage(Reader& r);
// After a pass: fits the scroll bar's range to the height of the page just laid out.
void updateScrollRange(Reader& r);
int32_t scrollPage(Reader& r, int32_t request);
// Scrolls the page so that the scroll bar stands at `position` (as the bar clamps it).
void scrollPageTo(Reader& r, int32_t position);
// WM_SIZE: the page height follows the client height.
void setPageHeight(Reader& r, int32_t clientHeight);

} // namespace qm
