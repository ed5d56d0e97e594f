// The markup scanner: walks one paragraph's text once, collects running words in the word
// buffer and commands in the command buffer, and hands both on.
//
// Every character is read once. Most of a text is runs of characters that only go into one
// of the buffers (words and blanks of running text, the arguments of a command) or that are
// passed over (a skipped stretch); such a run is taken in one tight loop. The characters
// that change something (the markup characters, the end of the text, a blank that may hand
// a long run over, a character that meets a full buffer) go through the rules one by one.

#include <array>
#include <cstring>

#include "book/bytes.h"
#include "platform/message.h"
#include "shell/reader.h"

namespace qm {

namespace {

// Hands the full word buffer to the page: as heading while one is being captured, else
// as running text.
void handOverFullBuffer(Reader& r) {
    MarkupScanner& s = r.scanner;
    if (s.headingCapture != 0) {
        addHeading(r, s.wordBuffer, s.wordLength);
    } else {
        addTextAndClear(r, s.wordBuffer, s.wordLength);
    }
    s.wordLength = 0;
    s.wordBuffer[0] = '\0';
}

void addWordCharacter(Reader& r, char c) {
    MarkupScanner& s = r.scanner;
    if (s.wordLength >= kWordBufferSize - 1) {
        // The character and its NUL no longer fit. What is collected goes to the page
        // early, so that nothing is lost and nothing is written past the buffer.
        showMessageNumber(r.platform, "%d is Too many letters in word", s.wordLength + 1);
        handOverFullBuffer(r);
    }
    s.wordBuffer[s.wordLength] = c;
    s.wordLength = static_cast<int16_t>(s.wordLength + 1);
    s.wordBuffer[s.wordLength] = '\0';
}

void addCommandCharacter(Reader& r, char c) {
    MarkupScanner& s = r.scanner;
    if (s.commandLength >= kCommandBufferSize - 1) {
        // The command is cut to what the buffer holds; the message is shown once for it.
        if (s.commandOverflowShown == 0) {
            showMessageNumber(r.platform, "%d is Too many letters in command", s.commandLength + 1);
            s.commandOverflowShown = 1;
        }
        return;
    }
    s.commandBuffer[s.commandLength] = c;
    s.commandLength = static_cast<int16_t>(s.commandLength + 1);
    s.commandBuffer[s.commandLength] = '\0';
}

// The characters that a run of running text or of a command may hold: all but the markup
// characters and the end of the text.
constexpr std::array<bool, 256> kRunCharacters = [] {
    std::array<bool, 256> table{};
    for (int32_t c = 1; c < 256; ++c) {
        table[static_cast<size_t>(c)] = true;
    }
    for (char c : {'<', '>', '{', '}'}) {
        table[static_cast<unsigned char>(c)] = false;
    }
    return table;
}();

// The characters that do nothing between words.
constexpr std::array<bool, 256> kNothingBetweenWords = [] {
    std::array<bool, 256> table{};
    for (char c : {' ', '{', '}', '>'}) {
        table[static_cast<unsigned char>(c)] = true;
    }
    return table;
}();

// Marks the markup characters among eight, as bytes::zeroBytes marks: '<' and '>' differ
// only in the bit 0x02.
inline uint64_t markupCharacters(uint64_t chunk) {
    return bytes::bytesEqual(chunk | (bytes::kOnes * 0x02), '>') | bytes::bytesEqual(chunk, '{') |
           bytes::bytesEqual(chunk, '}');
}

// Copies the run of characters at `in` into out, at most limit of them, and ends out with a
// NUL; returns how many were copied. The limit characters at `in` are all readable and
// none is the end of the text, and out has room for limit characters and a NUL.
int32_t copyRun(char* out, const char* in, int32_t limit) {
    int32_t n = 0;
    if constexpr (bytes::kWordAtATime) {
        // Sixteen at a time, then eight, each copied whole: what lies past the run is
        // overwritten by its NUL and the characters after it.
        for (; n + 16 <= limit; n += 16) {
            bytes::copy16(out + n, in + n);
            if (uint32_t marks = bytes::oneOfBits16(in + n, '<', '>', '{', '}')) {
                n += bytes::firstBit(marks);
                out[n] = '\0';
                return n;
            }
        }
        for (; n + 8 <= limit; n += 8) {
            uint64_t chunk = bytes::load8(in + n);
            bytes::store8(out + n, chunk);
            if (uint64_t marks = markupCharacters(chunk)) {
                n += bytes::firstMarked(marks);
                out[n] = '\0';
                return n;
            }
        }
    }
    while (n < limit && kRunCharacters[static_cast<unsigned char>(in[n])]) {
        out[n] = in[n];
        ++n;
    }
    out[n] = '\0';
    return n;
}

// The characters at `in` (at most limit of them, all before the end of the text) that the
// scanner can take in one go in its present state, taken; returns how many. The character
// after them is one that the rules must see on its own.
int32_t takeRun(Reader& r, const char* in, int32_t limit) {
    MarkupScanner& s = r.scanner;
    int32_t room = 0;
    switch (s.state) {
    case kInText:
        // Words and blanks go into the word buffer. A blank can only hand the run over
        // once the buffer holds more than 150 characters, and a character only overflows
        // a full buffer: up to there nothing but the copying happens.
        room = (s.headingCapture == 0 ? kLongRunLimit : kWordBufferSize - 1) - s.wordLength;
        if (room > limit) {
            room = limit;
        }
        if (room > 0) {
            int32_t n = copyRun(s.wordBuffer + s.wordLength, in, room);
            s.wordLength = static_cast<int16_t>(s.wordLength + n);
            return n;
        }
        return 0;
    case kInCommand:
        room = (kCommandBufferSize - 1) - s.commandLength;
        if (room > limit) {
            room = limit;
        }
        if (room > 0) {
            int32_t n = copyRun(s.commandBuffer + s.commandLength, in, room);
            s.commandLength = static_cast<int16_t>(s.commandLength + n);
            return n;
        }
        return 0;
    case kSkipping: {
        // Everything up to the next '}' is passed over.
        auto n = static_cast<int32_t>(std::strcspn(in, "}"));
        return n < limit ? n : limit;
    }
    case kBetweenWords: {
        // Blanks, braces and '>' change nothing here; the first other character but '<'
        // starts running text, which is taken on at once.
        int32_t n = 0;
        while (n < limit && kNothingBetweenWords[static_cast<unsigned char>(in[n])]) {
            ++n;
        }
        if (n < limit && in[n] != '<') {
            s.state = kInText;
            return n + takeRun(r, in + n, limit - n);
        }
        return n;
    }
    default:
        return 0;
    }
}

// One character, by the rules of the state the scanner is in.
void readCharacter(Reader& r, char c);

void startCommand(Reader& r) {
    MarkupScanner& s = r.scanner;
    // While a heading is captured its words keep collecting across the commands.
    if (s.headingCapture == 0) {
        flushWords(r);
    }
    s.state = kInCommand;
    s.commandBuffer[0] = '\0';
    s.commandLength = 0;
    s.commandOverflowShown = 0;
}

} // namespace

void flushWords(Reader& r) {
    MarkupScanner& s = r.scanner;
    while (s.wordLength > 0) {
        int32_t handed = addTextAndClear(r, s.wordBuffer, s.wordLength);
        if (handed <= 0) {
            break;
        }
        s.wordLength = static_cast<int16_t>(s.wordLength - handed);
    }
    s.wordLength = 0;
    s.wordBuffer[0] = '\0';
}

void flushLongRun(Reader& r) {
    MarkupScanner& s = r.scanner;
    if (s.wordLength > kLongRunLimit) {
        int32_t handed = addTextAndClear(r, s.wordBuffer, s.wordLength);
        int32_t left = s.wordLength - handed;
        s.wordLength = static_cast<int16_t>(left > 0 ? left : 0);
        s.wordBuffer[s.wordLength] = '\0';
    }
}

void closeHeading(Reader& r) {
    MarkupScanner& s = r.scanner;
    addHeading(r, s.wordBuffer, s.wordLength);
    s.wordLength = 0;
    s.wordBuffer[0] = '\0';
}

void appendToWordBuffer(Reader& r, const char* text, const char* then) {
    MarkupScanner& s = r.scanner;
    if (text == nullptr) {
        text = "";
    }
    if (then == nullptr) {
        then = "";
    }
    size_t have = std::strlen(s.wordBuffer);
    size_t first = std::strlen(text);
    size_t second = std::strlen(then);
    size_t total = have + first + second;
    const size_t room = static_cast<size_t>(kWordBufferSize - 1);
    if (total > room) {
        showMessageNumber(r.platform, "%d is Too many letters in word",
                          static_cast<int32_t>(total));
    }
    size_t free = have < room ? room - have : 0;
    size_t takeFirst = first < free ? first : free;
    std::memcpy(s.wordBuffer + have, text, takeFirst);
    free -= takeFirst;
    size_t takeSecond = second < free ? second : free;
    std::memcpy(s.wordBuffer + have + takeFirst, then, takeSecond);
    s.wordBuffer[have + takeFirst + takeSecond] = '\0';
    s.wordLength = static_cast<int16_t>(std::strlen(s.wordBuffer));
}

void scanParagraph(Reader& r, const char* text) {
    MarkupScanner& s = r.scanner;
    r.hotwords.hotwordCount = 0;
    s.wordLength = 0;
    s.wordBuffer[0] = '\0';
    s.textPosition = 0;
    s.lastCondition = 1;
    s.state = kBetweenWords;
    if (text == nullptr) {
        return;
    }

    // textPosition is 16 bits wide; a text that long has ended long before in any book.
    constexpr int32_t kEnd = INT16_MAX;
    const auto length = static_cast<int32_t>(strnlen(text, kEnd));
    int32_t position = 0;
    while (position < kEnd) {
        position += takeRun(r, text + position, length - position);
        s.textPosition = static_cast<int16_t>(position);
        if (position >= kEnd) {
            break;
        }
        char c = text[position];
        ++position;
        s.textPosition = static_cast<int16_t>(position);
        if (c == '\0') {
            break;
        }
        readCharacter(r, c);
    }
}

namespace {

void readCharacter(Reader& r, char c) {
    MarkupScanner& s = r.scanner;
    switch (c) {
    case '<':
        if (s.state != kSkipping) {
            startCommand(r);
        }
        break;
    case '>':
        if (s.state == kInCommand) {
            s.state = executeCommand(r) ? kBetweenWords : kSkipping;
        }
        break;
    case '{':
        break;
    case '}':
        // Ends skipping, and abandons a command not yet closed.
        s.state = kBetweenWords;
        break;
    case ' ':
        if (s.state == kInText) {
            addWordCharacter(r, c);
            if (s.headingCapture == 0) {
                flushLongRun(r);
            }
        } else if (s.state == kInCommand) {
            addCommandCharacter(r, c);
        }
        break;
    default:
        if (s.state == kBetweenWords) {
            s.state = kInText;
        }
        if (s.state == kInText) {
            addWordCharacter(r, c);
        } else if (s.state == kInCommand) {
            addCommandCharacter(r, c);
        }
        break;
    }
}

} // namespace

} // namespace qm
