// Word-at-a-time helpers for the loops that walk text: eight characters are read and tested
// at once, so that a loop over a text takes one step for most words instead of one for
// every character. The callers make sure that every eight bytes read lie inside their
// buffer; on a big-endian machine the helpers are not used.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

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

// The index (0 to 7) of the first byte that a mark from zeroBytes stands for.
inline int32_t firstMarked(uint64_t marks) {
    return std::countr_zero(marks) >> 3;
}

} // namespace qm::bytes
