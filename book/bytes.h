// Word-at-a-time helpers for the loops that walk text: eight characters are read and tested
// at once, so that a loop over a text takes one step for most words instead of one for
// every character. The callers make sure that every eight bytes read lie inside their
// buffer; on a big-endian machine the helpers are not used.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qm::bytes {

constexpr bool kWordAtATime = std::endian::native == std::endian::little;

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

inline uint64_t load8(const char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store8(char* p, uint64_t v) {
    std::memcpy(p, &v, sizeof v);
}

// The high bit of every byte of v that is 0. A byte above the first 0 byte may be marked
// too, so only the lowest mark can be trusted; that is all the callers use.
inline uint64_t zeroBytes(uint64_t v) {
    return (v - kOnes) & ~v & kHighBits;
}

// The bytes of v equal to c, marked as zeroBytes marks them.
inline uint64_t bytesEqual(uint64_t v, char c) {
    return zeroBytes(v ^ (kOnes * static_cast<unsigned char>(c)));
}

// The high bit of every byte of v that is 0, and of no other byte: slower than zeroBytes,
// for marks of which the lowest may be shifted away.
inline uint64_t exactZeroBytes(uint64_t v) {
    constexpr uint64_t kLowBits = ~kHighBits;
    return ~(((v & kLowBits) + kLowBits) | v | kLowBits);
}

// The index (0 to 7) of the first byte that a mark from zeroBytes stands for.
inline int32_t firstMarked(uint64_t marks) {
    return std::countr_zero(marks) >> 3;
}

// Every c among the eight characters of text from `from` on, marked as exactZeroBytes
// marks: the mark of text[from + k] is bit 8k + 7. Characters at length and after are not
// marked. The length characters of text must all be readable.
inline uint64_t marksOf(const char* text, int32_t from, int32_t length, char c) {
    if (from >= length) {
        return 0;
    }
    if constexpr (kWordAtATime) {
        const uint64_t pattern = kOnes * static_cast<unsigned char>(c);
        if (from + 8 <= length) {
            return exactZeroBytes(load8(text + from) ^ pattern);
        }
        if (length >= 8) { // the last few characters, read as the text's last eight
            return exactZeroBytes(load8(text + length - 8) ^ pattern) >>
                   (8 * (from - (length - 8)));
        }
    }
    uint64_t marks = 0;
    for (int32_t k = from; k < length && k < from + 8; ++k) {
        if (text[k] == c) {
            marks |= 0x80ull << (8 * (k - from));
        }
    }
    return marks;
}

// The eight marks of exactZeroBytes (bits 8i + 7) gathered into eight bits (bit i): the
// multiplication moves the mark of byte i, shifted to bit 8i, to bit 56 + i, and no two of
// its products meet.
inline uint64_t gather(uint64_t marks) {
    return ((marks >> 7) * 0x0102040810204080ull) >> 56;
}

// Every c among the 64 characters at block, one bit each (bit k for block[k]).
inline uint64_t bitsOfBlock(const char* block, char c) {
    const uint64_t pattern = kOnes * static_cast<unsigned char>(c);
    uint64_t bits = 0;
    for (int32_t k = 0; k < 64; k += 8) {
        bits |= gather(exactZeroBytes(load8(block + k) ^ pattern)) << k;
    }
    return bits;
}

// Every c among the 64 characters of text from `from` on, one bit each: bit k stands for
// text[from + k]. Characters at length and after have no bit. The length characters of
// text must all be readable.
inline uint64_t bitsOf(const char* text, int32_t from, int32_t length, char c) {
    if (from >= length) {
        return 0;
    }
    if constexpr (kWordAtATime) {
        if (from + 64 <= length) {
            return bitsOfBlock(text + from, c);
        }
        if (length >= 64) { // the last characters, read as the text's last 64
            return bitsOfBlock(text + length - 64, c) >> (from - (length - 64));
        }
    }
    uint64_t bits = 0;
    for (int32_t k = 0; from + k < length; k += 8) {
        bits |= gather(marksOf(text, from + k, length, c)) << k;
    }
    return bits;
}

// ---- Sixteen at a time --------------------------------------------------------------------
//
// The loops that copy words and runs take sixteen characters in one step where the machine
// has 16-byte registers (SSE2, on every x86-64), and two eights elsewhere. Bit k of a mask
// stands for p[k]; every sixteen bytes read must lie inside the caller's buffer.

inline void copy16(char* out, const char* in) {
    std::memcpy(out, in, 16);
}

// Every 0 among the sixteen bytes at p, one bit each.
inline uint32_t zeroBits16(const char* p) {
#if defined(__SSE2__)
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
#else
    return static_cast<uint32_t>(gather(exactZeroBytes(load8(p))) |
                                 gather(exactZeroBytes(load8(p + 8))) << 8);
#endif
}

// Every byte among the sixteen at p that is one of a, b, c and d, one bit each.
inline uint32_t oneOfBits16(const char* p, char a, char b, char c, char d) {
#if defined(__SSE2__)
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(a)), _mm_cmpeq_epi8(v, _mm_set1_epi8(b))),
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)), _mm_cmpeq_epi8(v, _mm_set1_epi8(d))));
    return static_cast<uint32_t>(_mm_movemask_epi8(hits));
#else
    auto eight = [&](const char* q) {
        uint64_t v = load8(q);
        auto exact = [v](char x) {
            return exactZeroBytes(v ^ (kOnes * static_cast<unsigned char>(x)));
        };
        return gather(exact(a) | exact(b) | exact(c) | exact(d));
    };
    return static_cast<uint32_t>(eight(p) | eight(p + 8) << 8);
#endif
}

// The index of the first byte a mask of sixteen stands for (the mask is not 0).
inline int32_t firstBit(uint32_t mask) {
    return std::countr_zero(mask);
}

// Copies n bytes (0 or more) of a short text, such as a hotword's label, between buffers
// that do not overlap, reading and writing none outside the n. A copy of a length the
// compiler cannot see would otherwise become a string instruction, whose start costs as
// much as the copy of a label: here two moves that overlap in the middle take up to 32
// bytes.
inline void copyShort(char* out, const char* in, int32_t n) {
    if (n >= 16) {
        int32_t i = 0;
        for (; i + 16 < n; i += 16) {
            copy16(out + i, in + i);
        }
        copy16(out + n - 16, in + n - 16);
    } else if (n >= 8) {
        store8(out, load8(in));
        store8(out + n - 8, load8(in + n - 8));
    } else if (n >= 4) {
        std::memcpy(out, in, 4);
        std::memcpy(out + n - 4, in + n - 4, 4);
    } else if (n > 0) {
        out[0] = in[0];
        out[n / 2] = in[n / 2];
        out[n - 1] = in[n - 1];
    }
}

} // namespace qm::bytes
