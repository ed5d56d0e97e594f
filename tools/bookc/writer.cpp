// Writes a compiled book as C++ source: string literals for the dictionaries and texts,
// arrays of numbers for the rest, so that it compiles fast and without warnings.

#include <ostream>
#include <string>

#include "tools/bookc/compiler.h"

namespace bookc {

namespace {

bool isOctalDigit(char c) {
    return c >= '0' && c <= '7';
}

// Appends `bytes` as the body of a C++ string literal (without the quotes). NUL and the
// other control characters and bytes of 128 and above become octal escapes; a NUL takes
// the short form "\0" unless a digit follows.
void appendEscaped(std::string& out, const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        char next = i + 1 < bytes.size() ? bytes[i + 1] : '\0';
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '?' && next == '?') {
            out += "?\\"; // no trigraph can form
        } else if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else if (c == 0 && !isOctalDigit(next)) {
            out += "\\0";
        } else {
            out += '\\';
            out += static_cast<char>('0' + ((c >> 6) & 7));
            out += static_cast<char>('0' + ((c >> 3) & 7));
            out += static_cast<char>('0' + (c & 7));
        }
    }
}

std::string literal(const std::string& text) {
    std::string s = "\"";
    appendEscaped(s, text);
    return s + "\"";
}

// A dictionary as a run of literal pieces of about 90 characters, each ending after a
// word's NUL, one piece a line.
void writeDictionary(std::ostream& out, const std::string& dictionary) {
    std::string piece;
    size_t start = 0;
    auto flush = [&](size_t end) {
        piece = "    \"";
        appendEscaped(piece, dictionary.substr(start, end - start));
        piece += "\"\n";
        out << piece;
        start = end;
    };
    for (size_t i = 0; i < dictionary.size(); ++i) {
        if (dictionary[i] == '\0' && i + 1 - start >= 72) {
            flush(i + 1);
        }
    }
    if (start < dictionary.size() || dictionary.empty()) {
        flush(dictionary.size());
    }
}

template <typename T, typename F>
void writeList(std::ostream& out, const std::vector<T>& values, F format, size_t perLine) {
    for (size_t i = 0; i < values.size(); ++i) {
        out << (i % perLine == 0 ? "    " : " ") << format(values[i]) << ',';
        if (i % perLine == perLine - 1 || i + 1 == values.size()) {
            out << '\n';
        }
    }
}

} // namespace

bool isValidSymbol(const std::string& symbol) {
    if (symbol.empty() || (symbol[0] >= '0' && symbol[0] <= '9')) {
        return false;
    }
    for (char c : symbol) {
        bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

void writeBookSource(const CompiledBook& book, const std::string& symbol, std::ostream& out) {
    const qm::Book& b = book.book;
    out << "// The tables of the book " << book.path << ", made by bookc. Do not edit.\n"
        << "\n#include \"book/book.h\"\n\nnamespace qm {\n\nnamespace {\n";

    for (size_t s = 0; s < book.dictionaries.size(); ++s) {
        out << "\n// Segment " << s << ": " << book.wordStreams[s].size() << " words, "
            << book.dictionaries[s].size() << " bytes of dictionary.\n";
        out << "const char kDictionary" << s << "[] =\n";
        writeDictionary(out, book.dictionaries[s]);
        out << "    ;\n";
        if (!book.wordStreams[s].empty()) {
            out << "const uint16_t kWords" << s << "[] = {\n";
            writeList(
                out, book.wordStreams[s], [](uint16_t w) { return std::to_string(w); }, 12);
            out << "};\n";
        }
    }
    if (!book.dictionaries.empty()) {
        out << "\nconst Segment kSegments[] = {\n";
        for (size_t s = 0; s < book.dictionaries.size(); ++s) {
            out << "    {"
                << (book.wordStreams[s].empty() ? "nullptr" : "kWords" + std::to_string(s)) << ", "
                << book.wordStreams[s].size() << ", kDictionary" << s << ", "
                << book.dictionaries[s].size() << "},\n";
        }
        out << "};\n";
    }

    out << "\n// Row p is paragraph p; row 0 is unused.\nconst ParagraphEntry kParagraphs[] = {\n";
    writeList(
        out, book.paragraphs,
        [](const qm::ParagraphEntry& e) {
            return "{" + std::to_string(e.segment) + ", " + std::to_string(e.firstWord) + ", " +
                   std::to_string(e.endWord) + "}";
        },
        6);
    out << "};\n";

    if (!book.pictures.empty()) {
        out << "\nconst PictureEntry kPictures[] = {\n";
        writeList(
            out, book.pictures,
            [](const qm::PictureEntry& p) {
                return "{" + std::to_string(p.bitmapId) + ", " + std::to_string(p.extra1) + ", " +
                       std::to_string(p.extra2) + ", " +
                       (p.description != nullptr ? literal(p.description)
                                                 : std::string("nullptr")) +
                       "}";
            },
            5);
        out << "};\n";
    }
    if (!book.sounds.empty()) {
        out << "\nconst char* const kSounds[] = {\n";
        writeList(out, book.sounds, literal, 4);
        out << "};\n";
    }
    for (size_t i = 0; i < book.items.size(); ++i) {
        if (!book.items[i].stateNames.empty()) {
            out << "\nconst char* const kItem" << i << "States[] = {\n";
            writeList(out, book.items[i].stateNames, literal, 4);
            out << "};\n";
        }
    }
    if (!book.items.empty()) {
        out << "\nconst ItemDefinition kItems[] = {\n";
        for (size_t i = 0; i < book.items.size(); ++i) {
            const ItemSource& item = book.items[i];
            out << "    {" << literal(item.name) << ", " << item.paragraphIndex << ", "
                << static_cast<int>(item.stateCount) << ", "
                << (item.stateNames.empty() ? "nullptr" : "kItem" + std::to_string(i) + "States")
                << "},\n";
        }
        out << "};\n";
    }
    if (!book.restartPoints.empty()) {
        out << "\nconst RestartPointDefinition kRestartPoints[] = {\n";
        for (const RestartSource& rp : book.restartPoints) {
            out << "    {" << literal(rp.title) << ", " << rp.paragraphIndex << "},\n";
        }
        out << "};\n";
    }

    out << "\n}  // namespace\n\nextern const Book " << symbol << ";\n\n";
    out << "const Book " << symbol << " = {\n";
    out << "    {" << (book.dictionaries.empty() ? "nullptr" : "kSegments") << ", "
        << b.text.segmentCount << ", kParagraphs, " << b.text.paragraphCount << "},\n";
    out << "    {\n"
        << "        " << literal(book.title) << ",\n"
        << "        " << literal(book.copyrightHolder) << ",\n"
        << "        " << literal(book.language) << ",\n"
        << "        " << literal(book.author) << ",\n"
        << "        " << book.logoPicture << ",\n"
        << "        " << literal(book.description) << ",\n"
        << "        " << book.titlePicture << ",\n"
        << "        " << literal(book.webSite) << ",\n"
        << "        " << literal(book.contact) << ",\n"
        << "        " << literal(book.support) << ",\n"
        << "    },\n";
    out << "    " << (book.pictures.empty() ? "nullptr" : "kPictures") << ",\n"
        << "    " << b.pictureCount << ",\n"
        << "    " << (book.sounds.empty() ? "nullptr" : "kSounds") << ",\n"
        << "    " << b.soundCount << ",\n"
        << "    " << (book.items.empty() ? "nullptr" : "kItems") << ",\n"
        << "    " << b.itemCount << ",\n"
        << "    " << (book.restartPoints.empty() ? "nullptr" : "kRestartPoints") << ",\n"
        << "    " << b.restartPointCount << ",\n"
        << "};\n\n}  // namespace qm\n";
}

} // namespace bookc
