// The text store: every paragraph is a run of references into its segment's dictionary,
// and assembly turns the run back into one text.

#include <cstring>

#include "book/book.h"
#include "book/bytes.h"
#include "platform/message.h"

namespace qm {

int16_t paragraphSegment(const Book& book, int16_t p) {
    if (p < 1 || p > book.text.paragraphCount) {
        return -1;
    }
    return book.text.paragraphs[p].segment;
}

bool paragraphHasText(const Book& book, int16_t p) {
    return paragraphSegment(book, p) >= 0;
}

namespace {

// The length of the word at `word`, of which `room` bytes lie inside the dictionary: up to
// its NUL, or all of them when it has none.
int32_t wordLength(const char* word, int32_t room) {
    int32_t n = 0;
    if constexpr (bytes::kWordAtATime) {
        for (; n + 8 <= room; n += 8) {
            if (uint64_t marks = bytes::zeroBytes(bytes::load8(word + n))) {
                return n + bytes::firstMarked(marks);
            }
        }
    }
    while (n < room && word[n] != '\0') {
        ++n;
    }
    return n;
}

} // namespace

int32_t assembleParagraph(const Book& book, Platform& platform, int16_t p, char* text) {
    int16_t segment = paragraphSegment(book, p);
    if (segment < 0 || segment >= book.text.segmentCount) {
        showMessageNumber(platform, "Paragraph %d does not exist", p);
        return -1;
    }
    const ParagraphEntry& entry = book.text.paragraphs[p];
    const Segment& seg = book.text.segments[segment];
    const uint16_t* const words = seg.words;
    const char* const dictionary = seg.dictionary;
    const int32_t dictionarySize = seg.dictionarySize;
    const int32_t wordCount = entry.endWord - entry.firstWord;
    // The run ends early at the end of the stream, and at once when it starts before it.
    const int32_t end = entry.firstWord < 0             ? entry.firstWord
                        : entry.endWord < seg.wordCount ? entry.endWord
                                                        : seg.wordCount;
    int32_t length = 0;    // characters in the buffer
    int32_t assembled = 0; // characters the whole text has so far, dropped words included
    int32_t i = entry.firstWord;

    // Four words at a time while each is found by one read and the four with their blanks
    // stay within the limit (so that no message is due): the four lengths are found side by
    // side, and only the places they are copied to wait on one another.
    if constexpr (bytes::kWordAtATime) {
        const int32_t lastRead = dictionarySize - 16; // the last offset read sixteen at a time
        for (; i + 4 <= end && length + 4 * 16 <= kParagraphTextLimit; i += 4) {
            const uint16_t o0 = words[i];
            const uint16_t o1 = words[i + 1];
            const uint16_t o2 = words[i + 2];
            const uint16_t o3 = words[i + 3];
            if (o0 > lastRead || o1 > lastRead || o2 > lastRead || o3 > lastRead) {
                break;
            }
            const uint32_t m0 = bytes::zeroBits16(dictionary + o0);
            const uint32_t m1 = bytes::zeroBits16(dictionary + o1);
            const uint32_t m2 = bytes::zeroBits16(dictionary + o2);
            const uint32_t m3 = bytes::zeroBits16(dictionary + o3);
            if (m0 == 0 || m1 == 0 || m2 == 0 || m3 == 0) {
                break;
            }
            bytes::copy16(text + length, dictionary + o0);
            length += bytes::firstBit(m0);
            text[length++] = ' ';
            bytes::copy16(text + length, dictionary + o1);
            length += bytes::firstBit(m1);
            text[length++] = ' ';
            bytes::copy16(text + length, dictionary + o2);
            length += bytes::firstBit(m2);
            text[length++] = ' ';
            bytes::copy16(text + length, dictionary + o3);
            length += bytes::firstBit(m3);
            text[length++] = ' ';
        }
        assembled = length;
    }

    // The words while they all fit, each with its blank, into the buffer.
    for (; i < end; ++i) {
        uint16_t offset = words[i];
        if (offset >= dictionarySize) {
            i = end; // the run ends here, words dropped or not
            break;
        }
        const char* word = dictionary + offset;
        int32_t room = dictionarySize - offset;
        int32_t n;
        uint32_t marks = 0;
        if (bytes::kWordAtATime && room >= 16 && length + 16 < kParagraphTextSize) {
            // Nearly every word is shorter than sixteen characters: one read finds the end
            // of the word and one write, which stays inside the buffer, copies it; what it
            // writes past the word is overwritten by the blank and the words after it.
            marks = bytes::zeroBits16(word);
            if (marks != 0) {
                bytes::copy16(text + length, word);
            }
        }
        if (marks != 0) {
            n = bytes::firstBit(marks);
        } else {
            n = wordLength(word, room);
            if (length + n + 1 < kParagraphTextSize) {
                std::memcpy(text + length, word, static_cast<size_t>(n));
            }
        }
        if (length + n + 1 >= kParagraphTextSize) {
            // This word does not fit with its blank: it and every word after it are left
            // out, but still counted.
            assembled = length + n + 1;
            if (assembled > kParagraphTextLimit) {
                showMessageNumber(platform, "%d is Too many words", wordCount);
            }
            ++i;
            break;
        }
        length += n;
        text[length++] = ' ';
        assembled = length;
        if (assembled > kParagraphTextLimit) {
            showMessageNumber(platform, "%d is Too many words", wordCount);
        }
    }
    text[length] = '\0';

    // The words left out.
    for (; i < end; ++i) {
        uint16_t offset = words[i];
        if (offset >= dictionarySize) {
            break;
        }
        assembled += wordLength(dictionary + offset, dictionarySize - offset) + 1;
        if (assembled > kParagraphTextLimit) {
            showMessageNumber(platform, "%d is Too many words", wordCount);
        }
    }
    return assembled;
}

void clearTextCache(TextCache& cache) {
    std::memset(cache.offsets, 0xff, sizeof cache.offsets);
    std::memset(cache.lengths, 0, sizeof cache.lengths);
    cache.used = 0;
}

void assembleKeptParagraph(const Book& book, Platform& platform, TextCache& cache, int16_t p,
                           char* text) {
    const bool keepable = p >= 0 && p < kTextCacheParagraphs;
    if (keepable && cache.offsets[p] >= 0) {
        std::memcpy(text, cache.chars + cache.offsets[p],
                    static_cast<size_t>(cache.lengths[p]) + 1);
        ++cache.kept;
        return;
    }
    int32_t assembled = assembleParagraph(book, platform, p, text);
    if (!keepable || assembled < 0 || assembled > kParagraphTextLimit) {
        return;
    }
    // Without a message every word was taken, so the text is `assembled` characters long.
    const int32_t need = assembled + 1;
    if (cache.used + need > kTextCacheBytes) {
        clearTextCache(cache);
        ++cache.emptied;
    }
    cache.offsets[p] = cache.used;
    cache.lengths[p] = static_cast<int16_t>(assembled);
    std::memcpy(cache.chars + cache.used, text, static_cast<size_t>(need));
    cache.used += need;
}

} // namespace qm
