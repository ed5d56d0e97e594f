// Reading the command buffer at the argument cursor; shared by the command set, the
// condition evaluator and the hotword readers.
#pragma once

#include <cstdint>
#include <cstring>

#include "book/bytes.h"
#include "shell/reader.h"

namespace qm {

// The number written at text[*at] on, before end: its digits and signs ('-' anywhere in the
// run makes it negative, '+' is passed over), wrapping instead of overflowing on an absurd
// run of digits; *at ends at the first other character.
inline int32_t readDigits(const char* text, int32_t end, int32_t* at) {
    uint32_t value = 0;
    bool negative = false;
    int32_t i = *at;
    for (; i < end; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            value = value * 10u + static_cast<uint32_t>(c - '0');
        } else if (c == '-') {
            negative = true;
        } else if (c != '+') {
            break;
        }
    }
    *at = i;
    return static_cast<int32_t>(negative ? 0u - value : value);
}

// The character at the cursor; the NUL at the end of the command, and for a cursor that
// stands outside the buffer.
inline char cursorChar(const Reader& r) {
    int16_t at = r.scanner.argumentCursor;
    if (at < 0 || at >= kCommandBufferSize) {
        return '\0';
    }
    return r.scanner.commandBuffer[at];
}

// Moves the cursor one character on, but never past the end of the command.
inline void advanceCursor(Reader& r) {
    if (cursorChar(r) != '\0') {
        r.scanner.argumentCursor = static_cast<int16_t>(r.scanner.argumentCursor + 1);
    }
}

// One blank at the cursor, if there is one, is passed over.
inline void passBlank(Reader& r) {
    if (cursorChar(r) == ' ') {
        advanceCursor(r);
    }
}

// Copies the run from the cursor up to `delimiter` into out (size characters with the
// NUL; a longer run is cut) and passes the delimiter. The run ends early at the end of the
// command. Returns the number of characters stored.
inline int32_t readRun(Reader& r, char delimiter, char* out, int32_t size) {
    MarkupScanner& s = r.scanner;
    const int32_t from = s.argumentCursor;
    int32_t stored = 0;
    if (from >= 0 && from < kCommandBufferSize) {
        int32_t at = from;
        // Sixteen characters in a step while sixteen lie inside the buffer (the bytes after
        // the command's NUL are readable, and nothing past the first mark is used), then
        // one at a time to the buffer's end.
        bool found = false;
        for (; at + 16 <= kCommandBufferSize; at += 16) {
            if (uint32_t marks =
                    bytes::oneOfBits16(s.commandBuffer + at, '\0', delimiter, '\0', delimiter)) {
                at += bytes::firstBit(marks);
                found = true;
                break;
            }
        }
        while (!found && at < kCommandBufferSize && s.commandBuffer[at] != '\0' &&
               s.commandBuffer[at] != delimiter) {
            ++at;
        }
        int32_t run = at - from;
        stored = run < size - 1 ? run : size - 1;
        if (stored > 0) {
            bytes::copyShort(out, s.commandBuffer + from, stored);
        } else {
            stored = 0;
        }
        if (at < kCommandBufferSize && s.commandBuffer[at] == delimiter && delimiter != '\0') {
            ++at; // the delimiter is passed
        }
        s.argumentCursor = static_cast<int16_t>(at);
    }
    out[stored] = '\0';
    return stored;
}

} // namespace qm
