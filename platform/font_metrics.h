// Text measured from a TrueType font file's own tables: the advance width of each glyph
// (hmtx) through the font's Unicode map (cmap, format 4), without hinting or kerning. Two
// backends that carry the same font file measure every text to the same pixel with it, so
// that they lay a page out alike, whatever their renderers do with the glyphs.
//
// Text is UTF-8; a byte that does not start a valid UTF-8 sequence is taken as Latin-1,
// and a character the font has no glyph for measures as the font's missing glyph.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qm {

class FontMetrics {
  public:
    // Reads the tables of the font file (which must outlive this object); false when it is
    // not a TrueType file with the tables needed, and then every measure is 0.
    bool load(const uint8_t* data, size_t size);
    bool loaded() const { return unitsPerEm_ != 0; }

    // At an em of `pixels`: the width of the text (its advances summed, then rounded up)
    // and the height of a line (ascender to descender, rounded up).
    int32_t width(const char* text, int32_t length, int32_t pixels) const;
    int32_t height(int32_t pixels) const;
    // The average character width as the usual system measures it: the width of the 52
    // letters, divided by 26, plus one, halved.
    int32_t averageCharWidth(int32_t pixels) const;

  private:
    uint16_t glyphOf(uint32_t codepoint) const;
    uint32_t advanceOf(uint16_t glyph) const;

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    uint32_t unitsPerEm_ = 0;
    int32_t ascender_ = 0;
    int32_t descender_ = 0;
    uint32_t hmtx_ = 0;     // offset of the hmtx table
    uint32_t hmetrics_ = 0; // number of long horizontal metrics
    uint32_t cmap4_ = 0;    // offset of the format-4 subtable
    uint32_t segments_ = 0;
};

// The length of the valid UTF-8 sequence at s (n bytes left, n > 0): 1 to 4, or 0 where
// the bytes there are not one (a stray continuation byte, a cut or overlong sequence).
// The desktop's text conversion takes such a byte as one Latin-1 character.
int32_t utf8SequenceLength(const unsigned char* s, int32_t n);

} // namespace qm
