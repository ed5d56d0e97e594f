// Line layout: fitting text into what is left of a line, the pending line that waits for
// its alignment, and the pass over the display list that breaks the page into lines, draws
// it and puts the page's controls in their places. The pass tells the pass script
// (pass_script.h) each call it makes, so that a repeated pass can replay them.
//
// Limits of a line, and what the pass does at them:
// - The pending line holds 10 items and its text pool 200 characters. An item that finds
//   the pending line full, or a text piece that finds its pool too small, ends the line
//   early, as if the text had wrapped (the next line starts lineHeight + 1 lower), and goes
//   on the new line. A piece that alone is longer than the pool (a line of 200 characters
//   or more) is cut to what the pool could hold, at a blank where there is one, and the rest
//   goes on the next line.
// - The fitting buffer holds 500 characters: a piece is at most 499 characters long, its
//   blank included, and a longer run without a blank is taken as a word wider than the line.
// - A word wider than the line, met at the start of a line, is broken after its last
//   character that still fits (at least one character is always taken), so that the reader
//   sees all of it and every pass ends.

#include <bit>
#include <cstring>

#include "book/bytes.h"
#include "page/pass_script.h"
#include "shell/reader.h"

namespace qm {

namespace {

constexpr uint32_t kPieceFlags = kTextNoPrefix | kTextSingleLine | kTextVCentre;
constexpr uint32_t kHeadingFlags = kTextNoPrefix | kTextSingleLine | kTextCentre;
constexpr int32_t kFitLimit = kFitBufferSize - 1; // characters, leaving room for the NUL

Handle layoutFont(const Reader& r) {
    return r.layout.layoutBold == 1 ? r.window.boldFont : r.window.lightFont;
}

// recordLayout, asked only while the dump is on (it is off but in the tests that read it).
inline void dumpLayout(Reader& r, int32_t kind, int16_t item, int32_t id, Rect area, bool shown) {
    if (r.layoutDump.enabled != 0) {
        recordLayout(r, kind, item, id, area, shown);
    }
}

// A character's width to aim with before the first fit has measured one (1/16 pixel).
constexpr int32_t kFirstCharWidth16 = 7 * 16;

// fitText's rule with the scan stopped after maxChars characters, as if the line were full
// there; length is the text's length. The piece is the longest start of the text that ends
// after a blank and is narrower than room, or the whole text when every such start is and
// the whole is too (and fits the buffer); 0 when nothing fits. Returns its length; size is
// its measured size. Widths grow with every character, so the pieces that fit are the
// first ones: a search over the blanks finds the last of them, starting near where the
// estimate of a character's width puts the line's end, doubling its steps from there and
// then halving them.
int32_t fitWithin(Reader& r, const char* text, int32_t length, int32_t maxChars, int32_t room,
                  Handle font, Size& size) {
    LayoutMemo& memo = r.layoutMemo;
    // Blanks at or after index 0 and before `scanned` end a piece the buffer can hold.
    const int32_t scanned = length < maxChars ? length : maxChars;
    // The end (blank included) of the first piece after `end`, or 0 when there is none.
    auto nextEnd = [&](int32_t end) -> int32_t {
        if (end >= scanned) {
            return 0;
        }
        // A word is short as a rule: its first characters are looked at one by one.
        const int32_t near = end + 16 < scanned ? end + 16 : scanned;
        for (; end < near; ++end) {
            if (text[end] == ' ') {
                return end + 1;
            }
        }
        if (end >= scanned) {
            return 0;
        }
        const void* blank = std::memchr(text + end, ' ', static_cast<size_t>(scanned - end));
        return blank == nullptr ? 0
                                : static_cast<int32_t>(static_cast<const char*>(blank) - text) + 1;
    };
    // The end of the last piece before `end`, or 0 (a word back, as a rule).
    auto previousEnd = [&](int32_t end) -> int32_t {
        for (int32_t i = end - 2; i >= 0; --i) {
            if (text[i] == ' ') {
                return i + 1;
            }
        }
        return 0;
    };
    auto measure = [&](int32_t n, Size& s) {
        s = r.platform.measureText(font, text, n);
        return s.width < room;
    };
    // The whole text is a candidate when it fits the buffer and does not end at a blank of
    // its own (then it is the last piece).
    const bool wholeCounts = length > 0 && length <= maxChars && text[length - 1] != ' ';
    if (memo.charWidth16 <= 0) {
        memo.charWidth16 = kFirstCharWidth16;
    }
    const int64_t aim64 = static_cast<int64_t>(room) * 16 / memo.charWidth16;
    const auto aim = static_cast<int32_t>(aim64 < kFitBufferSize ? aim64 : kFitBufferSize);
    Size s{0, 0};
    if (wholeCounts && length <= aim) {
        if (measure(length, s)) {
            size = s;
            return length; // then every piece before it fits too
        }
    }
    // From the piece that ends nearest before the estimated end of the line, one piece at
    // a time towards the last that fits.
    int32_t probe = previousEnd((aim < scanned ? aim : scanned) + 1);
    if (probe == 0) {
        probe = nextEnd(0);
    }
    int32_t taken = 0;
    size = Size{0, 0};
    if (probe == 0) {
        // No blank at all: the whole text or nothing.
    } else if (measure(probe, s)) {
        taken = probe;
        size = s;
        for (int32_t next = nextEnd(taken); next != 0; next = nextEnd(taken)) {
            if (!measure(next, s)) {
                return taken;
            }
            taken = next;
            size = s;
        }
    } else {
        for (int32_t before = previousEnd(probe); before != 0; before = previousEnd(before)) {
            if (measure(before, s)) {
                size = s;
                return before;
            }
        }
        return 0;
    }
    // Every piece fits: the whole text is tried as well.
    if (wholeCounts && taken < length && !(length <= aim) && measure(length, s)) {
        taken = length;
        size = s;
    }
    return taken;
}

// A word wider than the line: the longest start of text (of its first length characters,
// at most maxChars) narrower than room, and at least one character; size is its size.
int32_t breakWord(Reader& r, const char* text, int32_t length, int32_t maxChars, int32_t room,
                  Handle font, Size& size) {
    int32_t limit = length < maxChars ? length : maxChars;
    int32_t taken = 1;
    int32_t low = 2;
    int32_t high = limit;
    while (low <= high) { // widths grow with the number of characters
        int32_t mid = low + (high - low) / 2;
        if (r.platform.measureText(font, text, mid).width < room) {
            taken = mid;
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    size = r.platform.measureText(font, text, taken);
    return taken;
}

// Gives width and lineHeight the size of the piece taken.
int32_t takeSize(int32_t taken, Size size, int32_t& lineHeight, int32_t& width) {
    if (taken != 0) {
        width = size.width;
        if (size.height > lineHeight) {
            lineHeight = size.height;
        }
    }
    return taken;
}

// The dump's record of a text piece drawn at once in area with the alignment in force:
// where its own width puts it.
void recordPiece(Reader& r, Rect area, int32_t width) {
    if (r.layoutDump.enabled == 0) {
        return;
    }
    int32_t left = area.left;
    if (r.layout.alignment == 1) {
        left = area.left + (area.right - area.left - width) / 2;
    } else if (r.layout.alignment == 2) {
        left = area.right - width;
    }
    recordLayout(r, kDumpText, r.layoutDump.currentItem, 0,
                 Rect{left, area.top, left + width, area.bottom}, true);
}

// fitWithin (or, for brokenWord, breakWord), answered from the pass's records when the last
// pass fitted the same text in the same room and font. The piece is the first characters
// of text that it returns the number of.
int32_t fitPiece(Reader& r, bool brokenWord, const char* text, int32_t length, int32_t maxChars,
                 int32_t& lineHeight, int32_t& width, Handle font) {
    LayoutMemo& memo = r.layoutMemo;
    int32_t slot = memo.cursor;
    if (slot < kFitMemoSize) {
        ++memo.cursor;
        const FitRecord& f = memo.fits[slot];
        if (memo.off == 0 && slot < memo.count && f.text == text && f.length == length &&
            f.maxChars == maxChars && f.room == width && f.font == font &&
            f.brokenWord == static_cast<uint8_t>(brokenWord)) {
            ++memo.replayed;
            return takeSize(f.taken, f.size, lineHeight, width);
        }
    }
    Size size{0, 0};
    int32_t taken = brokenWord ? breakWord(r, text, length, maxChars, width, font, size)
                               : fitWithin(r, text, length, maxChars, width, font, size);
    ++memo.measured;
    if (taken > 0 && size.width > 0) {
        memo.charWidth16 = size.width * 16 / taken;
        if (memo.charWidth16 <= 0) {
            memo.charWidth16 = 1;
        }
    }
    if (slot < kFitMemoSize) {
        memo.fits[slot] = FitRecord{text,
                                    length,
                                    maxChars,
                                    width,
                                    font,
                                    static_cast<int16_t>(taken),
                                    static_cast<uint8_t>(brokenWord),
                                    size};
        if (slot >= memo.count) {
            memo.count = static_cast<int16_t>(slot + 1);
        }
    }
    return takeSize(taken, size, lineHeight, width);
}

// Ends the line: flushes what is pending and starts the next line `step` lower.
void endLine(Reader& r, int32_t step) {
    LayoutState& layout = r.layout;
    if (r.pending.count > 0) {
        flushLine(r);
    }
    layout.currentY += step;
    layout.lineHeight = layout.fontHeight;
    layout.currentX = layout.leftMargin;
}

// A full pending line ends early, as a wrapped line does.
void makeRoomOnLine(Reader& r) {
    if (r.pending.count >= kPendingItems) {
        endLine(r, r.layout.lineHeight + 1);
    }
}

// Appends to the pending line, which has room (makeRoomOnLine).
PendingItem& appendPending(Reader& r, int32_t kind, uint16_t value, int32_t width) {
    PendingItem& item = r.pending.items[r.pending.count++];
    item.kind = kind;
    item.value = value;
    item.width = static_cast<int16_t>(width);
    item.text = nullptr;
    item.item = r.layoutDump.currentItem;
    return item;
}

int32_t poolRoom(const Reader& r) {
    return kLineTextPoolSize - r.pending.poolCount;
}

// The piece stays where it is in the page text pool until the line is drawn; the line's
// pool takes its room.
void appendPendingText(Reader& r, const char* piece, int32_t n, int32_t width) {
    PendingLine& line = r.pending;
    PendingItem& item = appendPending(r, kItemText, static_cast<uint16_t>(n), width);
    item.text = piece;
    line.poolCount = static_cast<int16_t>(line.poolCount + n + 1);
}

// The place a control is recorded at: its y is 16-bit, so a place beyond that range is
// recorded (and the control moved) at the range's end, far outside the window either way;
// a second pass then finds it in place.
int16_t recordedY(int32_t y) {
    if (y > INT16_MAX) {
        return INT16_MAX;
    }
    if (y < INT16_MIN) {
        return INT16_MIN;
    }
    return static_cast<int16_t>(y);
}

// The visibility rule and the move rule for one control at the current place (recorded as
// an op of `opKind` for control `index`); the dump records it under its kind, display item
// and identifier.
void placeControl(Reader& r, Handle window, int32_t& x, int16_t& y, int16_t height, int32_t width,
                  uint8_t opKind, int16_t index, int32_t kind, int16_t item, int32_t id) {
    const LayoutState& layout = r.layout;
    bool visible = layout.currentY + height < r.window.pageRect.bottom;
    int16_t placeY = recordedY(layout.currentY);
    Rect target{layout.currentX, placeY, layout.currentX + width, placeY + height};
    moveControlTo(r, window, x, y, target, visible);
    recordPlace(r, opKind, index, target, visible);
    dumpLayout(r, kind, item, id, target, visible);
}

// Loads a picture and takes its size; 0 when it cannot be loaded or measured (and then
// nothing stays loaded).
Handle loadPicture(Reader& r, uint16_t resourceId, Size* size) {
    Handle bitmap = r.platform.loadBitmap(resourceId);
    if (bitmap != 0 && !r.platform.bitmapSize(bitmap, size)) {
        r.platform.deleteBitmap(bitmap);
        return 0;
    }
    *size = scaledPictureSize(r, *size);
    return bitmap;
}

void layOutText(Reader& r, const char* text, int32_t length, int32_t clientLeft) {
    LayoutState& layout = r.layout;
    const char* cursor = text;
    int32_t remaining = length;
    while (remaining > 0) {
        makeRoomOnLine(r);
        Handle font = layoutFont(r);
        int32_t space = layout.rightLimit - layout.currentX - clientLeft;
        int32_t width = space;
        int32_t n =
            fitPiece(r, false, cursor, remaining, kFitLimit, layout.lineHeight, width, font);
        if (n == 0) {
            if (layout.currentX != layout.leftMargin) {
                endLine(r, layout.lineHeight + 1);
                continue;
            }
            n = fitPiece(r, true, cursor, remaining, kFitLimit, layout.lineHeight, width, font);
        }
        bool drawNow = layout.currentX == layout.leftMargin && n < remaining;
        if (!drawNow && n + 1 > poolRoom(r)) {
            if (r.pending.count > 0) {
                endLine(r, layout.lineHeight + 1);
                continue;
            }
            // Alone on its line and still longer than the pool: cut it to what the pool
            // holds; the cut piece is then drawn at once like the first line of a wrap.
            width = space;
            n = fitPiece(r, false, cursor, remaining, kLineTextPoolSize - 1, layout.lineHeight,
                         width, font);
            if (n == 0) {
                n = fitPiece(r, true, cursor, remaining, kLineTextPoolSize - 1, layout.lineHeight,
                             width, font);
            }
            drawNow = true;
        }
        if (drawNow) {
            Rect area{layout.currentX + clientLeft, layout.currentY, layout.rightLimit,
                      layout.currentY + layout.lineHeight};
            const uint32_t flags = static_cast<uint32_t>(layout.alignment) | kPieceFlags;
            r.platform.drawText(kMainSurface, font, cursor, n, area, flags);
            recordText(r, font, cursor, n, area, flags);
            recordPiece(r, area, width);
        } else {
            appendPendingText(r, cursor, n, width);
        }
        cursor += n;
        remaining -= n;
        if (remaining == 0) {
            layout.currentX += width;
        } else {
            endLine(r, layout.lineHeight + 1);
        }
    }
}

void layOutBold(Reader& r, int32_t bold) {
    r.layout.layoutBold = bold;
    makeRoomOnLine(r);
    if (r.pending.count == 0) {
        r.layout.drawBold = bold;
    } else {
        appendPending(r, bold == 1 ? kItemBoldOn : kItemBoldOff, 0, 0);
    }
}

// Advances to the next tab stop, a multiple of tabUnit from the client's left edge.
void layOutTab(Reader& r) {
    LayoutState& layout = r.layout;
    if (layout.tabUnit <= 0) {
        return; // no stops without a measured font
    }
    makeRoomOnLine(r);
    int32_t gap = layout.tabUnit - layout.currentX % layout.tabUnit;
    if (layout.currentX + gap < layout.rightLimit) {
        layout.currentX += gap;
        appendPending(r, kItemTab, 0, gap);
    }
}

void layOutHeading(Reader& r, const char* text, int32_t length, const Rect& client) {
    LayoutState& layout = r.layout;
    Handle font = r.window.boldFont;
    int32_t width = layout.rightLimit - client.left;
    int32_t n = fitPiece(r, false, text, length, kFitLimit, layout.lineHeight, width, font);
    if (n == 0 && length != 0) {
        // One word wider than the window: show as much of it as fits.
        n = fitPiece(r, true, text, length, kFitLimit, layout.lineHeight, width, font);
    }
    Rect band{client.left, layout.currentY, client.right, layout.currentY + layout.lineHeight};
    r.platform.drawText(kMainSurface, font, text, n, band, kHeadingFlags);
    recordText(r, font, text, n, band, kHeadingFlags);
    dumpLayout(r, kDumpHeading, r.layoutDump.currentItem, 0, band, true);
    if (r.scroll.pageOrigin == 0) {
        r.platform.invertRect(kMainSurface, band);
        recordInvert(r, band);
    }
    layout.currentY += layout.lineHeight;
    layout.lineHeight = layout.fontHeight;
    layout.currentX = layout.leftMargin;
}

// A picture, field or button in the text flow: on a new line when it is wider than the rest
// of this one.
void startInlineItem(Reader& r, int32_t width) {
    if (width > r.layout.rightLimit - r.layout.currentX) {
        endLine(r, r.layout.lineHeight);
    }
    makeRoomOnLine(r);
}

void raiseLine(Reader& r, int32_t height) {
    if (height > r.layout.lineHeight) {
        r.layout.lineHeight = height;
    }
}

// A picture measured at size takes its place in the line.
void placePicture(Reader& r, const PageItem& item, Size size) {
    LayoutState& layout = r.layout;
    startInlineItem(r, size.width);
    appendPending(r, kItemPicture, item.value, size.width);
    raiseLine(r, size.height);
    layout.currentX += size.width;
    if (item.staysOnLine == 0) {
        flushLine(r);
        layout.currentY += layout.lineHeight;
        layout.lineHeight = layout.fontHeight;
        layout.currentX = layout.leftMargin;
    }
}

void layOutPicture(Reader& r, const PageItem& item, int16_t index, int32_t clientLeft) {
    Size size = measurePicture(r, item.value, clientLeft);
    recordMeasure(r, index, item.value, size);
    placePicture(r, item, size);
}

void layOutField(Reader& r, int16_t index) {
    if (index < 0 || index >= r.controls.fieldCount) {
        return;
    }
    const EditField& field = r.controls.fields[index];
    startInlineItem(r, field.width);
    appendPending(r, kItemField, static_cast<uint16_t>(index), field.width);
    raiseLine(r, field.height);
    r.layout.currentX += field.width + 2;
}

void layOutButton(Reader& r, int16_t index) {
    if (index < 0 || index >= r.controls.buttonCount) {
        return;
    }
    const HotwordButton& button = r.controls.buttons[index];
    startInlineItem(r, button.width);
    appendPending(r, kItemButton, static_cast<uint16_t>(index), button.width);
    raiseLine(r, button.height);
    r.layout.currentX += button.width + (button.bitmap != 0 ? 0 : 2);
}

// The pass over the display list from item `from` to its end.
void layOutItems(Reader& r, int32_t from, const Rect& client) {
    LayoutState& layout = r.layout;
    const DisplayList& list = r.displayList;
    int32_t count = list.count < kDisplayListSize ? list.count : kDisplayListSize;
    for (int32_t i = from; i < count; ++i) {
        const PageItem& item = list.items[i];
        r.layoutDump.currentItem = static_cast<int16_t>(i);
        switch (item.kind) {
        case kItemText:
            if (item.text != nullptr) {
                layOutText(r, item.text, item.length, client.left);
            }
            break;
        case kItemAlignLeft:
        case kItemAlignCentre:
        case kItemAlignRight:
            layout.alignment = static_cast<int16_t>(item.kind - kItemAlignLeft);
            break;
        case kItemBoldOn:
            layOutBold(r, 1);
            break;
        case kItemBoldOff:
            layOutBold(r, 0);
            break;
        case kItemLineBreak:
            endLine(r, layout.lineHeight);
            break;
        case kItemParagraphBreak:
            endLine(r, 2 * layout.lineHeight);
            break;
        case kItemTab:
            layOutTab(r);
            break;
        case kItemHeading:
            if (item.text != nullptr) {
                layOutHeading(r, item.text, item.length, client);
            }
            break;
        case kItemPicture:
            layOutPicture(r, item, static_cast<int16_t>(i), client.left);
            break;
        case kItemField:
            layOutField(r, static_cast<int16_t>(item.value));
            break;
        case kItemButton:
            layOutButton(r, static_cast<int16_t>(item.value));
            break;
        default:
            break;
        }
    }
    if (r.pending.count > 0) {
        endLine(r, layout.lineHeight + 1);
    }
}

} // namespace

Size measurePicture(Reader& r, uint16_t resourceId, int32_t clientLeft) {
    Size size{0, 0};
    Handle bitmap = loadPicture(r, resourceId, &size);
    if (bitmap == 0) {
        return Size{r.layout.rightLimit - clientLeft, 0};
    }
    r.platform.deleteBitmap(bitmap);
    return size;
}

int32_t drawPicture(Reader& r, uint16_t resourceId, int32_t x, int32_t y, int32_t clientLeft,
                    int16_t item) {
    Size size{0, 0};
    Handle bitmap = loadPicture(r, resourceId, &size);
    if (bitmap == 0) {
        return r.layout.rightLimit - clientLeft;
    }
    r.platform.drawBitmap(kMainSurface, bitmap, x, y, size.width, size.height);
    dumpLayout(r, kDumpPicture, item, resourceId, Rect{x, y, x + size.width, y + size.height},
               true);
    r.platform.deleteBitmap(bitmap);
    return size.width;
}

void moveControlTo(Reader& r, Handle window, int32_t& x, int16_t& y, Rect target, bool shown) {
    if (window != 0) {
        r.platform.showControl(window, shown);
    }
    if (x != target.left || y != target.top) {
        x = target.left;
        y = static_cast<int16_t>(target.top);
        if (window != 0) {
            r.platform.moveControl(window, target, false);
        }
        r.scroll.controlsMoved = 1;
    }
}

int32_t fitText(Reader& r, char* out, const char* text, int32_t& lineHeight, int32_t& width,
                Handle font) {
    Size size{0, 0};
    int32_t taken =
        fitWithin(r, text, static_cast<int32_t>(std::strlen(text)), kFitLimit, width, font, size);
    std::memcpy(out, text, static_cast<size_t>(taken));
    out[taken] = '\0';
    return takeSize(taken, size, lineHeight, width);
}

void forgetLayout(Reader& r) {
    LayoutMemo& memo = r.layoutMemo;
    memo.count = 0;
    memo.cursor = 0;
    memo.revision = r.displayList.revision;
    memo.lightFont = r.window.lightFont;
    memo.boldFont = r.window.boldFont;
    forgetPassScript(r); // its calls were made with these fits
}

void flushLine(Reader& r) {
    LayoutState& layout = r.layout;
    PendingLine& line = r.pending;
    int32_t count = line.count < kPendingItems ? line.count : kPendingItems;
    int32_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        total += line.items[i].width;
    }
    Rect client = r.platform.clientRect();
    recordLineStart(r);
    switch (layout.alignment) {
    case 1:
        layout.currentX = (layout.rightLimit - total + client.left) / 2;
        break;
    case 2:
        layout.currentX = layout.rightLimit - total;
        break;
    default:
        layout.currentX = layout.leftMargin;
        break;
    }
    for (int32_t i = 0; i < count; ++i) {
        const PendingItem& item = line.items[i];
        switch (item.kind) {
        case kItemText: {
            Handle font = layout.drawBold == 1 ? r.window.boldFont : r.window.lightFont;
            Rect area{layout.currentX + client.left, layout.currentY, layout.rightLimit,
                      layout.currentY + layout.lineHeight};
            r.platform.drawText(kMainSurface, font, item.text, item.value, area, kPieceFlags);
            recordText(r, font, item.text, item.value, area, kPieceFlags);
            dumpLayout(r, kDumpText, item.item, 0,
                       Rect{layout.currentX + client.left, layout.currentY,
                            layout.currentX + client.left + item.width,
                            layout.currentY + layout.lineHeight},
                       true);
            layout.currentX += item.width;
            break;
        }
        case kItemBoldOn:
            layout.drawBold = 1;
            break;
        case kItemBoldOff:
            layout.drawBold = 0;
            break;
        case kItemTab:
            layout.currentX += item.width;
            break;
        case kItemPicture: {
            int32_t advance = drawPicture(r, item.value, layout.currentX, layout.currentY,
                                          client.left, item.item);
            recordDrawPicture(r, item.value, layout.currentX, layout.currentY, advance);
            layout.currentX += advance;
            break;
        }
        case kItemField: {
            EditField& field = r.controls.fields[item.value];
            Handle window = r.controls.fieldWindows[item.value];
            placeControl(r, window, field.x, field.y, field.height, item.width, kOpPlaceField,
                         static_cast<int16_t>(item.value), kDumpField, item.item,
                         kEditFieldIdBase + item.value);
            layout.currentX += item.width + 2;
            if (window != 0 && r.focus.moved == 0) {
                r.platform.focusControl(window); // unless the keyboard has moved the focus
            }
            break;
        }
        case kItemButton: {
            HotwordButton& button = r.controls.buttons[item.value];
            placeControl(r, r.controls.buttonWindows[item.value], button.x, button.y, button.height,
                         item.width, kOpPlaceButton, static_cast<int16_t>(item.value), kDumpButton,
                         item.item, r.controls.buttonIds[item.value]);
            layout.currentX += item.width + (button.bitmap != 0 ? 0 : 2);
            break;
        }
        default:
            break;
        }
    }
    line.count = 0;
    line.poolCount = 0;
    recordLineEnd(r);
}

void layOutPage(Reader& r) {
    layOutItems(r, 0, r.platform.clientRect());
}

void layOutPageFrom(Reader& r, int16_t item, Size size) {
    const Rect client = r.platform.clientRect();
    placePicture(r, r.displayList.items[item], size);
    layOutItems(r, item + 1, client);
}

} // namespace qm
