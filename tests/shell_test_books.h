// Variants of the fixture book for the shell, screen and session tests: one with all the
// paragraph numbers of a full book (1 to 147), and item tables with an item named
// "Character" or an item without states in the first two places.
#pragma once

#include "fixture_book.h"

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

} // namespace qm::test
