// What the language server knows of a book source's text: where each paragraph and table
// row stands, each paragraph's heading and first line, and every number or name in the
// markup and the tables that refers to something (a target, a picture row, a sound row,
// an item, a restart point, a bitmap, a sound), with its place. Lines and columns count
// from 0, columns in bytes of the line.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace bookc::lsp {

enum class RefKind {
    Target,     // a paragraph index: its number minus one
    PictureRow, // a row of the picture table
    SoundRow,   // a row of the sound table
    Item,       // %i
    Restart,    // *r
    Bitmap,     // a bitmap id in a @picture row
    SoundName,  // a WAVE name in a @sound row
};

struct Span {
    int line = 0;
    int begin = 0; // the first column
    int end = 0;   // the column after the last
};

struct Reference {
    RefKind kind;
    long value = 0;   // the number (0 for a sound name)
    std::string text; // as written
    Span span;
};

struct ParagraphInfo {
    long number = 0;
    int line = 0;          // the @paragraph line
    int lastLine = 0;      // the last line before the next directive
    std::string heading;   // the words between <H> and <J>, without markup
    std::string firstLine; // the first words of the text after the heading, shortened
};

constexpr size_t kFirstLineChars = 100; // of a paragraph's first line, shown in a hover

struct SourceIndex {
    std::vector<std::string> lines;        // without their line ends
    std::vector<ParagraphInfo> paragraphs; // in source order
    std::vector<Reference> references;     // in source order
    // The line of each table row, by kind and index.
    std::map<RefKind, std::map<long, int>> rowLines;

    // The first paragraph given with this number, or null.
    const ParagraphInfo* paragraph(long number) const;
    // The reference whose span holds the column (or ends at it), or null.
    const Reference* referenceAt(int line, int column) const;
};

SourceIndex indexSource(const std::string& text);

// What a completion at the cursor would offer: the kind of reference that the markup or
// the directive expects there, and where the number or name being typed starts.
struct Slot {
    bool any = false;
    RefKind kind = RefKind::Target;
    int typedFrom = 0; // the column where the word under the cursor starts
};

Slot slotAt(const SourceIndex& index, int line, int column);

} // namespace bookc::lsp
