// Text measured from the font file's tables: what the desktop program and the web reader
// both lay their pages out with.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/font_metrics.h"
#include "resources/resources.h"

namespace qm {
namespace {

FontMetrics load(resources::FontFace face) {
    resources::Blob blob = resources::font(face);
    FontMetrics metrics;
    EXPECT_TRUE(metrics.load(blob.data, static_cast<size_t>(blob.size)));
    return metrics;
}

int32_t widthOf(const FontMetrics& m, const char* text, int32_t pixels) {
    return m.width(text, static_cast<int32_t>(std::strlen(text)), pixels);
}

TEST(FontMetrics, WidthsAreTheSummedAdvancesRoundedUp) {
    FontMetrics regular = load(resources::FontFace::Regular);
    FontMetrics bold = load(resources::FontFace::Bold);
    // At an em of 2048 pixels (the font's own units) nothing is rounded: widths add up.
    const char* words[] = {"Go", " down to ", "Grandmother's", "study", "W", "i"};
    int32_t sum = 0;
    for (const char* w : words) {
        sum += widthOf(regular, w, 2048);
    }
    EXPECT_EQ(widthOf(regular, "Go down to Grandmother'sstudyWi", 2048), sum);
    // At a page size the sum is rounded up once, not per letter.
    int32_t small = widthOf(regular, "iiiiiiiiii", 21);
    EXPECT_EQ(small, (10 * widthOf(regular, "i", 2048) * 21 + 2047) / 2048);
    EXPECT_LT(small, 10 * widthOf(regular, "i", 21));
    // Bold letters are wider; a length cuts the text; nothing measures 0.
    EXPECT_GT(widthOf(bold, "Quillmoor", 21), widthOf(regular, "Quillmoor", 21));
    EXPECT_EQ(regular.width("Quillmoor", 5, 21), widthOf(regular, "Quill", 21));
    EXPECT_EQ(regular.width("", 0, 21), 0);
    EXPECT_EQ(regular.width("abc", 3, 0), 0);
}

TEST(FontMetrics, TextIsUtf8WithLatin1ForOtherBytes) {
    FontMetrics regular = load(resources::FontFace::Regular);
    // e acute as UTF-8 and as a lone Latin-1 byte is the same letter, not "e".
    EXPECT_EQ(widthOf(regular, "caf\xC3\xA9", 2048), widthOf(regular, "caf\xE9", 2048));
    EXPECT_GT(widthOf(regular, "\xC6", 2048), widthOf(regular, "A", 2048)); // AE, not A
    EXPECT_GT(widthOf(regular, "\xE2\x80\x94", 2048), 0); // an em dash, three bytes
}

TEST(FontMetrics, LineHeightAndAverageWidthAtThePageSizes) {
    FontMetrics regular = load(resources::FontFace::Regular);
    // DejaVu Sans: ascender 1901 and descender -483 in 2048 units.
    EXPECT_EQ(regular.height(21), (2384 * 21 + 2047) / 2048);
    EXPECT_EQ(regular.height(13), (2384 * 13 + 2047) / 2048);
    int32_t letters = widthOf(regular, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 13);
    EXPECT_EQ(regular.averageCharWidth(13), (letters / 26 + 1) / 2);
}

TEST(FontMetrics, AFileWithoutTheTablesIsRefused) {
    resources::Blob blob = resources::font(resources::FontFace::Regular);
    std::vector<uint8_t> bytes(blob.data, blob.data + blob.size);
    FontMetrics m;
    EXPECT_FALSE(m.load(bytes.data(), 100)); // cut short: its tables lie beyond the end
    EXPECT_FALSE(m.loaded());
    EXPECT_EQ(m.width("abc", 3, 21), 0);
    std::vector<uint8_t> junk(4096, 0x41);
    EXPECT_FALSE(m.load(junk.data(), junk.size()));
    EXPECT_FALSE(m.load(nullptr, 0));
    EXPECT_TRUE(m.load(bytes.data(), bytes.size()));
}

} // namespace
} // namespace qm
