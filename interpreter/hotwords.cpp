// The argument syntax of the hotword commands: each reader makes the control and fills
// the record at the end of the hotword table.

#include "interpreter/cursor.h"
#include "shell/reader.h"

namespace qm {

// Parses the arguments of a hotword command into a page control and the record that chooseHotword
// later finds by its id. All readers advance one shared argument cursor, so the order of the reads
// is the order of the markup. A negative control id is still stored, but the false result keeps
// the record from being counted. A text button needs the cursor already past the opening quote.
bool readHotwordButton(Reader& r, Hotword& h, bool isText) {
    int16_t id;
    if (isText) {
        char label[kLabelSize];
        readRun(r, '"', label, kLabelSize);
        id = addHotwordTextButton(r, label);
    } else {
        if (cursorChar(r) == '$') {
            advanceCursor(r);
        }
        id = addHotwordPictureButton(r, static_cast<int16_t>(readNumber(r)));
    }
    passBlank(r);
    h.target = static_cast<int16_t>(readNumber(r));
    h.controlId = id;
    return id >= 0;
}

// Both kinds share this syntax, but chooseHotword rolls 1 to 20 for L and looks only at the first
// band, and 1 to 100 for d.
bool readChanceHotword(Reader& r, Hotword& h, char kind) {
    h.kind = kind;
    skipTo(r, '"');
    char label[kLabelSize];
    readRun(r, '"', label, kLabelSize);
    int16_t id = addHotwordTextButton(r, label);

    skipTo(r, '(');
    h.amount = static_cast<int8_t>(readNumber(r) & 0xFF);
    if (cursorChar(r) == ')') {
        advanceCursor(r);
    }
    passBlank(r);
    h.target = static_cast<int16_t>(readNumber(r));
    passBlank(r);

    // The further bands are cumulative: each threshold is the upper end of its band.
    if (cursorChar(r) == '(') {
        advanceCursor(r);
        int32_t p2 = readNumber(r);
        // With (30) (20) (10) the limits become 30, 50 and 60: a roll of 45 takes target2, and 61
        // or more the fallback.
        h.threshold2 = static_cast<uint8_t>((p2 & 0xFF) + (h.amount & 0xFF));
        if (cursorChar(r) == ')') {
            advanceCursor(r);
        }
        passBlank(r);
        h.target2 = static_cast<int16_t>(readNumber(r));
        passBlank(r);
    } else {
        // Zero marks the band as absent: no roll is that low, and target2 keeps its old value
        // unread.
        h.threshold2 = 0;
    }
    if (cursorChar(r) == '(') { // only after a second group
        advanceCursor(r);
        int32_t p3 = readNumber(r);
        h.threshold3 = static_cast<uint8_t>((p3 & 0xFF) + h.threshold2);
        if (cursorChar(r) == ')') {
            advanceCursor(r);
        }
        passBlank(r);
        h.target3 = static_cast<int16_t>(readNumber(r));
        passBlank(r);
    } else {
        h.threshold3 = 0;
    }
    h.fallbackTarget = static_cast<int16_t>(readNumber(r));
    h.controlId = id;
    return id >= 0;
}

bool readAnswerHotword(Reader& r, Hotword& h) {
    h.kind = 'S';
    skipTo(r, '(');
    int32_t longest = readRun(r, ')', h.answer1, kAnswerSize);
    // Emptied because records are reused from page to page; an empty answer matches no typed text.
    h.answer2[0] = '\0';
    h.answer3[0] = '\0';
    if (cursorChar(r) == ')') {
        advanceCursor(r);
    }
    passBlank(r);
    h.target = static_cast<int16_t>(readNumber(r));
    passBlank(r);

    char* further[2] = {h.answer2, h.answer3};
    int16_t* targets[2] = {&h.target2, &h.target3};
    // Stops at the first missing group, so a third answer needs a second.
    for (int32_t k = 0; k < 2 && cursorChar(r) == '('; ++k) {
        advanceCursor(r);
        int32_t length = readRun(r, ')', further[k], kAnswerSize);
        if (length > longest) {
            longest = length;
        }
        if (cursorChar(r) == ')') {
            advanceCursor(r);
        }
        passBlank(r);
        *targets[k] = static_cast<int16_t>(readNumber(r));
        passBlank(r);
    }
    h.fallbackTarget = static_cast<int16_t>(readNumber(r));

    // The field takes no more characters than the longest answer has.
    h.controlId = addEditField(r, static_cast<int16_t>(longest));
    return h.controlId >= 0;
}

} // namespace qm
