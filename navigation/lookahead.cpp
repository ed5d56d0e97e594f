// The pictures of the pages ahead: which pictures the pages that the page on show leads to
// can show, read from their texts' picture commands, told to the platform as a hint so that
// it can have them ready before the reader turns the page.

#include "interpreter/cursor.h"
#include "shell/reader.h"

namespace qm {

namespace {

// The picture commands are short; their first characters are all that is read of them.
constexpr int32_t kCommandStart = 48;

// Reads a command's arguments as the command set's own readers do, over the first
// characters of the command (letter first).
struct Arguments {
    const char* text;
    int32_t length;
    int32_t at = 1;

    char peek() const { return at < length ? text[at] : '\0'; }
    void advance() {
        if (at < length) {
            ++at;
        }
    }
    void passBlank() {
        if (peek() == ' ') {
            advance();
        }
    }
    void skipPast(char c) {
        while (at < length && text[at++] != c) {
        }
    }
    // Digits and signs, as the command set's readNumber takes them.
    int32_t number() { return readDigits(text, length, &at); }
    // A hotword's button: a quoted label, or ('$' optional) a picture index.
    bool pictureButton(int32_t* picture) {
        if (peek() == '"' || peek() == '\0') {
            return false;
        }
        if (peek() == '$') {
            advance();
        }
        *picture = number();
        return true;
    }
};

// The picture index a command shows, if it shows one.
bool commandPicture(const char* command, int32_t length, int32_t* picture) {
    Arguments a{command, length};
    switch (length > 0 ? command[0] : '\0') {
    case 'V':
    case 'v':
        a.passBlank();
        *picture = a.number();
        return true;
    case 'M':
    case 'g':
    case 'm':
        a.passBlank();
        return a.pictureButton(picture);
    case 'N':
    case 'Q':
    case 'R':
    case 'r': {
        char letter = command[0];
        a.skipPast('%');
        a.number(); // the item
        if (letter == 'R' || letter == 'r') {
            a.passBlank();
            if (letter == 'R' && a.peek() == '%') {
                a.advance();
                a.number();
            } else if (letter == 'R' && a.peek() == 'z') {
                a.advance();
            } else {
                a.number();
            }
        }
        a.passBlank();
        return a.pictureButton(picture); // nothing after the item: no button at all
    }
    default:
        return false;
    }
}

// Adds id to ids (count of them, room for `room`) unless it is there or there is no room.
void addOnce(uint16_t* ids, int32_t* count, int32_t room, uint16_t id) {
    for (int32_t i = 0; i < *count; ++i) {
        if (ids[i] == id) {
            return;
        }
    }
    if (*count < room) {
        ids[(*count)++] = id;
    }
}

// The remembered pictures of paragraph p, read now if they are not remembered yet (or the
// paragraph's row has changed under them).
const PagePictures& picturesOf(Reader& r, int16_t p) {
    const ParagraphEntry& entry = r.book.text.paragraphs[p];
    PagePictures& page =
        r.lookAhead.pages[static_cast<uint16_t>(p) % static_cast<uint16_t>(kLookAheadMemoSize)];
    if (page.paragraph != p || page.segment != entry.segment || page.firstWord != entry.firstWord ||
        page.endWord != entry.endWord) {
        page.paragraph = p;
        page.segment = entry.segment;
        page.firstWord = entry.firstWord;
        page.endWord = entry.endWord;
        page.count = static_cast<int16_t>(readPagePictures(r.book, p, page.bitmapIds));
    }
    return page;
}

// Whether the hotword's control is on the page now (a built-in screen leaves the records of
// the page before it in the table).
bool onThePage(const Reader& r, int16_t controlId) {
    const PageControls& c = r.controls;
    for (int16_t i = 0; i < c.buttonCount && i < kMaxButtons; ++i) {
        if (c.buttonIds[i] == controlId) {
            return true;
        }
    }
    int32_t field = controlId - kEditFieldIdBase;
    return field >= 0 && field < c.fieldCount;
}

} // namespace

int32_t readPagePictures(const Book& book, int16_t p, uint16_t* ids) {
    int16_t s = paragraphSegment(book, p);
    if (s < 0 || s >= book.text.segmentCount) {
        return 0;
    }
    const ParagraphEntry& entry = book.text.paragraphs[p];
    const Segment& segment = book.text.segments[s];
    int32_t end = entry.endWord < segment.wordCount ? entry.endWord : segment.wordCount;
    int32_t count = 0;
    char command[kCommandStart];
    int32_t length = 0;
    bool inCommand = false;
    // The words, each followed by a blank, as the assembled text has them; the scanner's
    // markup characters start ('<'), end ('>') and abandon ('}') a command.
    for (int32_t i = entry.firstWord < 0 ? end : entry.firstWord; i < end; ++i) {
        int32_t offset = segment.words[i];
        if (offset >= segment.dictionarySize) {
            break;
        }
        const char* word = segment.dictionary + offset;
        int32_t room = segment.dictionarySize - offset;
        for (int32_t k = 0; k <= room; ++k) {
            char c = k < room && word[k] != '\0' ? word[k] : ' ';
            if (c == '<') {
                inCommand = true;
                length = 0;
            } else if (c == '>' && inCommand) {
                inCommand = false;
                int32_t picture = 0;
                if (commandPicture(command, length, &picture) && picture >= 0 &&
                    picture < book.pictureCount) {
                    addOnce(ids, &count, kPicturesPerPage, book.pictures[picture].bitmapId);
                }
            } else if (c == '}') {
                inCommand = false;
            } else if (inCommand && length < kCommandStart) {
                command[length++] = c;
            }
            if (c == ' ' && (k >= room || word[k] == '\0')) {
                break; // the word's blank
            }
        }
    }
    return count;
}

void expectNextPictures(Reader& r) {
    uint16_t ids[kMaxExpectedBitmaps];
    int32_t count = 0;
    auto page = [&](int16_t index) { // a paragraph index, as the targets hold them
        auto p = static_cast<int16_t>(index + 1);
        if (!paragraphHasText(r.book, p)) {
            return;
        }
        const PagePictures& pictures = picturesOf(r, p);
        for (int16_t i = 0; i < pictures.count; ++i) {
            addOnce(ids, &count, kMaxExpectedBitmaps, pictures.bitmapIds[i]);
        }
    };
    int16_t hotwords = r.hotwords.hotwordCount < kMaxHotwords ? r.hotwords.hotwordCount
                                                              : static_cast<int16_t>(kMaxHotwords);
    for (int16_t i = 0; i < hotwords; ++i) {
        const Hotword& h = r.hotwords.records[i];
        if (!onThePage(r, h.controlId)) {
            continue;
        }
        switch (h.kind) {
        case 'L':
            page(h.target);
            page(h.fallbackTarget);
            break;
        case 'd': // the further bands only where the markup gave them
            page(h.target);
            if (h.threshold2 != 0) {
                page(h.target2);
            }
            if (h.threshold3 != 0) {
                page(h.target3);
            }
            page(h.fallbackTarget);
            break;
        case 'S':
            page(h.target);
            if (h.answer2[0] != '\0') {
                page(h.target2);
            }
            if (h.answer3[0] != '\0') {
                page(h.target3);
            }
            page(h.fallbackTarget);
            break;
        case 'u':
            if (h.subject >= 0 && h.subject < r.story.restartPointCount) {
                page(r.story.restartPoints[h.subject].paragraphIndex);
            }
            break;
        default:
            page(h.target);
            break;
        }
    }
    if (r.state.nextTarget.kind == kTargetParagraph) {
        page(r.state.nextTarget.value);
    }
    if (r.state.prevTarget.kind == kTargetParagraph) {
        page(r.state.prevTarget.value);
    }
    r.platform.expectBitmaps(ids, count);
}

} // namespace qm
