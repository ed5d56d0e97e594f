// The book compiler: reads a book source (see docs/book-format.md) into tables that the
// reader's core runs on directly, and writes those tables as C++ source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "book/book.h"

namespace bookc {

// One finding about the source, shown as "file:line: message" (or "file:line: warning:
// message"), with "paragraph N: " after the line when it is about a paragraph's text.
// Errors stop the compilation; warnings do not.
struct Diagnostic {
    std::string file;
    int line = 0;
    std::string message;
    bool warning = false;
    int paragraph = 0; // the paragraph number it is about; 0 for none

    std::string toString() const;
};

// The largest book source read, in bytes: far beyond any book (the reader's tables hold
// a few hundred kilobytes of text), and small enough that compiling it stays cheap.
constexpr size_t kMaxSourceBytes = 16u * 1024u * 1024u;

// The limits of the tables and buffers the reader has.
constexpr int kMaxDictionaryBytes = 65536; // one segment's dictionary, padding included
constexpr int kMaxCommandChars = 399;      // the command buffer without its NUL
constexpr int kMaxLabelChars = 99;         // a hotword label without its NUL
constexpr int kMaxAnswerChars = 19;        // a typed answer without its NUL
constexpr int kMinSoundName = 7;
constexpr int kMaxSoundName = 18;

// What a paragraph was in the source: where it stood and the words it was split into.
struct SourceParagraph {
    int16_t number = 0;
    int line = 0; // the line of its @paragraph directive
    std::vector<std::string> words;
    std::vector<int> wordLines; // the source line of each word
};

struct ItemSource {
    std::string name;
    int16_t paragraphIndex = 0;
    uint8_t stateCount = 0;
    std::vector<std::string> stateNames;
};

struct RestartSource {
    std::string title;
    int16_t paragraphIndex = 0;
};

// A compiled book. It owns every table, and `book` points into them, so that the core
// can run on it directly. It can be neither copied nor moved (the pointers would dangle).
struct CompiledBook {
    CompiledBook() = default;
    CompiledBook(const CompiledBook&) = delete;
    CompiledBook& operator=(const CompiledBook&) = delete;

    std::string path;

    // Header fields, in the order of qm::BookHeader.
    std::string title;
    std::string copyrightHolder;
    std::string language;
    std::string author;
    int16_t logoPicture = 0;
    std::string description;
    int16_t titlePicture = 0;
    std::string webSite;
    std::string contact;
    std::string support;

    // The text store: per segment, its dictionary bytes (padding included) and its word
    // stream; then the paragraph table with paragraphCount + 1 rows (row 0 unused).
    std::vector<std::string> dictionaries;
    std::vector<std::vector<uint16_t>> wordStreams;
    std::vector<qm::ParagraphEntry> paragraphs;
    std::vector<SourceParagraph> sourceParagraphs; // in source order

    std::vector<qm::PictureEntry> pictures;
    // Per picture row, what the picture shows ("" for none); link() points each row's
    // description at its text.
    std::vector<std::string> pictureDescriptions;
    std::vector<std::string> sounds;
    std::vector<ItemSource> items;
    std::vector<RestartSource> restartPoints;

    // The source line of each row of the tables above, and of the header's two pictures.
    std::vector<int> pictureLines;
    std::vector<int> soundLines;
    std::vector<int> itemLines;
    std::vector<int> restartLines;
    int logoLine = 0;
    int titlePictureLine = 0;
    // Picture and sound rows the source marks `unused`: kept in the table though no page
    // shows or plays them.
    std::vector<bool> pictureMarkedUnused;
    std::vector<bool> soundMarkedUnused;

    // A source with errors still gives a book, as far as it goes, so that the check can
    // look at everything else: the paragraphs with errors keep the words they have, a table
    // row with an error stands in its place with harmless values, and a missing row too.
    // `complete` is true only for a source without errors; only such a book may be used.
    bool complete = false;
    std::set<int16_t> faultyParagraphs; // the paragraphs whose text has an error
    std::set<int> faultyLines;          // every line the compiler found an error on

    // The tables as the core sees them; filled by link().
    qm::Book book{};

    int16_t paragraphCount() const { return static_cast<int16_t>(paragraphs.size() - 1); }
    // The source of paragraph number p, or null when the book does not give it.
    const SourceParagraph* sourceOf(int16_t p) const;
    // Points `book` and its tables at this object's storage.
    void link();
    // Takes every table of `other` (which is left empty) and links them, so that whoever
    // holds a reference to `book` now reads the other book (the live preview reloads so).
    void replaceWith(CompiledBook& other);

  private:
    std::vector<qm::Segment> segments_;
    std::vector<const char*> soundPointers_;
    std::vector<std::vector<const char*>> stateNamePointers_;
    std::vector<qm::ItemDefinition> itemDefinitions_;
    std::vector<qm::RestartPointDefinition> restartDefinitions_;
};

// Splits one paragraph's text (its lines joined with '\n', the first being line
// `firstLine` of `file`) into words: runs of non-blank characters, where a double-quoted
// argument of a markup command stays one word with its blanks. Appends problems to
// `diagnostics`; returns false when it found an error.
bool splitWords(const std::string& file, int firstLine, const std::string& text,
                std::vector<std::string>& words, std::vector<Diagnostic>& diagnostics);

// Compiles the source text of the book file `path`. Every problem found goes to
// `diagnostics`, sorted by line; the result is false when any of them is an error (the
// book is then incomplete and must not be used, except to check what compiled: see
// CompiledBook::complete). A source over kMaxSourceBytes is that one error and is not
// read.
bool compileBook(const std::string& path, const std::string& source, CompiledBook& out,
                 std::vector<Diagnostic>& diagnostics);

// Reads a book file into `text`; false with one error when it cannot be read or holds
// more than kMaxSourceBytes, of which no more than the limit and one byte is read.
bool readBookSource(const std::string& path, std::string& text,
                    std::vector<Diagnostic>& diagnostics);

// Reads and compiles a book file; a file that cannot be read (see readBookSource) is one
// error.
bool compileBookFile(const std::string& path, CompiledBook& out,
                     std::vector<Diagnostic>& diagnostics);

// Writes C++ source that defines `const qm::Book qm::SYMBOL` with every table of the book
// (declare it with QM_DECLARE_BOOK from tools/bookc/book_symbol.h).
void writeBookSource(const CompiledBook& book, const std::string& symbol, std::ostream& out);

// True for a name the generated source can use as the book's symbol.
bool isValidSymbol(const std::string& symbol);

} // namespace bookc
