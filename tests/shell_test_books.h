// Variants of the fixture book for the shell, screen and session tests: one with all the
// paragraph numbers of a full book (1 to 147), and item tables with an item named
// "Character" or an item without states in the first two places. And a maker and readers
// of the saved-state record.
#pragma once

#include "fixture_book.h"
#include "shell/shell.h"

namespace qm::test {

constexpr int16_t kFullParagraphCount = 147;

// Every paragraph reads "one two ", except 1, 6 and 7, which have no text.
inline const ParagraphEntry* fullParagraphTable() {
    static ParagraphEntry rows[kFullParagraphCount + 1];
    static bool filled = false;
    if (!filled) {
        for (int32_t p = 0; p <= kFullParagraphCount; ++p) {
            bool none = p == 0 || p == 1 || p == 6 || p == 7;
            rows[p] = none ? ParagraphEntry{-1, 0, 0} : ParagraphEntry{0, 0, 2};
        }
        filled = true;
    }
    return rows;
}

inline Book withFullParagraphs(Book book) {
    book.text.paragraphs = fullParagraphTable();
    book.text.paragraphCount = kFullParagraphCount;
    return book;
}

inline Book withItems(Book book, const ItemDefinition* items, int16_t count) {
    book.items = items;
    book.itemCount = count;
    return book;
}

inline const char* const kCharacterStates[] = {"a stranger", "an apprentice", "a scribe"};
// Item 0 has no states (any value is kept); item 1 is the reader's character.
inline const ItemDefinition kCharacterItems[] = {
    {"Pebble", 12, 0, nullptr},
    {"Character", 13, 3, kCharacterStates},
    {"Lantern", 10, 4, kLanternStates},
};

// A saved-state record, byte by byte (all zero to begin with).
struct SavedRecord {
    uint8_t bytes[SAVED_STATE_SIZE] = {};
    SavedRecord& paragraph(int16_t p) {
        auto u = static_cast<uint16_t>(p);
        bytes[0] = static_cast<uint8_t>(u & 0xFF);
        bytes[1] = static_cast<uint8_t>(u >> 8);
        return *this;
    }
    SavedRecord& marker(uint32_t m) {
        for (int i = 0; i < 4; ++i) {
            bytes[28 + i] = static_cast<uint8_t>(m >> (8 * i));
        }
        return *this;
    }
    SavedRecord& sound(uint8_t s) {
        bytes[2] = s;
        return *this;
    }
    SavedRecord& item(int i, uint8_t value, uint8_t held) {
        bytes[36 + 16 * i] = value;
        bytes[37 + 16 * i] = held;
        return *this;
    }
};

inline int16_t savedParagraph(const uint8_t* data) {
    return static_cast<int16_t>(static_cast<uint16_t>(data[0] | (data[1] << 8)));
}

inline uint32_t savedMarker(const uint8_t* data) {
    return static_cast<uint32_t>(data[28]) | (static_cast<uint32_t>(data[29]) << 8) |
           (static_cast<uint32_t>(data[30]) << 16) | (static_cast<uint32_t>(data[31]) << 24);
}

} // namespace qm::test
