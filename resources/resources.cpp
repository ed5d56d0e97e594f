/*
 * Finds the program's embedded pictures, sounds, icons and fonts by walking the build's table from
 * start to end, and hands each out as a Blob that points into the program's own bytes, with
 * nothing copied or to be freed. A lookup that finds nothing gives a null pointer and size 0. The
 * header readers take width and height straight from BMP or PNG bytes without decoding the
 * picture. bitmapSizes() joins the two: on its first call it measures the table's bitmaps and
 * keeps the sorted list for the rest of the run.
 */
#include "resources/resources.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "resources/embedded.h"

namespace qm::resources {

namespace {

// end points one past the last byte, so the difference is the size.
Blob blobOf(const EmbeddedFile& f) {
    return Blob{f.begin, static_cast<int32_t>(f.end - f.begin)};
}

// Folds only a to z, whatever the locale; other bytes must match exactly. Neither name may be
// null.
bool sameNameIgnoringCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char ca = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 'a' + 'A') : *a;
        char cb = *b >= 'a' && *b <= 'z' ? static_cast<char>(*b - 'a' + 'A') : *b;
        if (ca != cb) {
            return false;
        }
        // Both characters are equal here, so a zero ends both names. A shorter name has already
        // failed above: "ding" against "dingo" compares zero with 'O'.
        if (ca == '\0') {
            return true;
        }
    }
}

// Each byte is widened to unsigned before its shift, since a top byte of 0x80 or more would not
// fit a signed int. The bytes 40 01 00 00 (hex) give 320.
int32_t readLe32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
}

int32_t readLe16(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

} // namespace

Blob bitmap(uint16_t resourceId) {
    for (int32_t i = 0; i < kEmbeddedFileCount; ++i) {
        const EmbeddedFile& f = kEmbeddedFiles[i];
        if (f.kind == EmbeddedKind::Bitmap && f.number == resourceId) {
            return blobOf(f);
        }
    }
    return Blob{nullptr, 0};
}

Blob wave(const char* name) {
    if (name == nullptr) {
        return Blob{nullptr, 0};
    }
    for (int32_t i = 0; i < kEmbeddedFileCount; ++i) {
        const EmbeddedFile& f = kEmbeddedFiles[i];
        if (f.kind == EmbeddedKind::Wave && sameNameIgnoringCase(f.name, name)) {
            return blobOf(f);
        }
    }
    return Blob{nullptr, 0};
}

Blob font(FontFace face) {
    for (int32_t i = 0; i < kEmbeddedFileCount; ++i) {
        const EmbeddedFile& f = kEmbeddedFiles[i];
        if (f.kind == EmbeddedKind::Font && f.number == static_cast<int32_t>(face)) {
            return blobOf(f);
        }
    }
    return Blob{nullptr, 0};
}

// Works for any order of the table. With icons of 48, 16 and 32 and maxSize 40, 48 is taken first,
// 16 replaces it because it fits, and 32 replaces 16 as the larger that fits. With maxSize 8 none
// fits and the smallest, 16, is the result.
Blob icon(int32_t maxSize, int32_t* size) {
    const EmbeddedFile* best = nullptr;
    for (int32_t i = 0; i < kEmbeddedFileCount; ++i) {
        const EmbeddedFile& f = kEmbeddedFiles[i];
        if (f.kind != EmbeddedKind::Icon) {
            continue;
        }
        if (best == nullptr) {
            best = &f;
            continue;
        }
        bool fits = f.number <= maxSize;
        bool bestFits = best->number <= maxSize;
        if ((fits && (!bestFits || f.number > best->number)) ||
            (!fits && !bestFits && f.number < best->number)) {
            best = &f;
        }
    }
    if (best == nullptr) {
        if (size != nullptr) {
            *size = 0;
        }
        return Blob{nullptr, 0};
    }
    if (size != nullptr) {
        *size = best->number;
    }
    return blobOf(*best);
}

// Counts bitmaps with unreadable headers too, so this can exceed the count from bitmapSizes().
int32_t bitmapCount() {
    int32_t n = 0;
    for (int32_t i = 0; i < kEmbeddedFileCount; ++i) {
        n += kEmbeddedFiles[i].kind == EmbeddedKind::Bitmap ? 1 : 0;
    }
    return n;
}

int32_t waveCount() {
    int32_t n = 0;
    for (int32_t i = 0; i < kEmbeddedFileCount; ++i) {
        n += kEmbeddedFiles[i].kind == EmbeddedKind::Wave ? 1 : 0;
    }
    return n;
}

// index counts the WAVE entries alone, not places in the table: in the order bitmap, wave, font,
// wave, index 1 is the fourth entry. A negative or too large index gives null.
const char* waveName(int32_t index) {
    int32_t n = 0;
    for (int32_t i = 0; i < kEmbeddedFileCount; ++i) {
        if (kEmbeddedFiles[i].kind == EmbeddedKind::Wave) {
            if (n == index) {
                return kEmbeddedFiles[i].name;
            }
            ++n;
        }
    }
    return nullptr;
}

bool readBmpSize(const uint8_t* data, int32_t size, int32_t* width, int32_t* height) {
    // The file header (14 bytes) and the start of the information header: its size, then
    // width and height, 16-bit in the old 12-byte header and 32-bit in all later ones.
    if (data == nullptr || size < 26 || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    // Read as signed, so a huge stated size turns negative and is refused with the other unknown
    // sizes.
    int32_t headerSize = readLe32(data + 14);
    int32_t w = 0;
    int32_t h = 0;
    if (headerSize == 12) {
        w = readLe16(data + 18);
        h = readLe16(data + 20);
    } else if (headerSize >= 40) {
        w = readLe32(data + 18);
        h = readLe32(data + 22);
    } else {
        return false;
    }
    if (h < 0) {
        h = -h; // stored top-down
    }
    if (w <= 0 || h <= 0) {
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

// 24 bytes are the least that reach the end of the height: 8 of signature, 8 of length and type, 4
// of width and 4 of height. On failure width and height are left untouched.
bool readPngSize(const uint8_t* data, int32_t size, int32_t* width, int32_t* height) {
    // The signature (8 bytes), then the first chunk, IHDR: its length and type (8 bytes),
    // width and height, 32-bit big-endian.
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data == nullptr || size < 24 || std::memcmp(data, kSignature, 8) != 0 ||
        std::memcmp(data + 12, "IHDR", 4) != 0) {
        return false;
    }
    auto be32 = [&](int32_t at) {
        return static_cast<uint32_t>(data[at]) << 24 | static_cast<uint32_t>(data[at + 1]) << 16 |
               static_cast<uint32_t>(data[at + 2]) << 8 | static_cast<uint32_t>(data[at + 3]);
    };
    uint32_t w = be32(16);
    uint32_t h = be32(20);
    // Tested while still unsigned, because a value above 0x7FFFFFFF would turn negative in the
    // int32_t results.
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) {
        return false;
    }
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
    return true;
}

// A file cannot pass both tests, as one starts with 'B' and the other with 0x89, so the order does
// not affect the answer.
bool readPictureSize(const uint8_t* data, int32_t size, int32_t* width, int32_t* height) {
    return readBmpSize(data, size, width, height) || readPngSize(data, size, width, height);
}

const BitmapResource* bitmapSizes(int32_t* count) {
    // A local static is built once, even when several threads make the first call. It is not
    // changed afterwards, so the returned pointer stays valid while the program runs.
    static const std::vector<BitmapResource> table = [] {
        std::vector<BitmapResource> rows;
        for (int32_t i = 0; i < kEmbeddedFileCount; ++i) {
            const EmbeddedFile& f = kEmbeddedFiles[i];
            int32_t w = 0;
            int32_t h = 0;
            if (f.kind == EmbeddedKind::Bitmap &&
                readPictureSize(f.begin, static_cast<int32_t>(f.end - f.begin), &w, &h)) {
                rows.push_back(BitmapResource{static_cast<uint16_t>(f.number), w, h});
            }
        }
        // The table's own order is not relied on; sorting here gives the ascending numbers that
        // the header promises.
        std::sort(rows.begin(), rows.end(),
                  [](const BitmapResource& a, const BitmapResource& b) { return a.id < b.id; });
        return rows;
    }();
    *count = static_cast<int32_t>(table.size());
    // An empty list gives null with a count of 0. count itself must not be null.
    return table.empty() ? nullptr : table.data();
}

} // namespace qm::resources
