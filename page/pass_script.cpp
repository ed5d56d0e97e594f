// The pass script: what a full layout pass records of its calls, the inputs it was made
// from, and the replay that issues those calls again while the inputs are the same.

#include "page/pass_script.h"

#include <cstring>

#include "shell/reader.h"

namespace qm {

namespace {

bool sameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool sameLayout(const LayoutState& a, const LayoutState& b) {
    return a.currentX == b.currentX && a.currentY == b.currentY && a.lineHeight == b.lineHeight &&
           a.leftMargin == b.leftMargin && a.rightLimit == b.rightLimit &&
           a.alignment == b.alignment && a.layoutBold == b.layoutBold && a.drawBold == b.drawBold &&
           a.tabUnit == b.tabUnit && a.fontHeight == b.fontHeight &&
           a.averageCharWidth == b.averageCharWidth;
}

PassControlShape fieldShape(const Reader& r, int32_t i) {
    const EditField& field = r.controls.fields[i];
    return PassControlShape{field.width, field.height, r.controls.fieldWindows[i], 0};
}

PassControlShape buttonShape(const Reader& r, int32_t i) {
    const HotwordButton& button = r.controls.buttons[i];
    return PassControlShape{button.width, button.height, r.controls.buttonWindows[i],
                            static_cast<uint8_t>(button.bitmap != 0 ? 1 : 0)};
}

bool sameShape(const PassControlShape& a, const PassControlShape& b) {
    return a.width == b.width && a.height == b.height && a.window == b.window &&
           a.picture == b.picture;
}

// A pass may be recorded or replayed: the dump wants a full pass, a pass with the memo off
// fits anew, and a pass that finds a line pending goes on with it.
bool scriptable(const Reader& r) {
    return r.layoutMemo.off == 0 && r.layoutDump.enabled == 0 && r.pending.count == 0 &&
           r.pending.poolCount == 0;
}

// The inputs of this pass are those the script was recorded from.
bool inputsMatch(Reader& r, const Rect& client) {
    const PassScript& s = r.passScript;
    const PassInputs& in = s.inputs;
    if (in.revision != r.displayList.revision || in.itemCount != r.displayList.count ||
        in.lightFont != r.window.lightFont || in.boldFont != r.window.boldFont ||
        !sameRect(in.pageRect, r.window.pageRect) || !sameRect(in.clientRect, client) ||
        in.pageOrigin != r.scroll.pageOrigin || in.pictureScale != pictureScale(r) ||
        !sameLayout(in.start, r.layout) || in.fieldCount != r.controls.fieldCount ||
        in.buttonCount != r.controls.buttonCount) {
        return false;
    }
    int32_t fields = tableCount(in.fieldCount, kMaxFields);
    for (int32_t i = 0; i < fields; ++i) {
        if (!sameShape(s.fields[i], fieldShape(r, i))) {
            return false;
        }
    }
    int32_t buttons = tableCount(in.buttonCount, kMaxButtons);
    for (int32_t i = 0; i < buttons; ++i) {
        if (!sameShape(s.buttons[i], buttonShape(r, i))) {
            return false;
        }
    }
    return true;
}

void takeInputs(Reader& r, const Rect& client) {
    PassScript& s = r.passScript;
    PassInputs& in = s.inputs;
    in.revision = r.displayList.revision;
    in.itemCount = r.displayList.count;
    in.lightFont = r.window.lightFont;
    in.boldFont = r.window.boldFont;
    in.pageRect = r.window.pageRect;
    in.clientRect = client;
    in.pageOrigin = r.scroll.pageOrigin;
    in.pictureScale = pictureScale(r);
    in.start = r.layout;
    in.fieldCount = r.controls.fieldCount;
    in.buttonCount = r.controls.buttonCount;
    int32_t fields = tableCount(in.fieldCount, kMaxFields);
    for (int32_t i = 0; i < fields; ++i) {
        s.fields[i] = fieldShape(r, i);
    }
    int32_t buttons = tableCount(in.buttonCount, kMaxButtons);
    for (int32_t i = 0; i < buttons; ++i) {
        s.buttons[i] = buttonShape(r, i);
    }
}

void startRecording(PassScript& s) {
    s.valid = 0;
    s.recording = 1;
    s.full = 0;
    s.inLine = 0;
    s.lineStart = 0;
}

// The pass recorded is done: the script holds it, with the state it ended in, unless it
// did not fit.
void finishRecording(Reader& r) {
    PassScript& s = r.passScript;
    if (s.recording == 0) {
        return;
    }
    s.recording = 0;
    s.end = r.layout;
    s.endMemoCursor = r.layoutMemo.cursor;
    s.endItem = r.layoutDump.currentItem;
    s.valid = s.full == 0 ? 1 : 0;
}

// Appends an op to the script of the pass being recorded (nothing when no pass is, or the
// script is full), with the flags of the line being drawn; true when it went in.
inline bool pushOp(PassScript& s, PassOp op) {
    if (s.recording == 0 || s.full != 0) {
        return false;
    }
    if (s.opCount >= kPassScriptOps) {
        s.full = 1;
        return false;
    }
    op.flags = static_cast<uint8_t>(op.flags | s.inLine | s.lineStart);
    s.lineStart = 0;
    s.ops[s.opCount++] = op;
    return true;
}

// The picture at op `at` measured otherwise than recorded: the pass goes on as a full
// layout from the state before it, recording anew from that op on.
void resumeAt(Reader& r, int32_t at, Size size) {
    PassScript& s = r.passScript;
    const PassOp& op = s.ops[at];
    PassCheckpoint& point = s.pictures[op.b];
    r.layout = point.layout;
    r.pending = point.pending;
    r.layoutMemo.cursor = point.memoCursor;
    r.layoutDump.currentItem = point.item;
    point.size = size;
    s.opCount = static_cast<int16_t>(at + 1);
    s.pictureCount = static_cast<int16_t>(op.b + 1);
    startRecording(s);
    ++s.resumed;
    layOutPageFrom(r, point.item, size);
    finishRecording(r);
}

// Issues the script's calls; true when it went through to the end, false when it went on
// as a full pass at a picture.
bool replay(Reader& r, const Rect& client) {
    PassScript& s = r.passScript;
    Platform& platform = r.platform;
    PageControls& controls = r.controls;
    int32_t dx = 0; // how far a picture drawn at another width moved the rest of its line
    const int32_t count = s.opCount;
    for (int32_t i = 0; i < count; ++i) {
        const PassOp& op = s.ops[i];
        if ((op.flags & kOpStartsLine) != 0) {
            dx = 0;
        }
        const int32_t shift = (op.flags & kOpInLine) != 0 ? dx : 0;
        switch (op.kind) {
        case kOpText: {
            Rect area = op.rect;
            area.left += shift;
            platform.drawText(kMainSurface, op.font, op.text, op.value, area,
                              static_cast<uint32_t>(op.a));
            break;
        }
        case kOpInvert:
            platform.invertRect(kMainSurface, op.rect);
            break;
        case kOpMeasurePicture: {
            Size size = measurePicture(r, op.value, client.left);
            const Size& recorded = s.pictures[op.b].size;
            if (size.width != recorded.width || size.height != recorded.height) {
                resumeAt(r, i, size);
                return false;
            }
            break;
        }
        case kOpDrawPicture:
            dx +=
                drawPicture(r, op.value, op.rect.left + shift, op.rect.top, client.left, 0) - op.a;
            break;
        case kOpPlaceField:
        case kOpPlaceButton: {
            Rect target = op.rect;
            target.left += shift;
            target.right += shift;
            const bool shown = (op.flags & kOpShown) != 0;
            if (op.kind == kOpPlaceField) {
                EditField& field = controls.fields[op.value];
                Handle window = controls.fieldWindows[op.value];
                moveControlTo(r, window, field.x, field.y, target, shown);
                if (window != 0 && r.focus.moved == 0) {
                    platform.focusControl(window); // unless the keyboard has moved the focus
                }
            } else {
                HotwordButton& button = controls.buttons[op.value];
                moveControlTo(r, controls.buttonWindows[op.value], button.x, button.y, target,
                              shown);
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

// A kept script: this head, then its ops, its pictures' checkpoints, the display items and
// the control shapes it was made from, each part at a multiple of 8 bytes.
struct KeptScriptHead {
    PassInputs inputs; // the revision is not compared: a rebuild moves it on
    LayoutState end;
    int16_t opCount;
    int16_t pictureCount;
    int16_t itemCount;
    int16_t endMemoCursor;
    int16_t endItem;
};

constexpr size_t roundUp8(size_t n) {
    return (n + 7) / 8 * 8;
}

struct KeptScriptParts {
    size_t ops;
    size_t pictures;
    size_t items;
    size_t shapes;
    size_t size;
};

KeptScriptParts keptParts(int32_t ops, int32_t pictures, int32_t items, int32_t shapes) {
    KeptScriptParts parts{};
    parts.ops = roundUp8(sizeof(KeptScriptHead));
    parts.pictures = parts.ops + roundUp8(sizeof(PassOp) * static_cast<size_t>(ops));
    parts.items = parts.pictures + roundUp8(sizeof(PassCheckpoint) * static_cast<size_t>(pictures));
    parts.shapes = parts.items + roundUp8(sizeof(PageItem) * static_cast<size_t>(items));
    parts.size = parts.shapes + roundUp8(sizeof(PassControlShape) * static_cast<size_t>(shapes));
    return parts;
}

// The same item as far as the layout reads it: a text by its place in the pool and its
// length, a picture by its bitmap and whether it stays on the line, a control by its index
// (the rest of an item is whatever the slot held before).
bool sameItem(const PageItem& a, const PageItem& b) {
    if (a.kind != b.kind) {
        return false;
    }
    switch (a.kind) {
    case kItemText:
    case kItemHeading:
        return a.text == b.text && a.length == b.length;
    case kItemPicture:
        return a.value == b.value && a.staysOnLine == b.staysOnLine;
    case kItemField:
    case kItemButton:
        return a.value == b.value;
    default:
        return true;
    }
}

// A control of the kept page and of this one alike: the same size and kind, and a window
// where it had one.
bool sameKeptShape(const PassControlShape& kept, const PassControlShape& now) {
    return kept.width == now.width && kept.height == now.height && kept.picture == now.picture &&
           (kept.window != 0) == (now.window != 0);
}

} // namespace

int32_t keptScriptSize(const Reader& r) {
    const PassScript& s = r.passScript;
    if (s.valid == 0 || s.recording != 0 || s.inputs.revision != r.displayList.revision ||
        s.inputs.itemCount != r.displayList.count || s.inputs.fieldCount != r.controls.fieldCount ||
        s.inputs.buttonCount != r.controls.buttonCount) {
        return 0;
    }
    const int32_t shapes =
        tableCount(s.inputs.fieldCount, kMaxFields) + tableCount(s.inputs.buttonCount, kMaxButtons);
    return static_cast<int32_t>(keptParts(s.opCount, s.pictureCount,
                                          tableCount(r.displayList.count, kDisplayListSize), shapes)
                                    .size);
}

void writeKeptScript(const Reader& r, unsigned char* out) {
    const PassScript& s = r.passScript;
    const int32_t fields = tableCount(s.inputs.fieldCount, kMaxFields);
    const int32_t buttons = tableCount(s.inputs.buttonCount, kMaxButtons);
    const int32_t items = tableCount(r.displayList.count, kDisplayListSize);
    const KeptScriptParts parts = keptParts(s.opCount, s.pictureCount, items, fields + buttons);
    auto* head = reinterpret_cast<KeptScriptHead*>(out);
    head->inputs = s.inputs;
    head->end = s.end;
    head->opCount = s.opCount;
    head->pictureCount = s.pictureCount;
    head->itemCount = static_cast<int16_t>(items);
    head->endMemoCursor = s.endMemoCursor;
    head->endItem = s.endItem;
    std::memcpy(out + parts.ops, s.ops, sizeof(PassOp) * static_cast<size_t>(s.opCount));
    std::memcpy(out + parts.pictures, s.pictures,
                sizeof(PassCheckpoint) * static_cast<size_t>(s.pictureCount));
    std::memcpy(out + parts.items, r.displayList.items,
                sizeof(PageItem) * static_cast<size_t>(items));
    auto* shapes = reinterpret_cast<PassControlShape*>(out + parts.shapes);
    std::memcpy(shapes, s.fields, sizeof(PassControlShape) * static_cast<size_t>(fields));
    std::memcpy(shapes + fields, s.buttons,
                sizeof(PassControlShape) * static_cast<size_t>(buttons));
}

bool adoptKeptScript(Reader& r, const Rect& client, const unsigned char* kept) {
    const auto* head = reinterpret_cast<const KeptScriptHead*>(kept);
    const PassInputs& in = head->inputs;
    if (!scriptable(r) || head->itemCount != r.displayList.count ||
        in.itemCount != r.displayList.count || in.lightFont != r.window.lightFont ||
        in.boldFont != r.window.boldFont || !sameRect(in.pageRect, r.window.pageRect) ||
        !sameRect(in.clientRect, client) || in.pageOrigin != r.scroll.pageOrigin ||
        in.pictureScale != pictureScale(r) || !sameLayout(in.start, r.layout) ||
        in.fieldCount != r.controls.fieldCount || in.buttonCount != r.controls.buttonCount) {
        return false;
    }
    const int32_t fields = tableCount(in.fieldCount, kMaxFields);
    const int32_t buttons = tableCount(in.buttonCount, kMaxButtons);
    const int32_t items = head->itemCount;
    const KeptScriptParts parts =
        keptParts(head->opCount, head->pictureCount, items, fields + buttons);
    const auto* keptItems = reinterpret_cast<const PageItem*>(kept + parts.items);
    for (int32_t i = 0; i < items; ++i) {
        if (!sameItem(keptItems[i], r.displayList.items[i])) {
            return false;
        }
    }
    const auto* shapes = reinterpret_cast<const PassControlShape*>(kept + parts.shapes);
    for (int32_t i = 0; i < fields; ++i) {
        if (!sameKeptShape(shapes[i], fieldShape(r, i))) {
            return false;
        }
    }
    for (int32_t i = 0; i < buttons; ++i) {
        if (!sameKeptShape(shapes[fields + i], buttonShape(r, i))) {
            return false;
        }
    }
    PassScript& s = r.passScript;
    takeInputs(r, client);
    std::memcpy(s.ops, kept + parts.ops, sizeof(PassOp) * static_cast<size_t>(head->opCount));
    std::memcpy(s.pictures, kept + parts.pictures,
                sizeof(PassCheckpoint) * static_cast<size_t>(head->pictureCount));
    s.opCount = head->opCount;
    s.pictureCount = head->pictureCount;
    s.end = head->end;
    s.endMemoCursor = head->endMemoCursor;
    s.endItem = head->endItem;
    s.valid = 1;
    s.recording = 0;
    s.full = 0;
    return true;
}

void forgetPassScript(Reader& r) {
    PassScript& s = r.passScript;
    s.valid = 0;
    s.recording = 0;
}

void runLayoutPass(Reader& r) {
    PassScript& s = r.passScript;
    const Rect client = r.platform.clientRect();
    ++s.passes;
    if (s.recording != 0) {
        // A paint within the pass being recorded: neither is kept.
        forgetPassScript(r);
        layOutPage(r);
        return;
    }
    // The first pass over a page seen before may take the script kept from that visit.
    KeptFits& kept = r.keptFits;
    bool adopted = false;
    if (kept.scriptAt >= 0 && kept.scriptRevision == r.displayList.revision &&
        !(s.valid != 0 && inputsMatch(r, client))) {
        adopted = adoptKeptScript(r, client, kept.bytes + kept.scriptAt);
        if (adopted) {
            kept.scriptAdoptedFor = r.state.currentParagraph;
            ++kept.scriptsAdopted;
        }
    }
    kept.scriptAt = -1;
    // An adopted script has just taken this pass's inputs as its own.
    if (adopted || (s.valid != 0 && scriptable(r) && inputsMatch(r, client))) {
        if (replay(r, client)) {
            r.layout = s.end;
            r.layoutMemo.cursor = s.endMemoCursor;
            r.layoutDump.currentItem = s.endItem;
        }
        ++s.replays;
        return;
    }
    if (!scriptable(r)) {
        forgetPassScript(r);
        layOutPage(r);
        return;
    }
    takeInputs(r, client);
    s.opCount = 0;
    s.pictureCount = 0;
    startRecording(s);
    layOutPage(r);
    finishRecording(r);
}

void recordText(Reader& r, Handle font, const char* text, int32_t length, Rect area,
                uint32_t flags) {
    pushOp(r.passScript, PassOp{kOpText, 0, static_cast<uint16_t>(length),
                                static_cast<int32_t>(flags), 0, area, text, font});
}

void recordInvert(Reader& r, Rect band) {
    pushOp(r.passScript, PassOp{kOpInvert, 0, 0, 0, 0, band, nullptr, 0});
}

void recordMeasure(Reader& r, int16_t item, uint16_t resourceId, Size size) {
    PassScript& s = r.passScript;
    if (s.recording == 0 || s.full != 0) {
        return;
    }
    if (s.pictureCount >= kPassScriptPictures) {
        s.full = 1;
        return;
    }
    if (pushOp(s, PassOp{kOpMeasurePicture, 0, resourceId, 0, s.pictureCount, Rect{0, 0, 0, 0},
                         nullptr, 0})) {
        PassCheckpoint& point = s.pictures[s.pictureCount++];
        point.item = item;
        point.memoCursor = r.layoutMemo.cursor;
        point.size = size;
        point.layout = r.layout;
        // The pending line: its counts and the items in use.
        const PendingLine& line = r.pending;
        point.pending.count = line.count;
        point.pending.poolCount = line.poolCount;
        const int32_t items = tableCount(line.count, kPendingItems);
        for (int32_t i = 0; i < items; ++i) {
            point.pending.items[i] = line.items[i];
        }
    }
}

void recordDrawPicture(Reader& r, uint16_t resourceId, int32_t x, int32_t y, int32_t advance) {
    pushOp(r.passScript,
           PassOp{kOpDrawPicture, 0, resourceId, advance, 0, Rect{x, y, x, y}, nullptr, 0});
}

void recordPlace(Reader& r, uint8_t kind, int16_t index, Rect target, bool shown) {
    pushOp(r.passScript, PassOp{kind, shown ? kOpShown : uint8_t{0}, static_cast<uint16_t>(index),
                                0, 0, target, nullptr, 0});
}

void recordLineStart(Reader& r) {
    PassScript& s = r.passScript;
    s.inLine = kOpInLine;
    s.lineStart = kOpStartsLine;
}

void recordLineEnd(Reader& r) {
    PassScript& s = r.passScript;
    s.inLine = 0;
    s.lineStart = 0;
}

} // namespace qm
