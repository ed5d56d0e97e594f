// The markup scanner: walks one paragraph's text once, collects running words in the word
// buffer and commands in the command buffer, and hands both on.

#include <cstring>

#include "platform/message.h"
#include "shell/reader.h"

namespace qm {

namespace {

// Hands the full word buffer to the page: as heading while one is being captured, else
// as running text.
void handOverFullBuffer(Reader& r) {
    MarkupScanner& s = r.scanner;
    if (s.headingCapture != 0) {
        addHeading(r, s.wordBuffer);
    } else {
        addTextAndClear(r, s.wordBuffer);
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
        int32_t handed = addTextAndClear(r, s.wordBuffer);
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
    if (std::strlen(s.wordBuffer) > static_cast<size_t>(kLongRunLimit)) {
        int32_t handed = addTextAndClear(r, s.wordBuffer);
        int32_t left = s.wordLength - handed;
        s.wordLength = static_cast<int16_t>(left > 0 ? left : 0);
        s.wordBuffer[s.wordLength] = '\0';
    }
}

void closeHeading(Reader& r) {
    MarkupScanner& s = r.scanner;
    addHeading(r, s.wordBuffer);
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
    while (s.textPosition < INT16_MAX) {
        char c = text[s.textPosition];
        s.textPosition = static_cast<int16_t>(s.textPosition + 1);
        if (c == '\0') {
            break;
        }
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
}

} // namespace qm
