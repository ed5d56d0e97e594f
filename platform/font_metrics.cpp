/*
 * Measures text straight from the bytes of a TrueType-style font, without drawing it. load checks
 * the table directory and keeps the offsets of the tables it needs; width then decodes each
 * character, maps it to a glyph through the format 4 character map and adds up the advances in
 * font units. Sizes are scaled to pixels only at the end and rounded up. load must succeed before
 * glyphOf or advanceOf is used, as these two do not test for it.
 */
#include "platform/font_metrics.h"

#include <cstring>

namespace qm {

// Needs n of at least 1, since the first byte is read before n is looked at. A result of 0 means
// that no valid sequence starts here.
int32_t utf8SequenceLength(const unsigned char* s, int32_t n) {
    unsigned char c = s[0];
    int32_t len = c < 0x80           ? 1
                  : (c >> 5) == 0x6  ? 2
                  : (c >> 4) == 0xE  ? 3
                  : (c >> 3) == 0x1E ? 4
                                     : 0;
    if (len == 0 || len > n || (len == 2 && c < 0xC2)) {
        return 0; // not a lead byte, cut short, or overlong
    }
    for (int32_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) {
            return 0;
        }
    }
    return len;
}

namespace {

// Numbers in the font are big-endian, so they are put together byte by byte, which also works at
// odd addresses.
uint32_t u16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 8 | p[1];
}

uint32_t u32(const uint8_t* p) {
    return u16(p) << 16 | u16(p + 2);
}

// The cast through 16 bits restores the sign: 0xFF38 becomes -200.
int32_t s16(const uint8_t* p) {
    return static_cast<int16_t>(u16(p));
}

// Decodes the character at s (n bytes left) as the desktop's text conversion does: valid
// UTF-8, else one Latin-1 byte. Returns the bytes taken.
int32_t decode(const unsigned char* s, int32_t n, uint32_t* codepoint) {
    int32_t len = utf8SequenceLength(s, n);
    if (len == 0) {
        *codepoint = s[0];
        return 1;
    }
    // The shift leaves just the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    uint32_t value = len == 1 ? s[0] : s[0] & (0x7F >> len);
    for (int32_t i = 1; i < len; ++i) {
        value = value << 6 | (s[i] & 0x3F);
    }
    *codepoint = value;
    return len;
}

} // namespace

bool FontMetrics::load(const uint8_t* data, size_t size) {
    *this = FontMetrics{};
    if (data == nullptr || size < 12) {
        return false;
    }
    uint32_t head = 0;
    uint32_t hhea = 0;
    uint32_t hmtx = 0;
    uint32_t cmap = 0;
    uint32_t tables = u16(data + 4);
    // The header takes 12 bytes and each table record 16, so the whole directory is known to be
    // inside the data before the loop reads it.
    if (12 + 16 * static_cast<size_t>(tables) > size) {
        return false;
    }
    for (uint32_t i = 0; i < tables; ++i) {
        const uint8_t* record = data + 12 + 16 * i;
        uint32_t offset = u32(record + 8);
        uint32_t length = u32(record + 12);
        // Comparing with size - offset avoids the sum offset + length, which could wrap round in
        // 32 bits and pass.
        if (offset > size || length > size - offset) {
            return false;
        }
        if (std::memcmp(record, "head", 4) == 0 && length >= 54) {
            head = offset;
        } else if (std::memcmp(record, "hhea", 4) == 0 && length >= 36) {
            hhea = offset;
        } else if (std::memcmp(record, "hmtx", 4) == 0) {
            hmtx = offset;
        } else if (std::memcmp(record, "cmap", 4) == 0 && length >= 4) {
            cmap = offset;
        }
    }
    // An offset still at 0 marks a table that was absent or too short for the fields read from it.
    if (head == 0 || hhea == 0 || hmtx == 0 || cmap == 0) {
        return false;
    }
    // The Unicode map of format 4 (Windows Unicode BMP, or a Unicode platform encoding).
    uint32_t subtables = u16(data + cmap + 2);
    uint32_t chosen = 0;
    for (uint32_t i = 0; i < subtables && cmap + 4 + 8 * (i + 1) <= size; ++i) {
        const uint8_t* record = data + cmap + 4 + 8 * i;
        uint32_t platform = u16(record);
        uint32_t encoding = u16(record + 2);
        uint32_t offset = cmap + u32(record + 4);
        bool unicode = platform == 0 || (platform == 3 && encoding == 1);
        if (unicode && offset + 14 <= size && u16(data + offset) == 4) {
            chosen = offset;
            break;
        }
    }
    if (chosen == 0) {
        return false;
    }
    // The map stores twice the segment count.
    uint32_t segments = u16(data + chosen + 6) / 2;
    // 14 bytes of header, four arrays of 2 bytes per segment and 2 bytes of padding after the
    // first array make 16 + 8 * segments.
    if (chosen + 16 + 8 * static_cast<size_t>(segments) > size) {
        return false;
    }
    uint32_t hmetrics = u16(data + hhea + 34);
    if (hmetrics == 0 || hmtx + 4 * static_cast<size_t>(hmetrics) > size) {
        return false;
    }
    // The bytes are not copied, so the caller must keep them alive and unchanged while this object
    // measures with them.
    data_ = data;
    size_ = size;
    unitsPerEm_ = u16(data + head + 18);
    ascender_ = s16(data + hhea + 4);
    descender_ = s16(data + hhea + 6);
    hmtx_ = hmtx;
    hmetrics_ = hmetrics;
    cmap4_ = chosen;
    segments_ = segments;
    return unitsPerEm_ != 0;
}

uint16_t FontMetrics::glyphOf(uint32_t codepoint) const {
    if (codepoint > 0xFFFF) {
        return 0;
    }
    const uint8_t* ends = data_ + cmap4_ + 14;
    // The extra 2 skips the padding between the end codes and the start codes.
    const uint8_t* starts = ends + 2 * segments_ + 2;
    const uint8_t* deltas = starts + 2 * segments_;
    const uint8_t* ranges = deltas + 2 * segments_;
    uint32_t low = 0;
    uint32_t high = segments_;
    while (low < high) { // the first segment whose end is at or after the character
        uint32_t mid = (low + high) / 2;
        if (u16(ends + 2 * mid) < codepoint) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    // The search finds only the first segment that ends late enough; a character before its start
    // lies in a gap and gets glyph 0, the missing glyph.
    if (low >= segments_ || u16(starts + 2 * low) > codepoint) {
        return 0;
    }
    uint32_t delta = u16(deltas + 2 * low);
    uint32_t range = u16(ranges + 2 * low);
    if (range == 0) {
        // The sum is meant to wrap at 16 bits: character 65 with delta 65507 gives 65572 - 65536 =
        // glyph 36.
        return static_cast<uint16_t>(codepoint + delta);
    }
    // A range offset counts from the place where it is itself stored, not from the start of the
    // map.
    size_t at = static_cast<size_t>(ranges + 2 * low - data_) + range +
                2 * (codepoint - u16(starts + 2 * low));
    if (at + 2 > size_) {
        return 0;
    }
    uint32_t glyph = u16(data_ + at);
    // Glyph 0 stays 0 without the delta, or a missing character would turn into some other glyph.
    return glyph == 0 ? 0 : static_cast<uint16_t>(glyph + delta);
}

uint32_t FontMetrics::advanceOf(uint16_t glyph) const {
    // Glyphs past the last full metric record share its advance, as in the tail of a fixed-width
    // font.
    uint32_t index = glyph < hmetrics_ ? glyph : hmetrics_ - 1;
    return u16(data_ + hmtx_ + 4 * index);
}

int32_t FontMetrics::width(const char* text, int32_t length, int32_t pixels) const {
    if (!loaded() || text == nullptr || length <= 0 || pixels <= 0) {
        return 0;
    }
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    uint64_t units = 0;
    for (int32_t i = 0; i < length && s[i] != 0;) {
        uint32_t codepoint = 0;
        i += decode(s + i, length - i, &codepoint);
        units += advanceOf(glyphOf(codepoint));
    }
    // Rounding up once for the whole text means that widths of pieces can add up to more than the
    // width of the whole. 1000 units at 16 pixels and 2048 units per em are 7.8, so 8.
    return static_cast<int32_t>((units * static_cast<uint64_t>(pixels) + unitsPerEm_ - 1) /
                                unitsPerEm_);
}

int32_t FontMetrics::height(int32_t pixels) const {
    if (!loaded() || pixels <= 0) {
        return 0;
    }
    // The descender is normally negative, so subtracting it adds the depth below the baseline:
    // 1900 and -500 give 2400 units.
    int64_t units = static_cast<int64_t>(ascender_) - descender_;
    return static_cast<int32_t>((units * pixels + unitsPerEm_ - 1) / unitsPerEm_);
}

int32_t FontMetrics::averageCharWidth(int32_t pixels) const {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    int32_t w = width(kLetters, static_cast<int32_t>(sizeof kLetters - 1), pixels);
    // Averages the 52 letters, rounding to the nearest pixel: a width of 390 gives 15, then 16 / 2
    // = 8 for an average of 7.5.
    return (w / 26 + 1) / 2;
}

} // namespace qm
