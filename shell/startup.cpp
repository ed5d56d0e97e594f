// Start-up and shutdown: the saved-state file, which is also the lock that keeps a second
// copy of the reader from running, and the reader's place, items and restart point in it.

#include <cstring>

#include "shell/reader.h"

namespace qm {

namespace {

constexpr int32_t kSlotValue = 4; // within an item slot
constexpr int32_t kSlotHeld = 5;
constexpr int16_t kSavedRestartPoint = 0; // the one restart point the record has room for

int16_t readI16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void writeI16(uint8_t* p, int16_t v) {
    auto u = static_cast<uint16_t>(v);
    p[0] = static_cast<uint8_t>(u & 0xFF);
    p[1] = static_cast<uint8_t>(u >> 8);
}

void writeU32(uint8_t* p, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
    }
}

// The record has slots for the first two items only.
int16_t savedItemCount(const Reader& r) {
    return r.story.itemCount < kSavedItemSlotCount ? r.story.itemCount
                                                   : static_cast<int16_t>(kSavedItemSlotCount);
}

uint8_t* itemSlot(Reader& r, int16_t i) {
    return r.saved.bytes + kSavedItemSlots + i * kSavedItemSlotSize;
}

uint8_t* snapshotBytes(Reader& r, int16_t i) {
    return r.saved.bytes + kSavedSnapshots + 2 * i;
}

// The file comes from outside and may hold anything. Item values are state indexes that
// the inventory and the item-printing command look up in the state names, so a value at
// or beyond an item's state count is brought down to its last state, as the command set
// caps the values it stores; an item without states keeps any value. Flags become 0 or 1.
uint8_t loadedValue(const Item& item, uint8_t value) {
    if (item.stateCount > 0 && value >= item.stateCount) {
        return static_cast<uint8_t>(item.stateCount - 1);
    }
    return value;
}

uint8_t loadedFlag(uint8_t flag) {
    return flag != 0 ? 1 : 0;
}

// The reader saves the story paragraph it would come back to. One outside the table, or
// one without text (the unused paragraph 1, and 6 and 7, where the inventory and the hints
// are built), is no such paragraph: it would open as a blank story page, or as the
// inventory or hints with Rtrn disabled.
bool savedParagraphInRange(const Book& book, int16_t paragraph) {
    if (paragraph < 1 || paragraph > book.text.paragraphCount) {
        return false;
    }
    return paragraph != kInventoryParagraph && paragraph != kHintsParagraph &&
           paragraphHasText(book, paragraph);
}

void restoreSavedState(Reader& r) {
    const uint8_t* bytes = r.saved.bytes;
    int16_t paragraph = readI16(bytes + kSavedParagraph);
    if (!savedParagraphInRange(r.book, paragraph)) {
        paragraph = kBeginningParagraph;
    }
    r.state.currentParagraph = paragraph;

    for (int16_t i = 0; i < savedItemCount(r); ++i) {
        Item& item = r.story.items[i];
        const uint8_t* slot = itemSlot(r, i);
        item.value = loadedValue(item, slot[kSlotValue]);
        item.held = loadedFlag(slot[kSlotHeld]);
    }
    if (r.story.restartPointCount > kSavedRestartPoint) {
        for (int16_t i = 0; i < savedItemCount(r); ++i) {
            const uint8_t* state = snapshotBytes(r, i);
            ItemSnapshot& snapshot = r.story.restartSnapshots[kSavedRestartPoint][i];
            snapshot.held = loadedFlag(state[0]);
            snapshot.value = loadedValue(r.story.items[i], state[1]);
        }
        r.story.restartPoints[kSavedRestartPoint].saved = loadedFlag(bytes[kSavedRestartSaved]);
    }
}

void storeSavedState(Reader& r) {
    uint8_t* bytes = r.saved.bytes;
    writeI16(bytes + kSavedParagraph, r.state.returnParagraph);
    writeU32(bytes + kSavedMarker, SAVED_STATE_MARKER);
    for (int16_t i = 0; i < savedItemCount(r); ++i) {
        uint8_t* slot = itemSlot(r, i);
        slot[kSlotValue] = r.story.items[i].value;
        slot[kSlotHeld] = r.story.items[i].held;
    }
    if (r.story.restartPointCount > kSavedRestartPoint) {
        for (int16_t i = 0; i < savedItemCount(r); ++i) {
            uint8_t* state = snapshotBytes(r, i);
            const ItemSnapshot& snapshot = r.story.restartSnapshots[kSavedRestartPoint][i];
            state[0] = snapshot.held;
            state[1] = snapshot.value;
        }
        bytes[kSavedRestartSaved] = r.story.restartPoints[kSavedRestartPoint].saved;
    }
}

} // namespace

bool startUp(Reader& r, int32_t* exitCode) {
    char name[kFileNameSize] = {};
    std::strcpy(name, kWindowClassName);
    std::strcat(name, ".dat");

    bool existed = r.platform.stateFileExists(name);
    if (!r.platform.openStateFile(name, !existed)) {
        // Usually a running copy holds the file: bring it forward instead.
        if (!r.platform.raiseRunningCopy(kWindowClassName)) {
            r.platform.messageBox("I cannot the book?", nullptr);
        }
        *exitCode = 1;
        return false;
    }

    if (existed) {
        int32_t count = r.platform.readStateFile(r.saved.bytes, SAVED_STATE_SIZE);
        if (count == SAVED_STATE_SIZE) {
            if (readU32(r.saved.bytes + kSavedMarker) == SAVED_STATE_MARKER) {
                restoreSavedState(r);
            } else {
                r.state.currentParagraph = kBeginningParagraph;
            }
        }
        // A shorter file restores nothing; what it held stays in the record, its byte 2
        // (if it had one) the sound setting.
    } else {
        r.state.currentParagraph = kBeginningParagraph;
        r.saved.bytes[kSavedSound] = 1;
    }

    r.state.returnParagraph = r.state.currentParagraph;
    if (r.state.currentParagraph != kBeginningParagraph) {
        r.state.pendingScreen = kScreenNone; // the opening screens only at the beginning
    }

    loadZoom(r); // the settings file: a missing or bad one starts at zoom 100
    if (!createMainWindow(r)) {
        r.platform.messageBox("The reader's window cannot be created", nullptr);
        r.platform.closeStateFile();
        *exitCode = 1;
        return false;
    }
    *exitCode = 0;
    return true;
}

int32_t shutDown(Reader& r) {
    storeSavedState(r);
    // The record goes back at the start of the file; a longer file keeps its further bytes.
    bool kept = r.platform.writeStateFile(r.saved.bytes, SAVED_STATE_SIZE);
    char text[kStateLostMessageSize];
    if (!kept) {
        // The reason is taken before the file is closed; the box comes after, so that the
        // file is free again while the reader reads it.
        const char* why = r.platform.stateFileError();
        std::strcpy(text, kStateLostMessage);
        std::strncat(text, why != nullptr && why[0] != '\0' ? why : "the system gave no reason",
                     kStateFileErrorSize - 1);
        std::strcat(text, ".");
    }
    r.platform.closeStateFile();
    if (!kept) {
        r.platform.messageBox(text, nullptr);
        return 1;
    }
    return 0;
}

} // namespace qm
