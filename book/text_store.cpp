// The text store: every paragraph is a run of references into its segment's dictionary,
// and assembly turns the run back into one text.

#include <cstring>

#include "book/book.h"
#include "platform/message.h"

namespace qm {

int16_t paragraphSegment(const Book& book, int16_t p) {
    if (p < 1 || p > book.text.paragraphCount) {
        return -1;
    }
    return book.text.paragraphs[p].segment;
}

bool paragraphHasText(const Book& book, int16_t p) { return paragraphSegment(book, p) >= 0; }

void assembleParagraph(const Book& book, Platform& platform, int16_t p, char* text) {
    int16_t segment = paragraphSegment(book, p);
    if (segment < 0 || segment >= book.text.segmentCount) {
        showMessageNumber(platform, "Paragraph %d does not exist", p);
        return;
    }
    const ParagraphEntry& entry = book.text.paragraphs[p];
    const Segment& seg = book.text.segments[segment];
    int32_t length = 0;     // characters in the buffer
    int32_t assembled = 0;  // characters the whole text has so far, dropped words included
    int32_t wordCount = entry.endWord - entry.firstWord;
    text[0] = '\0';
    for (int32_t i = entry.firstWord; i < entry.endWord; ++i) {
        if (i < 0 || i >= seg.wordCount || seg.words[i] >= seg.dictionarySize) {
            break;
        }
        const char* word = seg.dictionary + seg.words[i];
        auto room = static_cast<size_t>(seg.dictionarySize - seg.words[i]);
        auto n = static_cast<int32_t>(strnlen(word, room));
        assembled += n + 1;
        // Once a word does not fit into the buffer with its blank, it and every word
        // after it are left out.
        if (assembled == length + n + 1 && length + n + 1 < kParagraphTextSize) {
            std::memcpy(text + length, word, static_cast<size_t>(n));
            length += n;
            text[length++] = ' ';
            text[length] = '\0';
        }
        if (assembled > kParagraphTextLimit) {
            showMessageNumber(platform, "%d is Too many words", wordCount);
        }
    }
}

}  // namespace qm
