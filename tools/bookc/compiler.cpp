// The book compiler: the source reader, its directives and tables, and the text store.

#include "tools/bookc/compiler.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "navigation/navigation.h"
#include "tools/bookc/compiler_markup.h"

namespace bookc {

using detail::isBlank;
using detail::Reporter;
using detail::Word;

std::string Diagnostic::toString() const {
    std::string s = line > 0 ? file + ":" + std::to_string(line) + ": " : file + ": ";
    if (paragraph > 0) {
        s += "paragraph " + std::to_string(paragraph) + ": ";
    }
    if (warning) {
        s += "warning: ";
    }
    return s + message;
}

namespace {

// ---- Directive arguments ----------------------------------------------------------------

struct Token {
    // For a quoted token this is the text without its quotes, so "" gives an empty token, which an
    // unquoted one can never be.
    std::string text;
    // Kept because the quotes are gone from the text: it tells a number, a name or the word unused
    // from a quoted text with the same letters.
    bool quoted;
};

// Splits a directive's arguments at blanks; a double-quoted text is one token. False when
// a quote is not closed.
bool tokenize(const std::string& s, std::vector<Token>& tokens) {
    // Tokens read before an unclosed quote stay in the list even though the result is false. The
    // caller counts on this: it can still read the row number in front of the bad text and mark
    // that row as faulty.
    size_t i = 0;
    while (true) {
        while (i < s.size() && isBlank(s[i])) {
            ++i;
        }
        if (i >= s.size()) {
            return true;
        }
        if (s[i] == '"') {
            // The next double quote ends the text whatever stands before it, so a quoted text
            // cannot itself contain one.
            size_t end = s.find('"', i + 1);
            if (end == std::string::npos) {
                return false;
            }
            tokens.push_back(Token{s.substr(i + 1, end - i - 1), true});
            i = end + 1;
            if (i < s.size() && !isBlank(s[i])) {
                // "a"b is not two tokens; report it as a malformed row.
                tokens.push_back(Token{std::string(1, s[i]), false});
                while (i < s.size() && !isBlank(s[i])) {
                    ++i;
                }
            }
        } else {
            size_t end = i;
            while (end < s.size() && !isBlank(s[end])) {
                ++end;
            }
            tokens.push_back(Token{s.substr(i, end - i), false});
            i = end;
        }
    }
}

// Accepts unquoted decimal digits only, so a sign or a blank inside fails, while leading zeros
// pass (007 is 7). On failure the value is left as it was.
bool parseNumber(const Token& token, long min, long max, long& value) {
    // Nine digits make at most 999999999, which fits even a 32-bit long, so the sum below cannot
    // overflow before the range is tested.
    if (token.quoted || token.text.empty() || token.text.size() > 9) {
        return false;
    }
    long v = 0;
    for (char c : token.text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    if (v < min || v > max) {
        return false;
    }
    value = v;
    return true;
}

std::string trim(const std::string& s) {
    size_t a = 0;
    size_t b = s.size();
    while (a < b && isBlank(s[a])) {
        ++a;
    }
    while (b > a && isBlank(s[b - 1])) {
        --b;
    }
    return s.substr(a, b - a);
}

// A table whose rows must run from 0 to the last with no gap, each given once. A row
// whose directive has an error is `faulty`: it is not missing, and a stand-in takes its
// place, so that one error does not bring more about the rows after it.
template <typename Row> struct Table {
    const char* rowName; // "picture row", "item"...
    std::vector<std::optional<Row>> rows;
    // The line where each row was given, by row number. 0 means that no directive has named the
    // row yet, which works because source lines are counted from 1.
    std::vector<int> lines;
    std::vector<bool> unused; // rows marked `unused`
    std::vector<bool> faulty;

    // Grows the four vectors together so that one index is valid in all of them. Rows may come in
    // any order: giving row 4 first makes rows 0 to 3 as empty places, which complete() reports if
    // nothing fills them.
    void reach(size_t i) {
        if (i >= rows.size()) {
            rows.resize(i + 1);
            lines.resize(i + 1, 0);
            unused.resize(i + 1, false);
            faulty.resize(i + 1, false);
        }
    }

    // False (and an error) when the row was given before.
    bool add(Reporter& report, long index, int line, Row row, bool markedUnused = false) {
        auto i = static_cast<size_t>(index);
        reach(i);
        // Only a stored row counts as a duplicate. A row that is merely faulty can still be filled
        // by a later correct directive, and of two correct ones the first is kept.
        if (rows[i]) {
            report.error(line, std::string(rowName) + " " + std::to_string(index) +
                                   " is given twice (first on line " + std::to_string(lines[i]) +
                                   ")");
            return false;
        }
        rows[i] = std::move(row);
        lines[i] = line;
        unused[i] = markedUnused;
        return true;
    }

    // The row of a directive with an error.
    void fault(long index, int line) {
        auto i = static_cast<size_t>(index);
        reach(i);
        faulty[i] = true;
        // Keeps the line of an earlier directive for the same row. This matters for a duplicate,
        // which is also marked faulty: the row still points to the place where its kept value came
        // from.
        if (lines[i] == 0) {
            lines[i] = line;
        }
    }

    bool present(size_t i) const { return rows[i] || faulty[i]; }

    // Reports every gap at the row that follows it; returns the rows, `standIn` in the
    // place of each faulty or missing one. False when a row is missing.
    // A missing row takes the line of its error, so that nothing more is said about it.
    bool complete(Reporter& report, std::vector<Row>& out, const Row& standIn) {
        bool ok = true;
        for (size_t i = 0; i < rows.size();) {
            if (present(i)) {
                ++i;
                continue;
            }
            size_t j = i;
            // This needs no bounds test because the table grows only through reach(), and both of
            // its callers then fill or mark the row they asked for. The last row is therefore
            // present.
            while (!present(j)) {
                ++j; // the last row is always given or faulty
            }
            std::string what = j - i == 1
                                   ? std::string(rowName) + " " + std::to_string(i) + " is missing"
                                   : std::string(rowName) + "s " + std::to_string(i) + " to " +
                                         std::to_string(j - 1) + " are missing";
            report.error(lines[j], what + " (rows run from 0 to the last with no gap)");
            std::fill(lines.begin() + static_cast<std::ptrdiff_t>(i),
                      lines.begin() + static_cast<std::ptrdiff_t>(j), lines[j]);
            ok = false;
            i = j;
        }
        out.clear();
        for (const auto& r : rows) {
            out.push_back(r ? *r : standIn);
        }
        return ok;
    }
};

struct ParagraphBlock {
    // Stays 0 when the directive was malformed; valid tells whether it may be used.
    long number;
    int line;      // the @paragraph line
    int firstLine; // the first line of its text
    std::string text;
    // A block that is not valid still collects its text, so that the text is not reported as
    // standing outside a paragraph. It is left out when the paragraphs are compiled.
    bool valid; // the directive itself was well formed
};

struct HeaderField {
    // The word after the @ in the source. Exactly one of the two member pointers below is set for
    // each name, and it decides whether the value is stored as text or read as a row number.
    const char* name;
    std::string CompiledBook::*text; // null for a picture index
    int16_t CompiledBook::*picture;
};

const std::array<HeaderField, 10> kHeaderFields = {{
    {"title", &CompiledBook::title, nullptr},
    {"copyright", &CompiledBook::copyrightHolder, nullptr},
    {"language", &CompiledBook::language, nullptr},
    {"author", &CompiledBook::author, nullptr},
    {"logo", nullptr, &CompiledBook::logoPicture},
    {"description", &CompiledBook::description, nullptr},
    {"title-picture", nullptr, &CompiledBook::titlePicture},
    {"website", &CompiledBook::webSite, nullptr},
    {"contact", &CompiledBook::contact, nullptr},
    {"support", &CompiledBook::support, nullptr},
}};

// The length is tested in bytes, both limits included. Lower-case letters and digits are refused.
bool isSoundName(const std::string& s) {
    if (static_cast<int>(s.size()) < kMinSoundName || static_cast<int>(s.size()) > kMaxSoundName) {
        return false;
    }
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || c == '_'; });
}

// The paragraphs the reader composes itself.
const char* composedPage(long number) {
    if (number == 6) {
        return "the inventory";
    }
    if (number == 7) {
        return "the hints page";
    }
    return nullptr;
}

// Builds the text store from the paragraphs' words, in source order: each distinct word
// once per segment, a new segment when a paragraph's new words would take the dictionary
// past its limit.
void buildTextStore(CompiledBook& out, int16_t paragraphCount) {
    // The table has one entry more than there are paragraphs, so a paragraph number is its own
    // index and entry 0 stays unused. Segment -1 marks a paragraph with no text in the source. The
    // caller must pass only numbers from 1 to the count, each once, or an entry would be overrun
    // or overwritten.
    out.paragraphs.assign(static_cast<size_t>(paragraphCount) + 1, qm::ParagraphEntry{-1, 0, 0});
    out.dictionaries.clear();
    out.wordStreams.clear();
    std::unordered_map<std::string, uint16_t> offsets; // of the current segment
    for (const SourceParagraph& p : out.sourceParagraphs) {
        if (out.dictionaries.empty()) {
            out.dictionaries.emplace_back();
            out.wordStreams.emplace_back();
        }
        // Measures the paragraph before storing anything, so that its words all go to one segment.
        // A word repeated inside the paragraph counts once, with one byte for its closing NUL:
        // "the cat the" in an empty segment adds 4 + 4 = 8 bytes.
        size_t added = 0;
        {
            std::unordered_set<std::string> fresh;
            for (const std::string& w : p.words) {
                if (offsets.count(w) == 0 && fresh.insert(w).second) {
                    added += w.size() + 1;
                }
            }
        }
        if (out.dictionaries.back().size() + added > static_cast<size_t>(kMaxDictionaryBytes)) {
            out.dictionaries.emplace_back();
            out.wordStreams.emplace_back();
            // Offsets hold for one dictionary only. After clearing them, words already stored in
            // an earlier segment are stored again in the new one, as a paragraph refers to a
            // single segment.
            offsets.clear();
        }
        auto segment = static_cast<int16_t>(out.dictionaries.size() - 1);
        // These references are taken after a new segment may have been added, since growing the
        // outer vectors can move their elements.
        std::string& dictionary = out.dictionaries.back();
        std::vector<uint16_t>& stream = out.wordStreams.back();
        qm::ParagraphEntry& entry = out.paragraphs[static_cast<size_t>(p.number)];
        entry.segment = segment;
        // An empty paragraph keeps its segment and gets an empty range, which sets it apart from
        // one that was never given and has segment -1.
        if (p.words.empty()) {
            entry.firstWord = 0;
            entry.endWord = 0;
            continue;
        }
        // The paragraph's words are the stream entries from firstWord up to, but not including,
        // endWord. For "the cat the" in a fresh segment, the dictionary holds the and cat at
        // offsets 0 and 4, the stream is 0, 4, 0, and the range is 0 to 3.
        entry.firstWord = static_cast<int32_t>(stream.size());
        for (const std::string& w : p.words) {
            auto found = offsets.find(w);
            if (found == offsets.end()) {
                auto offset = static_cast<uint16_t>(dictionary.size());
                dictionary += w;
                dictionary += '\0';
                found = offsets.emplace(w, offset).first;
            }
            stream.push_back(found->second);
        }
        entry.endWord = static_cast<int32_t>(stream.size());
    }
    // Pads each dictionary to an even size. Doing it at the end leaves the recorded offsets valid,
    // because the padding follows the last word.
    for (std::string& d : out.dictionaries) {
        if (d.size() % 2 != 0) {
            d += '\0';
        }
    }
}

} // namespace

namespace {

Diagnostic tooLarge(const std::string& path) {
    return Diagnostic{path, 0,
                      "the source is larger than 16 MiB (" + std::to_string(kMaxSourceBytes) +
                          " bytes), the most a book source may hold: is it the right file?",
                      false};
}

} // namespace

bool compileBook(const std::string& path, const std::string& source, CompiledBook& out,
                 std::vector<Diagnostic>& diagnostics) {
    out.path = path;
    out.complete = false;
    out.faultyParagraphs.clear();
    out.faultyLines.clear();
    if (source.size() > kMaxSourceBytes) {
        diagnostics.push_back(tooLarge(path));
        return false;
    }
    // The list may already hold messages from the caller. Only those added from here on are sorted
    // and counted at the end.
    size_t firstDiagnostic = diagnostics.size();
    Reporter report{path, diagnostics};

    // The line of each header directive, in the order of kHeaderFields; 0 means not given.
    std::array<int, kHeaderFields.size()> headerLines{};
    Table<qm::PictureEntry> pictures{"picture row", {}, {}, {}, {}};
    std::map<long, std::string> pictureDescriptions; // by row: what the picture shows
    Table<std::string> sounds{"sound row", {}, {}, {}, {}};
    Table<ItemSource> items{"item", {}, {}, {}, {}};
    Table<RestartSource> restarts{"restart point", {}, {}, {}, {}};
    long declaredCount = -1;
    int declaredCountLine = 0;
    std::vector<ParagraphBlock> blocks;
    // Points into blocks, where adding a block can move the others. It is therefore cleared at
    // each directive and set again only after the new block is in place.
    ParagraphBlock* open = nullptr;
    bool textOutsideReported = false;

    // ---- Lines ----------------------------------------------------------------------
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < source.size()) {
        size_t end = source.find('\n', pos);
        // The last line may lack a line end. A line end at the very end of the source does not
        // start another, empty line.
        if (end == std::string::npos) {
            end = source.size();
        }
        std::string line = source.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // Lets a source with CR LF line ends read the same as one with LF alone.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }

        // A comment needs its # in the first column; anywhere else it is ordinary text. The same
        // holds for the @ of a directive further down.
        if (!line.empty() && line[0] == '#') {
            if (open != nullptr) {
                open->text += '\n'; // keeps the line count of the paragraph's text
            }
            continue;
        }
        // The reader's texts end at a NUL: the words after it would be lost.
        if (line.find('\0') != std::string::npos) {
            report.error(lineNumber, "a NUL character: the reader's texts cannot hold one");
        }
        if (line.empty() || line[0] != '@') {
            if (open != nullptr) {
                open->text += line;
                open->text += '\n';
            } else if (!trim(line).empty() && !textOutsideReported) {
                report.error(lineNumber, "text outside a paragraph (a paragraph starts with "
                                         "@paragraph NUMBER)");
                textOutsideReported = true;
            }
            continue;
        }

        // A directive ends the paragraph being read.
        open = nullptr;
        size_t nameEnd = 1;
        while (nameEnd < line.size() && !isBlank(line[nameEnd])) {
            ++nameEnd;
        }
        std::string name = line.substr(1, nameEnd - 1);
        std::string rest = line.substr(nameEnd);
        std::string value = trim(rest);

        // Header fields are handled before the arguments are split, so their value is the whole
        // rest of the line with the blanks trimmed. Quotes in a title are part of the title.
        auto header = std::find_if(kHeaderFields.begin(), kHeaderFields.end(),
                                   [&](const HeaderField& f) { return name == f.name; });
        if (header != kHeaderFields.end()) {
            auto h = static_cast<size_t>(header - kHeaderFields.begin());
            if (headerLines[h] != 0) {
                report.error(lineNumber, "@" + name + " is given twice (first on line " +
                                             std::to_string(headerLines[h]) + ")");
                continue;
            }
            // Recorded before the value is checked, so a field with a bad value is not reported as
            // missing too.
            headerLines[h] = lineNumber;
            if (value.empty()) {
                report.error(lineNumber, "@" + name + " needs a value");
                continue;
            }
            if (header->text != nullptr) {
                out.*(header->text) = value;
            } else {
                long n = 0;
                // The whole value is passed as one token, so a second word after the number makes
                // it fail. The upper limit is what an int16_t holds.
                if (!parseNumber(Token{value, false}, 0, 32767, n)) {
                    report.error(lineNumber,
                                 "@" + name + " takes a picture row, not \"" + value + "\"");
                } else {
                    out.*(header->picture) = static_cast<int16_t>(n);
                }
            }
            continue;
        }

        std::vector<Token> args;
        bool closed = tokenize(rest, args);
        auto malformed = [&](const std::string& why) {
            report.error(lineNumber, "malformed @" + name + ": " + why);
        };
        // A table row with an error stands in the table as faulty, when its row number
        // can be read (and, for the items and restart points, lies inside the reader's
        // table), so that it is neither missing nor the cause of other errors.
        int errorsBefore = report.errors;
        auto faultyRow = [&](auto& table, long limit) {
            long row = 0;
            // The count of errors is compared with the one taken before this row, so a correct row
            // is never marked. For example, @item 3 Lamp 10 2 fails for its unquoted name, but 3
            // can be read: item 3 becomes faulty, and complete() does not call it missing.
            if (report.errors > errorsBefore && !args.empty() &&
                parseNumber(args[0], 0, limit, row)) {
                table.fault(row, lineNumber);
            }
        };

        if (name == "paragraph") {
            ParagraphBlock block{0, lineNumber, lineNumber + 1, {}, false};
            long n = 0;
            if (args.size() != 1 || !closed) {
                malformed("it takes one paragraph number, and the text starts on the next "
                          "line");
            } else if (!parseNumber(args[0], 0, 99999, n)) {
                malformed("\"" + args[0].text + "\" is not a paragraph number");
            } else {
                block.number = n;
                block.valid = true;
            }
            blocks.push_back(std::move(block));
            open = &blocks.back();
            continue;
        }
        if (name == "paragraphs") {
            long n = 0;
            // A malformed directive leaves the count at -1 but records its line. A second one is
            // then a duplicate, and the count falls back to the highest paragraph given.
            if (declaredCount >= 0 || declaredCountLine != 0) {
                report.error(lineNumber, "@paragraphs is given twice (first on line " +
                                             std::to_string(declaredCountLine) + ")");
            } else if (args.size() != 1 || !closed || !parseNumber(args[0], 1, 32767, n)) {
                declaredCountLine = lineNumber;
                malformed("it takes the size of the paragraph table, 1 to 32767");
            } else {
                declaredCount = n;
                declaredCountLine = lineNumber;
            }
            continue;
        }
        // A picture or sound row may end in the word `unused`.
        bool markedUnused = false;
        // The mark is taken off first, so the argument counts below are the same with and without
        // it. In quotes the word is a description: @picture 3 120 10 20 "unused" describes row 3
        // and does not mark it.
        if ((name == "picture" || name == "sound") && !args.empty() && !args.back().quoted &&
            args.back().text == "unused") {
            markedUnused = true;
            args.pop_back();
        }
        if (name == "picture") {
            long row = 0;
            std::array<long, 3> n{};
            // A description, in double quotes, may follow the numbers.
            std::string described;
            if (closed && args.size() == 5 && args[4].quoted) {
                described = args[4].text;
                args.pop_back();
            }
            if (!closed || args.size() != 4) {
                malformed("it takes ROW BITMAP_ID N1 N2 [\"DESCRIPTION\"] [unused]");
            } else if (!parseNumber(args[0], 0, 32766, row)) {
                malformed("\"" + args[0].text + "\" is not a row number");
            } else if (!parseNumber(args[1], 0, 65535, n[0]) ||
                       !parseNumber(args[2], 0, 65535, n[1]) ||
                       !parseNumber(args[3], 0, 65535, n[2])) {
                malformed("the bitmap id and the two numbers are 0 to 65535");
            } else {
                if (pictures.add(report, row, lineNumber,
                                 qm::PictureEntry{static_cast<uint16_t>(n[0]),
                                                  static_cast<uint16_t>(n[1]),
                                                  static_cast<uint16_t>(n[2]), nullptr},
                                 markedUnused)) {
                    // Stored only when the row was accepted, so a duplicate cannot replace the
                    // description of the first.
                    pictureDescriptions[row] = described;
                }
            }
            faultyRow(pictures, 32766);
            continue;
        }
        if (name == "sound") {
            long row = 0;
            if (!closed || args.size() != 2) {
                malformed("it takes ROW NAME [unused]");
            } else if (!parseNumber(args[0], 0, 32766, row)) {
                malformed("\"" + args[0].text + "\" is not a row number");
            } else if (args[1].quoted || !isSoundName(args[1].text)) {
                malformed("bad sound name \"" + args[1].text + "\" (A-Z and _, " +
                          std::to_string(kMinSoundName) + " to " + std::to_string(kMaxSoundName) +
                          " characters)");
            } else {
                sounds.add(report, row, lineNumber, args[1].text, markedUnused);
            }
            faultyRow(sounds, 32766);
            continue;
        }
        if (name == "item") {
            long index = 0;
            long paragraph = 0;
            long states = 0;
            if (!closed) {
                malformed("a quoted name is not closed");
            } else if (args.size() < 4) {
                malformed("it takes INDEX \"Name\" PARAGRAPH_INDEX STATE_COUNT [\"state 0\" "
                          "...]");
            } else if (!parseNumber(args[0], 0, 9999, index)) {
                malformed("\"" + args[0].text + "\" is not an item index");
            } else if (index >= qm::kMaxItems) {
                malformed("the reader holds at most " + std::to_string(qm::kMaxItems) +
                          " items (indexes 0 to " + std::to_string(qm::kMaxItems - 1) + ")");
            } else if (!args[1].quoted) {
                malformed("the item's name is written in double quotes");
            } else if (!parseNumber(args[2], 0, 32766, paragraph)) {
                malformed("\"" + args[2].text + "\" is not a paragraph index");
            } else if (!parseNumber(args[3], 0, 255, states)) {
                malformed("\"" + args[3].text + "\" is not a state count (0 to 255)");
            } else {
                ItemSource item;
                item.name = args[1].text;
                item.paragraphIndex = static_cast<int16_t>(paragraph);
                item.stateCount = static_cast<uint8_t>(states);
                bool namesOk = true;
                for (size_t a = 4; a < args.size(); ++a) {
                    if (!args[a].quoted) {
                        namesOk = false;
                    }
                    item.stateNames.push_back(args[a].text);
                }
                if (!namesOk) {
                    malformed("state names are written in double quotes");
                } else if (!item.stateNames.empty() &&
                           item.stateNames.size() != static_cast<size_t>(states)) {
                    malformed("the item has " + std::to_string(states) + " states but " +
                              std::to_string(item.stateNames.size()) +
                              " state names (give none or all of them)");
                } else {
                    items.add(report, index, lineNumber, std::move(item));
                }
            }
            faultyRow(items, qm::kMaxItems - 1);
            continue;
        }
        if (name == "restart") {
            long index = 0;
            long paragraph = 0;
            if (!closed) {
                malformed("a quoted title is not closed");
            } else if (args.size() != 3) {
                malformed("it takes INDEX \"Title\" PARAGRAPH_INDEX");
            } else if (!parseNumber(args[0], 0, 9999, index)) {
                malformed("\"" + args[0].text + "\" is not a restart point index");
            } else if (index >= qm::kMaxRestartPoints) {
                malformed("the reader holds at most " + std::to_string(qm::kMaxRestartPoints) +
                          " restart points (indexes 0 to " +
                          std::to_string(qm::kMaxRestartPoints - 1) + ")");
            } else if (!args[1].quoted) {
                malformed("the title is written in double quotes (\"\" for none)");
            } else if (!parseNumber(args[2], 0, 32766, paragraph)) {
                malformed("\"" + args[2].text + "\" is not a paragraph index");
            } else {
                restarts.add(report, index, lineNumber,
                             RestartSource{args[1].text, static_cast<int16_t>(paragraph)});
            }
            faultyRow(restarts, qm::kMaxRestartPoints - 1);
            continue;
        }
        report.error(lineNumber, "unknown directive @" + name);
    }

    // ---- Header ---------------------------------------------------------------------
    for (size_t h = 0; h < kHeaderFields.size(); ++h) {
        if (headerLines[h] == 0) {
            report.error(1, std::string("@") + kHeaderFields[h].name + " is missing");
        }
    }

    // ---- Tables ---------------------------------------------------------------------
    // The stand-ins of faulty rows: a picture and a sound the reader does without, an
    // item with every state (named, so that <l> has a name to show), a restart point that
    // leads to the beginning.
    pictures.complete(report, out.pictures, qm::PictureEntry{0, 0, 0, nullptr});
    sounds.complete(report, out.sounds, std::string("NO_SOUND"));
    ItemSource anyItem;
    anyItem.name = "?";
    anyItem.paragraphIndex = qm::kBeginningParagraph - 1;
    anyItem.stateCount = 255;
    anyItem.stateNames.assign(255, "?");
    items.complete(report, out.items, anyItem);
    restarts.complete(report, out.restartPoints,
                      RestartSource{"", static_cast<int16_t>(qm::kBeginningParagraph - 1)});
    out.pictureLines = pictures.lines;
    out.soundLines = sounds.lines;
    out.itemLines = items.lines;
    out.restartLines = restarts.lines;
    out.pictureMarkedUnused = pictures.unused;
    out.pictureDescriptions.assign(out.pictures.size(), std::string());
    for (const auto& [row, text] : pictureDescriptions) {
        if (static_cast<size_t>(row) < out.pictureDescriptions.size()) {
            out.pictureDescriptions[static_cast<size_t>(row)] = text;
        }
    }
    out.soundMarkedUnused = sounds.unused;
    for (size_t h = 0; h < kHeaderFields.size(); ++h) {
        if (kHeaderFields[h].picture == &CompiledBook::logoPicture) {
            out.logoLine = headerLines[h];
        } else if (kHeaderFields[h].picture == &CompiledBook::titlePicture) {
            out.titlePictureLine = headerLines[h];
        }
    }
    for (size_t h = 0; h < kHeaderFields.size(); ++h) {
        const HeaderField& f = kHeaderFields[h];
        // Fields that were not given are skipped, having been reported as missing. With 5 picture
        // rows, 4 is the highest row accepted; with none, even row 0 is an error.
        if (f.picture != nullptr && headerLines[h] != 0 &&
            out.*(f.picture) >= static_cast<int16_t>(pictures.rows.size())) {
            report.error(headerLines[h], std::string("@") + f.name + ": picture row " +
                                             std::to_string(out.*(f.picture)) + " does not exist");
        }
    }

    // ---- Paragraphs -----------------------------------------------------------------
    long highest = 0;
    for (const ParagraphBlock& b : blocks) {
        if (b.valid) {
            highest = std::max(highest, b.number);
        }
    }
    // Without a declared size the table ends at the highest paragraph given. The cap keeps the
    // count within an int16_t, and a paragraph above it is reported as outside the table.
    long count = declaredCount >= 0 ? declaredCount : std::min(highest, 32767L);
    std::map<long, int> given; // number -> its line
    out.sourceParagraphs.clear();
    for (const ParagraphBlock& b : blocks) {
        if (!b.valid) {
            continue;
        }
        std::string where = "paragraph " + std::to_string(b.number);
        if (b.number == 0) {
            report.error(b.line, "there is no paragraph 0 (paragraphs are numbered from 1)");
            continue;
        }
        if (b.number > count) {
            report.error(b.line, where + " is outside the paragraph table (1 to " +
                                     std::to_string(count) + ")");
            continue;
        }
        // The checks around this line leave each remaining number unique and between 1 and the
        // count, which buildTextStore relies on when it uses the number as an index.
        auto [it, fresh] = given.emplace(b.number, b.line);
        if (!fresh) {
            report.error(b.line, where + " is given twice (first on line " +
                                     std::to_string(it->second) + ")");
            continue;
        }
        if (const char* composed = composedPage(b.number)) {
            report.error(b.line, where + " is " + composed +
                                     ", which the reader composes itself: it cannot be given");
            continue;
        }
        report.paragraph = static_cast<int>(b.number);
        int errorsBefore = report.errors;
        std::vector<Word> words = split(report, b.firstLine, b.text);
        SourceParagraph sp;
        sp.number = static_cast<int16_t>(b.number);
        sp.line = b.line;
        std::string assembled;
        std::vector<int> lines;
        for (Word& w : words) {
            assembled += w.text;
            assembled += ' ';
            lines.insert(lines.end(), w.text.size() + 1, w.line);
            sp.wordLines.push_back(w.line);
            // The text is moved out last, because the steps above still need its letters and its
            // length.
            sp.words.push_back(std::move(w.text));
        }
        if (static_cast<int>(assembled.size()) > qm::kParagraphTextLimit) {
            report.error(b.line, "the text assembles to " + std::to_string(assembled.size()) +
                                     " characters (at most " +
                                     std::to_string(qm::kParagraphTextLimit) + ")");
        }
        checkCommands(report, assembled, lines);
        report.paragraph = 0;
        // Cuts the text only after the full text was checked. Whole words are kept, each with its
        // blank: were the limit 10, words of 4, 4 and 3 letters would reach 5, 10 and 14, and the
        // first two would stay. The words and their lines are cut alike to stay in step.
        if (report.errors > errorsBefore) {
            // Kept for the check, as far as the reader's text buffer takes it.
            out.faultyParagraphs.insert(sp.number);
            size_t kept = 0;
            size_t length = 0;
            while (kept < sp.words.size() && length + sp.words[kept].size() + 1 <=
                                                 static_cast<size_t>(qm::kParagraphTextLimit)) {
                length += sp.words[kept++].size() + 1;
            }
            sp.words.resize(kept);
            sp.wordLines.resize(kept);
        }
        out.sourceParagraphs.push_back(std::move(sp));
    }
    for (size_t i = 0; i < out.items.size(); ++i) {
        if (items.rows[i] && out.items[i].paragraphIndex >= count) {
            report.error(items.lines[i], "item " + std::to_string(i) + ": paragraph index " +
                                             std::to_string(out.items[i].paragraphIndex) +
                                             " is outside the paragraph table");
        }
    }
    for (size_t i = 0; i < out.restartPoints.size(); ++i) {
        if (restarts.rows[i] && out.restartPoints[i].paragraphIndex >= count) {
            report.error(restarts.lines[i],
                         "restart point " + std::to_string(i) + ": paragraph index " +
                             std::to_string(out.restartPoints[i].paragraphIndex) +
                             " is outside the paragraph table");
        }
    }

    buildTextStore(out, static_cast<int16_t>(count));
    out.link();
    out.complete = !report.failed;
    // Collects the lines with errors, leaving warnings out. Being a set of lines, it does not
    // depend on the sorting that follows.
    for (size_t d = firstDiagnostic; d < diagnostics.size(); ++d) {
        if (!diagnostics[d].warning) {
            out.faultyLines.insert(diagnostics[d].line);
        }
    }
    // Header, table and paragraph errors are found after the line errors, so they are sorted back
    // into source order. The stable sort keeps messages on the same line in the order they were
    // found.
    std::stable_sort(diagnostics.begin() + static_cast<std::ptrdiff_t>(firstDiagnostic),
                     diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) { return a.line < b.line; });
    return !report.failed;
}

bool readBookSource(const std::string& path, std::string& text,
                    std::vector<Diagnostic>& diagnostics) {
    text.clear();
    // Binary mode keeps the bytes as they are on every platform; compileBook removes the CR of a
    // line end itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        diagnostics.push_back(Diagnostic{path, 0, "cannot read the file", false});
        return false;
    }
    // Read in blocks, and no further than one byte past the limit: an endless source
    // (a device, a pipe) is refused as soon as it is known to be too large.
    char block[65536];
    // The last block is usually short, which sets the stream's fail state although its bytes are
    // good. The loop therefore goes by the number of bytes read, and the next read, giving 0, ends
    // it.
    while (text.size() <= kMaxSourceBytes && in.read(block, sizeof block).gcount() > 0) {
        // Room is at least 1 here, as the loop runs only up to the limit. After 256 full blocks
        // the text is exactly 16 MiB; one more byte is then enough to show that the source is too
        // large.
        size_t room = kMaxSourceBytes + 1 - text.size();
        text.append(block, std::min(static_cast<size_t>(in.gcount()), room));
    }
    // Tests for a real read error only, since reaching the end of the file also sets the fail
    // state.
    if (in.bad()) {
        diagnostics.push_back(Diagnostic{path, 0, "cannot read the file", false});
        return false;
    }
    if (text.size() > kMaxSourceBytes) {
        diagnostics.push_back(tooLarge(path));
        return false;
    }
    return true;
}

bool compileBookFile(const std::string& path, CompiledBook& out,
                     std::vector<Diagnostic>& diagnostics) {
    std::string text;
    // When reading fails, the compiler is not run and only the path is set in the result, so the
    // caller must go by the return value.
    if (!readBookSource(path, text, diagnostics)) {
        out.path = path;
        return false;
    }
    return compileBook(path, text, out, diagnostics);
}

} // namespace bookc
