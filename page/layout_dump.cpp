// The layout dump: where the last layout pass put every piece of the page, as text.

#include <cstdarg>
#include <cstdio>

#include "shell/reader.h"

namespace qm {

// Stores one placement in a fixed array during the layout pass; formatLayoutDump turns the array
// into text later. Entries stay in the order of recording, and with the dump off the call changes
// nothing.
void recordLayout(Reader& r, int32_t kind, int16_t item, int32_t id, Rect area, bool shown) {
    LayoutDump& dump = r.layoutDump;
    if (dump.enabled == 0) {
        return;
    }
    // A full array keeps its earliest entries and counts the later ones, so the text can tell how
    // many are absent.
    if (dump.count >= kLayoutDumpSize) {
        ++dump.dropped;
        return;
    }
    dump.entries[dump.count++] =
        LayoutDumpEntry{kind, item, id, area, shown ? uint8_t{1} : uint8_t{0}};
}

namespace {

// The text being written: out of size characters, and how much the whole text needs.
struct Text {
    // used may grow past size: it counts what the text needs, not what was stored.
    char* out;
    int32_t size;
    int32_t used;
};

// Appends to the text as snprintf does, keeping count of what the whole text needs.
__attribute__((format(printf, 2, 3))) void append(Text& t, const char* format, ...) {
    // Once the text has outgrown the buffer, room stays 0 and vsnprintf only measures. With size
    // 10 and a first piece of 12 characters, 9 and a NUL are stored, used becomes 12, and later
    // pieces add only to used.
    int32_t room = t.used < t.size ? t.size - t.used : 0;
    std::va_list args;
    va_start(args, format);
    int n = std::vsnprintf(room > 0 ? t.out + t.used : nullptr, static_cast<size_t>(room), format,
                           args);
    va_end(args);
    // A negative result is a formatting error and must not pull used back.
    if (n > 0) {
        t.used += n;
    }
}

const char* kindName(int32_t kind) {
    switch (kind) {
    case kDumpHeading:
        return "heading";
    case kDumpText:
        return "text";
    case kDumpPicture:
        return "picture";
    case kDumpField:
        return "field";
    case kDumpButton:
        return "button";
    default:
        return "?";
    }
}

} // namespace

// Returns the length of the whole text without its NUL, even when out was too small. A call with
// size 0 writes nothing and measures; a buffer of the result plus one then holds everything.
int32_t formatLayoutDump(const Reader& r, char* out, int32_t size) {
    Text w{out, size, 0};
    if (size > 0) {
        out[0] = '\0';
    }
    Rect client = r.platform.clientRect();
    int32_t width = client.right - client.left;
    int32_t height = client.bottom - client.top;
    append(w, "page paragraph=%d screen=%d client=%dx%d origin=%d\n", r.state.currentParagraph,
           r.state.pendingScreen, width, height, r.scroll.pageOrigin);
    const LayoutDump& dump = r.layoutDump;
    for (int32_t i = 0; i < dump.count && i < kLayoutDumpSize; ++i) {
        const LayoutDumpEntry& e = dump.entries[i];
        const Rect& a = e.area;
        // Headings and text are recorded with id 0 and as shown, so neither is printed.
        if (e.kind == kDumpHeading || e.kind == kDumpText) {
            append(w, "%s item=%d %d %d %d %d\n", kindName(e.kind), e.item, a.left, a.top, a.right,
                   a.bottom);
        } else if (e.kind == kDumpPicture) {
            append(w, "picture item=%d id=%d %d %d %d %d\n", e.item, e.id, a.left, a.top, a.right,
                   a.bottom);
        } else {
            // Controls can lie below the page's visible part, hence the shown or hidden word; an
            // unknown kind also lands here, named "?".
            append(w, "%s item=%d id=%d %d %d %d %d %s\n", kindName(e.kind), e.item, e.id, a.left,
                   a.top, a.right, a.bottom, e.shown != 0 ? "shown" : "hidden");
        }
    }
    if (dump.dropped > 0) {
        append(w, "dropped %d\n", dump.dropped);
    }
    // Icon buttons are not recorded by the pass: their places and states are worked out here from
    // the current window and reader state.
    for (int32_t k = 0; k < kIconButtons; ++k) {
        Rect a = iconButtonPlace(width, height, k, r.window.iconBarHeight);
        int32_t command = iconButtonCommand(k);
        // Commands other than the three tested below count as enabled.
        bool enabled = true;
        if (command == IDC_RETURN) {
            enabled = r.state.inStory == 0;
        } else if (command == IDC_NEXT) {
            enabled = r.state.nextTarget.kind != kTargetNone;
        } else if (command == IDC_PREV) {
            enabled = r.state.prevTarget.kind != kTargetNone;
        }
        append(w, "icon id=%d %d %d %d %d %s\n", command, a.left, a.top, a.right, a.bottom,
               enabled ? "enabled" : "disabled");
    }
    return w.used;
}

} // namespace qm
