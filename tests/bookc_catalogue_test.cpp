// The catalogue of the pictures and sounds the reader ships: every file in
// resources/pictures/bmp and resources/sounds/wav has its row, with its true size, and
// every row its file; docs/book-format.md lists each of them.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "tools/bookc/catalogue.h"

namespace {

// QM_SOURCE_DIR is a macro the build must define. Paths built on it do not depend on the directory
// the tests are started from; the parts joined to it begin with a slash, since they are simply
// appended.
const std::string kSourceDir = QM_SOURCE_DIR;

// Returns a set, so the unspecified order of directory_iterator plays no part in the comparisons.
// The extension includes its dot and must match exactly, case included.
std::set<std::string> stems(const std::string& folder, const std::string& extension) {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(kSourceDir + folder)) {
        if (entry.path().extension() == extension) {
            out.insert(entry.path().stem().string());
        }
    }
    return out;
}

// Builds the number from its last byte down to its first: the bytes A0 00 give 0, then 0 * 256 +
// 160 = 160. The cast to uint8_t keeps a byte such as A0 from being sign-extended where char is
// signed. With size 2 the result passes through int16_t, so FF FF gives -1. The caller must make
// sure that at + size lies within the string.
int32_t readLittle(const std::string& bytes, size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) {
        v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return size == 2 ? static_cast<int16_t>(v) : static_cast<int32_t>(v);
}

TEST(Catalogue, EveryShippedPictureHasItsRowWithItsSize) {
    std::set<std::string> rows;
    for (int i = 0; i < bookc::kShippedPictureCount; ++i) {
        const bookc::ShippedPicture& p = bookc::kShippedPictures[i];
        rows.insert(std::to_string(p.bitmapId));
        std::ifstream in(kSourceDir + "/resources/pictures/bmp/" + std::to_string(p.bitmapId) +
                             ".bmp",
                         std::ios::binary);
        std::string bmp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The last field read below starts at byte 28 and takes 2, so 30 bytes are enough. A file
        // that cannot be opened gives an empty string and stops the test here, before any read
        // past the end.
        ASSERT_GE(bmp.size(), 30u) << p.bitmapId;
        EXPECT_EQ(readLittle(bmp, 18, 4), p.width) << p.bitmapId;
        // A BMP stored from the top row down has a negative height, while the table holds the
        // plain size.
        EXPECT_EQ(std::abs(readLittle(bmp, 22, 4)), p.height) << p.bitmapId;
        EXPECT_EQ(readLittle(bmp, 28, 2), p.bitsPerPixel) << p.bitmapId;
        EXPECT_NE(std::string(p.shows), "") << p.bitmapId;
        // Compares addresses: the lookup has to return this very row, not another one with the
        // same id.
        EXPECT_EQ(bookc::shippedPicture(p.bitmapId), &p);
    }
    // Comparing whole sets works both ways: a row without a file fails, and so does a file without
    // a row.
    EXPECT_EQ(rows, stems("/resources/pictures/bmp", ".bmp"));
    EXPECT_EQ(bookc::shippedPicture(9999), nullptr);
}

TEST(Catalogue, EveryShippedSoundHasItsRow) {
    std::set<std::string> rows;
    for (int i = 0; i < bookc::kShippedSoundCount; ++i) {
        rows.insert(bookc::kShippedSounds[i].name);
        EXPECT_NE(std::string(bookc::kShippedSounds[i].soundsLike), "");
    }
    EXPECT_EQ(rows, stems("/resources/sounds/wav", ".wav"));
    EXPECT_EQ(bookc::shippedSound("NO_SUCH_SOUND"), nullptr);
}

TEST(Catalogue, TheBookFormatListsEveryPictureAndSound) {
    std::ifstream in(kSourceDir + "/docs/book-format.md");
    std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int i = 0; i < bookc::kShippedPictureCount; ++i) {
        const bookc::ShippedPicture& p = bookc::kShippedPictures[i];
        // The row is searched for as exact text, blanks and the × sign included. A picture 7 of
        // 160 by 130 at 8 bits that shows "a quill" would need "| 7 | 160 × 130, 8-bit | a quill
        // |" in the document.
        std::string row = "| " + std::to_string(p.bitmapId) + " | " + std::to_string(p.width) +
                          " × " + std::to_string(p.height) + ", " + std::to_string(p.bitsPerPixel) +
                          "-bit | " + p.shows + " |";
        EXPECT_NE(doc.find(row), std::string::npos) << row;
    }
    for (int i = 0; i < bookc::kShippedSoundCount; ++i) {
        std::string row = std::string("| `") + bookc::kShippedSounds[i].name + "` | " +
                          bookc::kShippedSounds[i].soundsLike + " |";
        EXPECT_NE(doc.find(row), std::string::npos) << row;
    }
}

} // namespace
