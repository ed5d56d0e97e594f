// The headless platform's copies of texts into the call log: shared by its files, inline
// so that every call that records a text copies it without a call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/headless/headless.h"

namespace qm::headless {

// Copies n characters in pieces of 16 (the last piece may overlap the one before), and
// shorter texts in two overlapping pieces: a few moves for the short texts of the log,
// where a string instruction would take longer to start than to copy.
inline void copyShort(char* out, const char* text, size_t n) {
    if (n >= 16) {
        for (size_t i = 0; i + 16 < n; i += 16) {
            std::memcpy(out + i, text + i, 16);
        }
        std::memcpy(out + n - 16, text + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(out, text, 8);
        std::memcpy(out + n - 8, text + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(out, text, 4);
        std::memcpy(out + n - 4, text + n - 4, 4);
    } else {
        for (size_t i = 0; i < n; ++i) {
            out[i] = text[i];
        }
    }
}

// Copies a text (length -1: up to its NUL) into a log text, cut at kCallTextSize - 1
// characters and ended with a NUL; null is the empty text.
inline void copyText(char* out, const char* text, int32_t length) {
    if (text == nullptr) {
        out[0] = '\0';
        return;
    }
    if (length < 0) {
        length = static_cast<int32_t>(std::strlen(text));
    }
    if (length > kCallTextSize - 1) {
        length = kCallTextSize - 1;
    }
    copyShort(out, text, static_cast<size_t>(length));
    out[length] = '\0';
}

} // namespace qm::headless
