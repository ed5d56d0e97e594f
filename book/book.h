// The book's compiled-in tables (read-only) and the story state (items and restart
// points), with the operations on them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace qm {

// ---- Text store -------------------------------------------------------------------------

// One block of words (each followed by a NUL) and the stream of 16-bit offsets into it.
struct Segment {
    const uint16_t* words;
    int32_t wordCount;
    const char* dictionary;
    int32_t dictionarySize; // bytes, an even number, at most 65,536
};

// Row p of the paragraph table describes paragraph number p (row 0 is unused).
// segment -1: the book has no text for this number.
struct ParagraphEntry {
    int16_t segment;
    int32_t firstWord;
    int32_t endWord;
};

struct BookText {
    const Segment* segments;
    int16_t segmentCount;
    // paragraphCount + 1 rows: index 0 is a placeholder so that row p is paragraph p.
    const ParagraphEntry* paragraphs;
    int16_t paragraphCount;
};

constexpr int32_t kParagraphTextSize = 780;  // the paragraph text buffer, NUL included
constexpr int32_t kParagraphTextLimit = 776; // longest assembled text without a message

// ---- Header, pictures, sounds -----------------------------------------------------------

struct BookHeader {
    const char* title;
    const char* copyrightHolder;
    const char* language;
    const char* author;
    int16_t logoPicture;
    const char* description;
    int16_t titlePicture;
    const char* webSite;
    const char* contact;
    const char* support;
};

struct PictureEntry {
    uint16_t bitmapId;
    uint16_t extra1; // two further numbers that the reader does not use
    uint16_t extra2;
    const char* description; // what the picture shows, in words read aloud; null for none
};

// ---- Items and restart points: the book's constant part ----------------------------------

struct ItemDefinition {
    const char* name;
    int16_t paragraphIndex;
    uint8_t stateCount;
    const char* const* stateNames; // stateCount names, or null for none
};

struct RestartPointDefinition {
    const char* title;
    int16_t paragraphIndex;
};

struct Book {
    BookText text;
    BookHeader header;
    const PictureEntry* pictures;
    int16_t pictureCount;
    const char* const* sounds;
    int16_t soundCount;
    const ItemDefinition* items;
    int16_t itemCount;
    const RestartPointDefinition* restartPoints;
    int16_t restartPointCount;
};

// ---- Story state ------------------------------------------------------------------------

constexpr int32_t kMaxItems = 16;
constexpr int32_t kMaxRestartPoints = 8;

struct Item {
    const char* name;
    uint8_t value;
    uint8_t held;
    uint8_t stateCount;
    int16_t paragraphIndex;
    const char* const* stateNames;
};

struct RestartPoint {
    const char* title;
    uint8_t saved;
    int16_t paragraphIndex;
};

struct ItemSnapshot {
    uint8_t held;
    uint8_t value;
};

struct StoryState {
    Item items[kMaxItems];
    int16_t itemCount;
    RestartPoint restartPoints[kMaxRestartPoints];
    int16_t restartPointCount;
    ItemSnapshot restartSnapshots[kMaxRestartPoints][kMaxItems];
};

// Fills the story state from the book's tables: every item at value 0, not held; every
// restart point unsaved at its compiled-in paragraph; all snapshots 0. Items and restart
// points beyond the table sizes above are not taken.
void initStoryState(StoryState& story, const Book& book);

void resetItems(StoryState& story);
void resetRestartPoints(StoryState& story);
// currentParagraph is a paragraph number. An index outside the table does nothing.
void saveRestartPoint(StoryState& story, int16_t r, int16_t currentParagraph);
// Returns the restart point's paragraph index; an index outside the table returns -1 and
// changes nothing.
int16_t restoreRestartPoint(StoryState& story, int16_t r);

// True when item i exists and value names one of its states.
bool itemHasStateName(const StoryState& story, int16_t i, uint8_t value);

// ---- Look-ups ---------------------------------------------------------------------------

// True when paragraph number p has a row and that row has text (segment not -1).
bool paragraphHasText(const Book& book, int16_t p);
// The row's segment, or -1 for a number outside the table.
int16_t paragraphSegment(const Book& book, int16_t p);

// Assembles paragraph p into text (a kParagraphTextSize buffer): every word followed by
// one blank. Shows "Paragraph %d does not exist" for a paragraph without text and leaves
// the buffer as it was; shows "%d is Too many words" after each word that leaves the text
// longer than 776 characters. Never writes past the buffer. Returns the length the whole
// text has, the words left out included (more than kParagraphTextLimit exactly when a
// message was shown), or -1 for a paragraph without text.
int32_t assembleParagraph(const Book& book, Platform& platform, int16_t p, char* text);

// ---- Assembled texts kept ---------------------------------------------------------------
//
// A paragraph's text depends on the book's tables alone, so the texts already assembled are
// kept and the next turn to the same paragraph copies its text instead of assembling it.
// Only a text assembled without a message is kept (one that shows a message is assembled,
// and shows it, every time), and only for paragraphs numbered below kTextCacheParagraphs.
// The texts lie one after the other in kTextCacheBytes, each with its NUL; a text that finds
// no room empties the cache, which then fills again. All the texts of this book take about
// 70 KB of it. The book's tables must not change while a cache holds its texts.

constexpr int32_t kTextCacheBytes = 128 * 1024;
constexpr int32_t kTextCacheParagraphs = 512;

struct TextCache {
    int32_t offsets[kTextCacheParagraphs]; // where paragraph p's text starts; -1: not kept
    int16_t lengths[kTextCacheParagraphs]; // its length, the NUL not counted
    int32_t used;                          // bytes of chars taken
    uint32_t emptied;                      // times a text found no room and emptied it
    uint32_t kept;                         // texts copied from the cache, since the start
    char chars[kTextCacheBytes];           // read only where offsets point
};

// Forgets every text (chars is left as it is: nothing reads it before it is written).
void clearTextCache(TextCache& cache);
// assembleParagraph, with the same text, messages and buffer, taken from the cache when
// paragraph p's text is kept there, and kept there when it is new and showed no message.
void assembleKeptParagraph(const Book& book, Platform& platform, TextCache& cache, int16_t p,
                           char* text);

} // namespace qm
