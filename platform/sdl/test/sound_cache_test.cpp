// The cache of converted sounds: bounded in bytes, the least recently used out first, the
// one used last kept whatever its size.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/sound_cache.h"

namespace qm::sdl {
namespace {

std::vector<uint8_t> samplesOf(size_t n) {
    std::vector<uint8_t> v(n, 0x5A);
    v.shrink_to_fit();
    return v;
}

// What the cache holds, from the names in `names`, as a string: "AC" holds A and C.
std::string held(const SoundCache& cache, const std::string& names) {
    std::string out;
    for (char c : names) {
        if (cache.holds(std::string(1, c))) {
            out += c;
        }
    }
    return out;
}

TEST(SoundCache, TheLeastRecentlyUsedGoFirstAboveTheCap) {
    // Each step: put (a size) or find (size -1) one sound; then what is held and its bytes.
    struct Step {
        char key;
        int size;
        const char* held;
        size_t bytes;
    };
    const Step steps[] = {
        {'A', 40, "A", 40},   {'B', 40, "AB", 80},  {'C', 40, "BC", 80},  // A was oldest
        {'B', -1, "BC", 80},  {'D', 40, "BD", 80},                        // C was, after B
        {'E', 10, "BDE", 90}, {'D', -1, "BDE", 90}, {'F', 30, "DEF", 80}, // B freed
        {'G', 250, "G", 250}, // over the cap alone: kept while it is the one used last
        {'H', 0, "H", 0},     // and freed by the next; silence costs nothing
        {'I', 5, "HI", 5},    {'I', 60, "HI", 60}, // replaced
        {'A', -1, "HI", 60},
    };
    SoundCache cache(100);
    for (const Step& s : steps) {
        std::string key(1, s.key);
        if (s.size < 0) {
            const std::vector<uint8_t>* found = cache.find(key);
            EXPECT_EQ(found != nullptr, cache.holds(key)) << s.key;
        } else {
            const std::vector<uint8_t>* kept =
                cache.put(key, samplesOf(static_cast<size_t>(s.size)));
            ASSERT_NE(kept, nullptr) << s.key;
            EXPECT_EQ(kept->size(), static_cast<size_t>(s.size)) << s.key;
            EXPECT_EQ(cache.find(key), kept) << s.key; // found where it was put
        }
        EXPECT_EQ(held(cache, "ABCDEFGHI"), s.held) << "after " << s.key;
        EXPECT_EQ(cache.bytes(), s.bytes) << "after " << s.key;
    }
    cache.clear();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(cache.bytes(), 0u);
    EXPECT_EQ(cache.find("H"), nullptr);
}

TEST(SoundCache, TheSamplesOfTheOneUsedLastStayValidAndWhole) {
    SoundCache cache(1000);
    const std::vector<uint8_t>* last = nullptr;
    for (int i = 0; i < 50; ++i) {
        std::vector<uint8_t> v(300 + static_cast<size_t>(i), static_cast<uint8_t>(i));
        v.shrink_to_fit();
        last = cache.put("S" + std::to_string(i), std::move(v));
        ASSERT_LE(cache.bytes(), 1000u);
        // What the device is given is what was put, even with older sounds freed meanwhile.
        ASSERT_EQ(last->size(), 300u + static_cast<size_t>(i));
        EXPECT_EQ((*last)[0], static_cast<uint8_t>(i));
        EXPECT_EQ(last->back(), static_cast<uint8_t>(i));
    }
    EXPECT_EQ(cache.count(), 2u); // 348 + 349 bytes: with 347 more it would be over 1000
    EXPECT_TRUE(cache.holds("S49"));
    EXPECT_TRUE(cache.holds("S48"));
    EXPECT_FALSE(cache.holds("S47"));
}

} // namespace
} // namespace qm::sdl
