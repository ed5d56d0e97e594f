// What the language server answers about an open book.

#include "tools/bookc/lsp/features.h"

#include <algorithm>
#include <cstdio>

#include "navigation/navigation.h"
#include "tools/bookc/catalogue.h"
#include "tools/bookc/findings.h"

namespace bookc::lsp {

using nlohmann::json;

namespace {

// LSP constants.
constexpr int kSeverityError = 1;
constexpr int kSeverityWarning = 2;
constexpr int kCompletionValue = 12;
constexpr int kCompletionReference = 18;
constexpr int kCompletionFile = 17;
constexpr int kCompletionEnumMember = 20;
constexpr int kSymbolModule = 2;

// A line outside the index gives a shared empty string, so callers can pass a line from the client
// or from a finding without checking it first. The returned reference is good as long as the
// document's index is not replaced.
const std::string& lineText(const Document& d, int line) {
    static const std::string kEmpty;
    return line >= 0 && line < static_cast<int>(d.index.lines.size())
               ? d.index.lines[static_cast<size_t>(line)]
               : kEmpty;
}

// A byte column means something only against the bytes of its own line, so that line is fetched
// for the conversion. For a line the index does not hold, the text is empty and the column comes
// out as 0.
json position(const Document& d, int line, int byteColumn) {
    return json{{"line", line}, {"character", utf16Column(lineText(d, line), byteColumn)}};
}

// Both ends lie on one line. The columns are bytes, and `end` is the column after the last byte,
// as the protocol's range ends are exclusive too.
json range(const Document& d, int line, int begin, int end) {
    return json{{"start", position(d, line, begin)}, {"end", position(d, line, end)}};
}

// Where on its line a finding points: the command it quotes, else a quoted text of the
// message, else the line's text without its leading blanks.
void findingSpan(const std::string& line, const std::string& message, int& begin, int& end) {
    std::string quote;
    // A message that begins with '<' quotes a command. Without a '>' the whole message is taken as
    // the quote, which then matches only if the line holds it.
    if (!message.empty() && message[0] == '<') {
        size_t close = message.find('>');
        quote = message.substr(0, close == std::string::npos ? message.size() : close + 1);
        // A command quoted in part ends in "...>", four characters the source does not hold. They
        // are cut, so <M "Go nor...> becomes <M "Go nor and can be found as the beginning of the
        // real command. The size test keeps at least one character to search for.
        if (quote.size() > 4 && quote.compare(quote.size() - 4, 4, "...>") == 0) {
            quote.resize(quote.size() - 4);
        }
    } else if (size_t q = message.find('"'); q != std::string::npos) {
        size_t e = message.find('"', q + 1);
        // An empty pair of quotes gives no quote, and the finding falls back to the line's text.
        if (e != std::string::npos && e > q + 1) {
            quote = message.substr(q + 1, e - q - 1);
        }
    }
    // Searching for an empty string would succeed at column 0, so an empty quote is treated as not
    // found. Otherwise the first occurrence on the line is taken.
    size_t at = quote.empty() ? std::string::npos : line.find(quote);
    if (at != std::string::npos) {
        size_t stop = at + quote.size();
        // A command whose tail was cut is stretched to the next '>' in the line. If there is none,
        // because the command runs on to a later line, the span stops at the end of this one.
        if (quote[0] == '<' && quote.back() != '>') {
            size_t close = line.find('>', stop);
            stop = close == std::string::npos ? line.size() : close + 1;
        }
        begin = static_cast<int>(at);
        end = static_cast<int>(stop);
        return;
    }
    // A line of blanks has no first character and is marked from column 0; an empty line gives the
    // empty span 0 to 0.
    size_t first = line.find_first_not_of(" \t");
    begin = first == std::string::npos ? 0 : static_cast<int>(first);
    end = static_cast<int>(line.size());
}

// Paragraph numbers count from 1 while the targets written in a book count from 0, so both are
// shown: number 12 gives "paragraph 12 (index 11)".
std::string paragraphName(long number) {
    return "paragraph " + std::to_string(number) + " (index " + std::to_string(number - 1) + ")";
}

// What a target leads to, as Markdown.
std::string targetText(const Document& d, long index) {
    long number = index + 1;
    std::string s = "**" + paragraphName(number) + "**";
    // The two pages the reader composes are told apart before the index is asked, since they need
    // no paragraph in the source and would otherwise be reported as not in the book.
    if (number == qm::kInventoryParagraph) {
        return s + ": the inventory, which the reader composes";
    }
    if (number == qm::kHintsParagraph) {
        return s + ": the hints page, which the reader composes";
    }
    const ParagraphInfo* p = d.index.paragraph(number);
    if (p == nullptr) {
        return s + ": not in the book (it has no text)";
    }
    // The heading stays on the line of the name; the first line of text goes after a blank line,
    // which makes it a Markdown paragraph of its own.
    if (!p->heading.empty()) {
        s += ": " + p->heading;
    }
    s += p->firstLine.empty() ? std::string("\n\n(an empty page)") : "\n\n" + p->firstLine;
    return s;
}

std::string pictureText(int bitmapId) {
    // The id comes from the source and may be a number the reader has no picture for; the lookup
    // then gives null and the text says so.
    const ShippedPicture* p = shippedPicture(bitmapId);
    if (p == nullptr) {
        return "bitmap " + std::to_string(bitmapId) + " (not one the reader ships)";
    }
    return "bitmap " + std::to_string(bitmapId) + ", " + std::to_string(p->width) + " × " +
           std::to_string(p->height) + ": " + p->shows;
}

std::string soundText(const std::string& name) {
    const ShippedSound* s = shippedSound(name);
    return name + (s == nullptr ? std::string(" (not a sound the reader ships)")
                                : std::string(": ") + s->soundsLike);
}

std::string itemText(const CompiledBook& b, long i) {
    // The row is whatever number the source holds, so it is tested against the table before it is
    // used as an index.
    if (i < 0 || i >= static_cast<long>(b.items.size())) {
        return "item " + std::to_string(i) + " is not in the item table";
    }
    const ItemSource& item = b.items[static_cast<size_t>(i)];
    std::string s = "item " + std::to_string(i) + " \"" + item.name + "\", " +
                    std::to_string(item.stateCount) + " states";
    // State names may be absent, in which case the text gives the count alone. With names they are
    // numbered from 0, as in: 2 states: 0 "shut", 1 "open".
    if (!item.stateNames.empty()) {
        s += ":";
        for (size_t k = 0; k < item.stateNames.size(); ++k) {
            s += (k == 0 ? " " : ", ") + std::to_string(k) + " \"" + item.stateNames[k] + "\"";
        }
    }
    return s + "; its page is " + paragraphName(item.paragraphIndex + 1);
}

std::string restartText(const CompiledBook& b, long r) {
    if (r < 0 || r >= static_cast<long>(b.restartPoints.size())) {
        return "restart point " + std::to_string(r) + " is not in the restart table";
    }
    const RestartSource& rp = b.restartPoints[static_cast<size_t>(r)];
    return "restart point " + std::to_string(r) + " \"" + rp.title + "\", leading to " +
           paragraphName(rp.paragraphIndex + 1) + " until it is recorded";
}

std::string referenceText(const Document& d, const Reference& r) {
    // The book is dereferenced whatever the kind, so analyse() must have set it before a document
    // with references comes here.
    const CompiledBook& b = *d.book;
    switch (r.kind) {
    case RefKind::Target:
        return targetText(d, r.value);
    case RefKind::PictureRow:
        // No test for a negative row is needed: the index reads values from digits alone, without
        // a sign.
        if (r.value >= static_cast<long>(b.pictures.size())) {
            return "picture row " + std::to_string(r.value) + " is not in the picture table";
        }
        return "picture row " + std::to_string(r.value) + ": " +
               pictureText(b.pictures[static_cast<size_t>(r.value)].bitmapId);
    case RefKind::SoundRow:
        if (r.value >= static_cast<long>(b.sounds.size())) {
            return "sound row " + std::to_string(r.value) + " is not in the sound table";
        }
        return "sound row " + std::to_string(r.value) + ": " +
               soundText(b.sounds[static_cast<size_t>(r.value)]);
    case RefKind::Item:
        return itemText(b, r.value);
    case RefKind::Restart:
        return restartText(b, r.value);
    case RefKind::Bitmap:
        return pictureText(static_cast<int>(r.value));
    case RefKind::SoundName:
        return soundText(r.text);
    }
    // Each kind above returns; this line serves a value outside the enumeration.
    return std::string();
}

json completion(const std::string& label, int kind, const std::string& detail,
                const std::string& documentation, int order) {
    char sortText[16];
    // Clients sort by this text, and plain labels would put "10" before "9". Padded to eight
    // digits, 9 becomes "00000009" and 10 becomes "00000010", which sort in table order.
    std::snprintf(sortText, sizeof sortText, "%08d", order);
    return json{{"label", label},
                {"kind", kind},
                {"detail", detail},
                {"documentation", json{{"kind", "markdown"}, {"value", documentation}}},
                {"sortText", sortText}};
}

} // namespace

json diagnosticsOf(const Document& d) {
    json list = json::array();
    int errors = 0;
    for (const Diagnostic& f : d.findings) {
        // The counter moves for errors alone. Leaving the loop is enough because errors stand
        // first in the findings: once there are too many, nothing more is listed.
        if (!f.warning && ++errors > kMaxReportedErrors) {
            break; // and the warnings after them
        }
        int line = std::max(0, f.line - 1);
        int begin = 0;
        int end = 0;
        // The span is sought with the bare message, before the paragraph is put in front of it
        // below, because findingSpan() tests whether the first character is '<'.
        findingSpan(lineText(d, line), f.message, begin, end);
        std::string message = f.message;
        if (f.paragraph > 0) {
            message = "paragraph " + std::to_string(f.paragraph) + ": " + message;
        }
        list.push_back(json{{"range", range(d, line, begin, end)},
                            {"severity", f.warning ? kSeverityWarning : kSeverityError},
                            {"source", "bookc"},
                            {"message", message}});
    }
    return json{{"uri", d.uri}, {"version", d.version}, {"diagnostics", list}};
}

json hoverAt(const Document& d, long long line, long long character) {
    // The client's number is brought into the range of an int before the cast. A negative line
    // becomes -1, which no reference has, so the answer is null.
    int l = static_cast<int>(std::clamp<long long>(line, -1, 1 << 30));
    const Reference* r = d.index.referenceAt(l, byteColumn(lineText(d, l), character));
    if (r == nullptr) {
        return nullptr;
    }
    // The range is that of the whole reference, prefix included, and not just the character under
    // the pointer.
    return json{{"contents", json{{"kind", "markdown"}, {"value", referenceText(d, *r)}}},
                {"range", range(d, r->span.line, r->span.begin, r->span.end)}};
}

json definitionAt(const Document& d, long long line, long long character) {
    int l = static_cast<int>(std::clamp<long long>(line, -1, 1 << 30));
    const Reference* r = d.index.referenceAt(l, byteColumn(lineText(d, l), character));
    if (r == nullptr) {
        return nullptr;
    }
    int target = -1;
    if (r->kind == RefKind::Target) {
        // A target's value is an index from 0, so paragraph 41 is looked up for the value 40. A
        // page without a paragraph in the source leaves `target` at -1.
        if (const ParagraphInfo* p = d.index.paragraph(r->value + 1)) {
            target = p->line;
        }
    } else if (r->kind != RefKind::Bitmap && r->kind != RefKind::SoundName) {
        auto rows = d.index.rowLines.find(r->kind);
        if (rows != d.index.rowLines.end()) {
            auto row = rows->second.find(r->value);
            target = row == rows->second.end() ? -1 : row->second;
        }
    }
    if (target < 0) {
        return nullptr;
    }
    return json{{"uri", d.uri},
                {"range", range(d, target, 0, static_cast<int>(lineText(d, target).size()))}};
}

json completionAt(const Document& d, long long line, long long character) {
    int l = static_cast<int>(std::clamp<long long>(line, -1, 1 << 30));
    // The slot tells both what fits here and where the half-typed text begins; the second is
    // needed for the edits at the end.
    Slot slot = slotAt(d.index, l, byteColumn(lineText(d, l), character));
    json items = json::array();
    if (!slot.any) {
        return json{{"isIncomplete", false}, {"items", items}};
    }
    // Read after the test above: an index without lines gives no slot, so the book is not touched
    // for it.
    const CompiledBook& b = *d.book;
    switch (slot.kind) {
    case RefKind::Target: {
        std::vector<long> numbers;
        for (const ParagraphInfo& p : d.index.paragraphs) {
            // paragraph() gives the first entry with a number, so comparing addresses drops later
            // duplicates. Paragraphs whose number could not be read have -1 and are left out.
            if (p.number > 0 && d.index.paragraph(p.number) == &p) {
                numbers.push_back(p.number);
            }
        }
        // The composed pages are offered even when the source does not hold them. It may hold
        // them, hence the sort and the removal of equal numbers.
        numbers.push_back(qm::kInventoryParagraph);
        numbers.push_back(qm::kHintsParagraph);
        std::sort(numbers.begin(), numbers.end());
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
        for (long n : numbers) {
            const ParagraphInfo* p = d.index.paragraph(n);
            // A null entry can be only one of the two composed pages, as the other numbers were
            // taken from the index.
            std::string heading =
                p == nullptr
                    ? std::string(n == qm::kInventoryParagraph ? "the inventory" : "the hints page")
                : p->heading.empty() ? std::string("(no heading)")
                                     : p->heading;
            // The label is the number to be written in the book, one less than the paragraph
            // number.
            items.push_back(completion(std::to_string(n - 1), kCompletionReference,
                                       "paragraph " + std::to_string(n) + ": " + heading,
                                       targetText(d, n - 1), static_cast<int>(n)));
        }
        break;
    }
    case RefKind::PictureRow:
        for (size_t row = 0; row < b.pictures.size(); ++row) {
            items.push_back(completion(std::to_string(row), kCompletionFile,
                                       "bitmap " + std::to_string(b.pictures[row].bitmapId),
                                       pictureText(b.pictures[row].bitmapId),
                                       static_cast<int>(row)));
        }
        break;
    case RefKind::SoundRow:
        for (size_t row = 0; row < b.sounds.size(); ++row) {
            items.push_back(completion(std::to_string(row), kCompletionFile, b.sounds[row],
                                       soundText(b.sounds[row]), static_cast<int>(row)));
        }
        break;
    case RefKind::Item:
        for (size_t i = 0; i < b.items.size(); ++i) {
            items.push_back(completion(std::to_string(i), kCompletionValue,
                                       "\"" + b.items[i].name + "\"",
                                       itemText(b, static_cast<long>(i)), static_cast<int>(i)));
        }
        break;
    case RefKind::Restart:
        for (size_t i = 0; i < b.restartPoints.size(); ++i) {
            items.push_back(completion(std::to_string(i), kCompletionValue,
                                       "\"" + b.restartPoints[i].title + "\"",
                                       restartText(b, static_cast<long>(i)), static_cast<int>(i)));
        }
        break;
    case RefKind::Bitmap:
        for (int i = 0; i < kShippedPictureCount; ++i) {
            // The label is the bitmap id, which need not follow the table's order; the loop
            // counter keeps that order in the list.
            const ShippedPicture& p = kShippedPictures[i];
            items.push_back(completion(std::to_string(p.bitmapId), kCompletionEnumMember, p.shows,
                                       pictureText(p.bitmapId), i));
        }
        break;
    case RefKind::SoundName:
        for (int i = 0; i < kShippedSoundCount; ++i) {
            const ShippedSound& s = kShippedSounds[i];
            items.push_back(
                completion(s.name, kCompletionEnumMember, s.soundsLike, soundText(s.name), i));
        }
        break;
    }
    // The edit replaces what has been typed so far. With "12" before the cursor, choosing 125
    // replaces those two digits; without the range a client would have to guess where the word
    // begins.
    for (json& item : items) {
        item["textEdit"] =
            json{{"range", range(d, l, slot.typedFrom, byteColumn(lineText(d, l), character))},
                 {"newText", item["label"]}};
    }
    return json{{"isIncomplete", false}, {"items", items}};
}

json symbolsOf(const Document& d) {
    json list = json::array();
    for (const ParagraphInfo& p : d.index.paragraphs) {
        // A paragraph without a readable number has -1 and no name to show.
        if (p.number < 0) {
            continue;
        }
        std::string name = std::to_string(p.number);
        if (!p.heading.empty()) {
            name += " " + p.heading;
        }
        // The full range runs from the directive to the end of the paragraph's last line. The
        // selection range, the directive's line alone, lies within it, as the protocol requires.
        json full = json{
            {"start", position(d, p.line, 0)},
            {"end", position(d, p.lastLine, static_cast<int>(lineText(d, p.lastLine).size()))}};
        list.push_back(json{
            {"name", name},
            {"detail", "index " + std::to_string(p.number - 1)},
            {"kind", kSymbolModule},
            {"range", full},
            {"selectionRange", range(d, p.line, 0, static_cast<int>(lineText(d, p.line).size()))}});
    }
    return list;
}

} // namespace bookc::lsp
