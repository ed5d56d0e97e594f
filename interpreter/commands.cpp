// The command set: the dispatch on the command letter, the two argument readers, and
// every command that is not a condition or a hotword reader of its own.

#include "interpreter/cursor.h"
#include "platform/message.h"
#include "shell/reader.h"

namespace qm {

namespace {

bool itemExists(Reader& r, int16_t i) {
    if (i >= 0 && i < r.story.itemCount) {
        return true;
    }
    showMessageNumber(r.platform, "Item %d does not exist", i);
    return false;
}

bool restartPointExists(Reader& r, int16_t p) {
    if (p >= 0 && p < r.story.restartPointCount) {
        return true;
    }
    showMessageNumber(r.platform, "Restart point %d does not exist", p);
    return false;
}

// The record the next hotword command fills, or null when the table is full (the
// overflow message follows at the end of the dispatch).
Hotword* nextHotword(Reader& r) {
    HotwordTable& t = r.hotwords;
    if (t.hotwordCount < 0 || t.hotwordCount >= kMaxHotwords) {
        return nullptr;
    }
    return &t.records[t.hotwordCount];
}

void countHotword(Reader& r) {
    r.hotwords.hotwordCount = static_cast<int16_t>(r.hotwords.hotwordCount + 1);
}

// M, g, m: '"label" t', 'p t' or '$p t'.
void goToHotword(Reader& r, char letter) {
    Hotword* h = nextHotword(r);
    if (h == nullptr) {
        return;
    }
    h->kind = letter;
    bool isText = cursorChar(r) == '"';
    if (isText) {
        advanceCursor(r);
    }
    if (readHotwordButton(r, *h, isText)) {
        countHotword(r);
    }
}

// N, Q, R and r: the item, for R and r the value, and then either nothing (the effect
// happens now) or the button of a hotword that has the effect when it is chosen.
void itemCommand(Reader& r, char letter) {
    skipTo(r, '%');
    auto i = static_cast<int16_t>(readNumber(r));
    if (!itemExists(r, i)) {
        return;
    }
    Item& item = r.story.items[i];

    int32_t value = 0;
    if (letter == 'R' || letter == 'r') {
        passBlank(r);
        if (letter == 'R' && cursorChar(r) == '%') {
            advanceCursor(r);
            auto j = static_cast<int16_t>(readNumber(r));
            if (!itemExists(r, j)) {
                return;
            }
            value = r.story.items[j].value;
        } else if (letter == 'R' && cursorChar(r) == 'z') {
            advanceCursor(r);
            value = nextRandom(r);
            if (item.stateCount > 0) {
                value %= item.stateCount;
            }
        } else {
            value = static_cast<int16_t>(readNumber(r));
            if (letter == 'r') {
                value += item.value;
                if (value < 0) {
                    value = 0;
                }
            }
        }
        // Signed: an item without states caps every value to -1, stored as 255.
        int32_t highest = static_cast<int32_t>(item.stateCount) - 1;
        if (value > highest) {
            value = highest;
        }
    }

    passBlank(r);
    if (cursorChar(r) == '\0') {
        switch (letter) {
        case 'N':
            item.held = 1;
            break;
        case 'Q':
            item.held = 0;
            break;
        default:
            item.value = static_cast<uint8_t>(value);
            break;
        }
        return;
    }

    Hotword* h = nextHotword(r);
    if (h == nullptr) {
        return;
    }
    h->kind = letter == 'r' ? 'R' : letter;
    h->subject = i;
    if (letter == 'R' || letter == 'r') {
        h->amount = value;
    }
    bool isText = cursorChar(r) == '"';
    if (isText) {
        advanceCursor(r);
    }
    if (readHotwordButton(r, *h, isText)) {
        countHotword(r);
    }
}

// l: the name of the item's current state.
void stateName(Reader& r) {
    skipTo(r, '%');
    auto i = static_cast<int16_t>(readNumber(r));
    if (!itemExists(r, i)) {
        return;
    }
    const Item& item = r.story.items[i];
    if (!itemHasStateName(r.story, i, item.value)) {
        showMessageNumber(r.platform, "Item %d has no name for its state", i);
        return;
    }
    const char* name = item.stateNames[item.value];
    if (r.scanner.headingCapture != 0) {
        appendToWordBuffer(r, name);
    } else {
        addText(r, name);
    }
}

// u: a button that offers a recorded restart point, followed by the point's title.
// False, at once, when the restart point has not been recorded.
bool restartPointHotword(Reader& r) {
    skipTo(r, '*');
    auto p = static_cast<int16_t>(readNumber(r));
    if (!restartPointExists(r, p)) {
        return false;
    }
    const RestartPoint& point = r.story.restartPoints[p];
    if (point.saved == 0) {
        return false;
    }
    if (Hotword* h = nextHotword(r)) {
        h->kind = 'u';
        h->subject = p;
        skipTo(r, '"');
        if (readHotwordButton(r, *h, true)) {
            countHotword(r);
        }
    }
    appendToWordBuffer(r, point.title, " ");
    return true;
}

} // namespace

void skipTo(Reader& r, char c) {
    for (;;) {
        char read = cursorChar(r);
        if (read == '\0') {
            return;
        }
        advanceCursor(r);
        if (read == c) {
            return;
        }
    }
}

int32_t readNumber(Reader& r) {
    MarkupScanner& s = r.scanner;
    // Every character taken is a digit or a sign, never the NUL that would hold the cursor,
    // and the end of the buffer ends the number.
    int32_t at = s.argumentCursor;
    if (at < 0) {
        return 0; // a cursor outside the buffer reads the end of the command
    }
    int32_t value = readDigits(s.commandBuffer, kCommandBufferSize, &at);
    if (at != s.argumentCursor) {
        s.argumentCursor = static_cast<int16_t>(at);
    }
    return value;
}

bool executeCommand(Reader& r) {
    MarkupScanner& s = r.scanner;
    s.argumentCursor = 1;
    char letter = s.commandBuffer[0];
    switch (letter) {
    case 'A':
        passBlank(r);
        PlaySoundCue(r, static_cast<int16_t>(readNumber(r)));
        break;
    case 'B':
        addBoldOn(r);
        break;
    case 'C':
        StopSounds(r);
        break;
    case 'D':
        addBoldOff(r);
        break;
    case 'E':
        return s.lastCondition == 0;
    case 'G':
        s.state = kBetweenWords;
        break;
    case 'H':
        s.headingCapture = 1;
        break;
    case 'J':
        s.headingCapture = 0;
        closeHeading(r);
        s.state = kBetweenWords;
        break;
    case 'L':
    case 'd':
        if (Hotword* h = nextHotword(r)) {
            if (readChanceHotword(r, *h, letter)) {
                countHotword(r);
            }
        }
        break;
    case 'M':
    case 'g':
    case 'm':
        passBlank(r);
        goToHotword(r, letter);
        break;
    case 'N':
    case 'Q':
    case 'R':
    case 'r':
        itemCommand(r, letter);
        break;
    case 'O':
        s.lastCondition = evaluateCondition(r);
        return s.lastCondition != 0;
    case 'o':
        if (s.lastCondition != 0) {
            return false;
        }
        s.lastCondition = evaluateCondition(r);
        return s.lastCondition != 0;
    case 'P':
        addParagraphBreak(r);
        break;
    case 'S':
        if (Hotword* h = nextHotword(r)) {
            if (readAnswerHotword(r, *h)) {
                countHotword(r);
            }
        }
        break;
    case 'T':
        addTab(r);
        break;
    case 'U':
        addLineBreak(r);
        break;
    case 'V':
    case 'v':
        passBlank(r);
        addPicture(r, static_cast<int16_t>(readNumber(r)), letter == 'v' ? 1 : 0);
        break;
    case 'W':
        passBlank(r);
        addAlignment(r, static_cast<int16_t>(readNumber(r)));
        break;
    case 'a':
        if (s.headingCapture != 0) {
            appendToWordBuffer(r, " ");
        } else {
            addText(r, " ");
        }
        break;
    case 'l':
        stateName(r);
        break;
    case 'n':
        passBlank(r);
        SetNextParagraph(r, static_cast<int16_t>(readNumber(r)));
        break;
    case 'p':
        passBlank(r);
        SetPrevParagraph(r, static_cast<int16_t>(readNumber(r)));
        break;
    case 's': {
        skipTo(r, '*');
        auto p = static_cast<int16_t>(readNumber(r));
        if (restartPointExists(r, p)) {
            saveRestartPoint(r.story, p, r.state.currentParagraph);
        }
        break;
    }
    case 'u':
        if (!restartPointHotword(r)) {
            return false;
        }
        break;
    default:
        // F, I, K, Y, every other letter, digits, a blank and the empty command.
        break;
    }
    if (r.hotwords.hotwordCount >= kMaxHotwords) {
        showMessage(r.platform, "Hotwords structure array overflow");
    }
    return true;
}

} // namespace qm
