// The display list: the page's items in reading order, and the pool that holds their texts.

#include <cstring>

#include "platform/message.h"
#include "shell/reader.h"

namespace qm {

namespace {

// Appends an item; a full list refuses it with a message, in the manner of the pool.
PageItem* appendItem(Reader& r, int32_t kind) {
    DisplayList& list = r.displayList;
    if (list.count >= kDisplayListSize) {
        showMessage(r.platform, "Page items Overflow");
        return nullptr;
    }
    PageItem& item = list.items[list.count++];
    item.kind = kind;
    item.length = 0;
    ++list.revision;
    return &item;
}

// n is the length of text.
void addPoolText(Reader& r, int32_t kind, const char* text, int32_t n) {
    PageTextPool& pool = r.textPool;
    DisplayList& list = r.displayList;
    if (pool.count + n >= kPageTextPoolSize) {
        showMessage(r.platform, "Page buffer Overflow");
        return;
    }
    if (list.count > 0 && list.items[list.count - 1].kind == kind) {
        // The last item's text is the last text in the pool: join by overwriting its NUL.
        std::memcpy(pool.chars + pool.count - 1, text, static_cast<size_t>(n) + 1);
        pool.count = static_cast<int16_t>(pool.count + n);
        list.items[list.count - 1].length += n;
        ++list.revision;
        return;
    }
    if (list.count >= kDisplayListSize) {
        showMessage(r.platform, "Page items Overflow");
        return;
    }
    std::memcpy(pool.chars + pool.count, text, static_cast<size_t>(n) + 1);
    PageItem* item = appendItem(r, kind);
    item->text = pool.chars + pool.count;
    item->length = n;
    pool.count = static_cast<int16_t>(pool.count + n + 1);
}

} // namespace

void addText(Reader& r, const char* text) {
    addPoolText(r, kItemText, text, static_cast<int32_t>(std::strlen(text)));
}

int32_t addTextAndClear(Reader& r, char* buffer) {
    return addTextAndClear(r, buffer, static_cast<int32_t>(std::strlen(buffer)));
}

int32_t addTextAndClear(Reader& r, char* buffer, int32_t length) {
    addPoolText(r, kItemText, buffer, length);
    buffer[0] = '\0';
    return length;
}

void addHeading(Reader& r, const char* text) {
    addPoolText(r, kItemHeading, text, static_cast<int32_t>(std::strlen(text)));
}

void addHeading(Reader& r, const char* text, int32_t length) {
    addPoolText(r, kItemHeading, text, length);
}

void addLineBreak(Reader& r) {
    appendItem(r, kItemLineBreak);
}

void addParagraphBreak(Reader& r) {
    appendItem(r, kItemParagraphBreak);
}

void addTab(Reader& r) {
    appendItem(r, kItemTab);
}

void addBoldOn(Reader& r) {
    appendItem(r, kItemBoldOn);
    r.buildBold = 1;
}

void addBoldOff(Reader& r) {
    appendItem(r, kItemBoldOff);
    r.buildBold = 0;
}

void addAlignment(Reader& r, int16_t mode) {
    // Only left, centre and right exist; any other mode would turn into another kind of
    // item (3 would be a bold switch), so it is refused.
    if (mode < 0 || mode > 2) {
        showMessageNumber(r.platform, "Alignment %d does not exist", mode);
        return;
    }
    appendItem(r, mode + kItemAlignLeft);
}

void addPicture(Reader& r, int16_t pictureIndex, int32_t staysOnLine) {
    if (pictureIndex < 0 || pictureIndex >= r.book.pictureCount) {
        showMessageNumber(r.platform, "Picture %d does not exist", pictureIndex);
        return;
    }
    if (PageItem* item = appendItem(r, kItemPicture)) {
        item->value = r.book.pictures[pictureIndex].bitmapId;
        item->staysOnLine = static_cast<uint8_t>(staysOnLine);
    }
}

void addPictureResource(Reader& r, uint16_t resourceId) {
    if (PageItem* item = appendItem(r, kItemPicture)) {
        item->value = resourceId;
        item->staysOnLine = 1;
    }
}

} // namespace qm
