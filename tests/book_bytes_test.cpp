// The word-at-a-time helpers, against the plain character-by-character answers: every
// length and starting place, the character sought next to bytes that differ from it in one
// bit (where a borrow could mark the wrong byte), and bytes of 128 and above. Each text
// lies in a block of its own exact length, so that a read past it is caught by the address
// sanitizer.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "book/bytes.h"

namespace qm {
namespace {

// The marks of c among the eight characters from `from` on, one character at a time.
uint64_t marksByCharacters(const std::string& text, int32_t from, char c) {
    uint64_t marks = 0;
    for (int32_t k = 0; k < 8 && from + k < static_cast<int32_t>(text.size()); ++k) {
        if (text[static_cast<size_t>(from + k)] == c) {
            marks |= 0x80ull << (8 * k);
        }
    }
    return marks;
}

TEST(BookBytesTest, MarksOfACharacterAgreeWithTheCharacters) {
    // Neighbours of the blank (0x20): 0x21 and 0x1F differ in the lowest bits, 0xA0 in the
    // highest; 0x01 and 0xFF are the ends of the range.
    const char alphabet[] = {' ', '!', '\x1f', '\xa0', 'a', '\xff', '\x01', '0'};
    std::mt19937 random(11u);
    for (int32_t length = 0; length <= 40; ++length) {
        for (int t = 0; t < 60; ++t) {
            std::string text(static_cast<size_t>(length), 'x');
            for (char& ch : text) {
                ch = alphabet[random() % sizeof alphabet];
            }
            auto block = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
            std::memcpy(block.get(), text.data(), text.size());
            for (int32_t from = 0; from <= length + 1; ++from) {
                for (char c : {' ', '!', '\xa0'}) {
                    ASSERT_EQ(bytes::marksOf(block.get(), from, length, c),
                              marksByCharacters(text, from, c))
                        << "length " << length << " from " << from << " char " << int(c);
                }
            }
        }
    }
}

// The bits of c among the 64 characters from `from` on, one character at a time.
uint64_t bitsByCharacters(const std::string& text, int32_t from, char c) {
    uint64_t bits = 0;
    for (int32_t k = 0; k < 64 && from + k < static_cast<int32_t>(text.size()); ++k) {
        if (text[static_cast<size_t>(from + k)] == c) {
            bits |= 1ull << k;
        }
    }
    return bits;
}

TEST(BookBytesTest, BitsOfACharacterAgreeWithTheCharacters) {
    const char alphabet[] = {' ', ' ', '!', '\x1f', '\xa0', 'a', '\xff', '\x01'};
    std::mt19937 random(13u);
    for (int32_t length = 0; length <= 200; ++length) {
        for (int t = 0; t < 4; ++t) {
            std::string text(static_cast<size_t>(length), 'x');
            for (char& ch : text) {
                ch = alphabet[random() % sizeof alphabet];
            }
            auto block = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
            std::memcpy(block.get(), text.data(), text.size());
            for (int32_t from = 0; from <= length + 1; ++from) {
                ASSERT_EQ(bytes::bitsOf(block.get(), from, length, ' '),
                          bitsByCharacters(text, from, ' '))
                    << "length " << length << " from " << from;
            }
        }
    }
}

TEST(BookBytesTest, ZeroBytesMarksTheFirstZeroByte) {
    if (!bytes::kWordAtATime) {
        GTEST_SKIP() << "the marks are read in little-endian order";
    }
    for (int zero = 0; zero < 8; ++zero) {
        for (unsigned below : {0x01u, 0x80u, 0xffu}) {
            for (unsigned above : {0x00u, 0x01u, 0x80u}) {
                char chunk[8];
                for (int i = 0; i < 8; ++i) {
                    chunk[i] = static_cast<char>(i < zero ? below : i == zero ? 0u : above);
                }
                uint64_t v = bytes::load8(chunk);
                EXPECT_EQ(bytes::firstMarked(bytes::zeroBytes(v)), zero);
                EXPECT_EQ(bytes::firstMarked(bytes::exactZeroBytes(v)), zero);
                // The exact marks stand for the zero bytes and no other.
                for (int i = 0; i < 8; ++i) {
                    bool marked = ((bytes::exactZeroBytes(v) >> (8 * i)) & 0x80u) != 0;
                    EXPECT_EQ(marked, chunk[i] == '\0') << zero << " " << i;
                }
            }
        }
    }
    EXPECT_EQ(bytes::zeroBytes(bytes::load8("abcdefgh")), 0u);
}

TEST(BookBytesTest, SixteenAtATimeMasksAgreeWithTheCharacters) {
    // The markup characters, their neighbours in one bit ('<' and '>' differ in 0x02, '{'
    // and '}' in 0x06), NUL, and bytes of 128 and above.
    const char alphabet[] = {'<', '>', '{', '}', '\0', '=', ';', 'y', '\x7f', '\xbc', '\xff', 'a'};
    std::mt19937 random(17u);
    for (int t = 0; t < 4000; ++t) {
        auto block = std::make_unique<char[]>(16); // a read past it is caught by the sanitizer
        for (int k = 0; k < 16; ++k) {
            block[static_cast<size_t>(k)] = alphabet[random() % sizeof alphabet];
        }
        uint32_t zeros = 0;
        uint32_t markup = 0;
        for (int k = 0; k < 16; ++k) {
            char ch = block[static_cast<size_t>(k)];
            zeros |= (ch == '\0' ? 1u : 0u) << k;
            markup |= (ch == '<' || ch == '>' || ch == '{' || ch == '}' ? 1u : 0u) << k;
        }
        ASSERT_EQ(bytes::zeroBits16(block.get()), zeros) << t;
        ASSERT_EQ(bytes::oneOfBits16(block.get(), '<', '>', '{', '}'), markup) << t;
        if (zeros != 0) {
            int first = 0;
            while (block[static_cast<size_t>(first)] != '\0') {
                ++first;
            }
            ASSERT_EQ(bytes::firstBit(zeros), first);
        }
        char copy[16];
        bytes::copy16(copy, block.get());
        ASSERT_EQ(std::memcmp(copy, block.get(), 16), 0);
    }
}

// Every length up to well past two sixteens, from blocks of their exact length (a read past
// the source is caught by the address sanitizer) into a buffer with guard bytes on both
// sides: exactly the n bytes arrive, and nothing around them is written.
TEST(BookBytesTest, CopyShortCopiesExactlyItsLength) {
    std::mt19937 random(11);
    for (int32_t n = 0; n <= 70; ++n) {
        SCOPED_TRACE(testing::Message() << "length " << n);
        auto source = std::make_unique<char[]>(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            source[static_cast<size_t>(i)] = static_cast<char>(1 + random() % 255);
        }
        char out[8 + 70 + 8];
        std::memset(out, 0x5A, sizeof out);
        bytes::copyShort(out + 8, source.get(), n);
        EXPECT_EQ(std::memcmp(out + 8, source.get(), static_cast<size_t>(n)), 0);
        for (size_t i = 0; i < sizeof out; ++i) {
            if (i < 8 || i >= 8 + static_cast<size_t>(n)) {
                ASSERT_EQ(out[i], 0x5A) << "byte " << i << " was written";
            }
        }
    }
}

} // namespace
} // namespace qm
