// An open book source in the language server.

#include "tools/bookc/lsp/document.h"

#include <algorithm>

#include "tools/bookc/findings.h"

namespace bookc::lsp {

namespace {

// Analyses an open document for the language server and converts the paths and columns exchanged
// with it. analyse rebuilds the book, the findings and the index together from the document's
// text. The two column functions step through a line by sequenceBytes, so both measure characters
// alike.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The length in bytes of the UTF-8 sequence at `at` of the line: 1 for a byte that starts
// none, or whose sequence is broken (a book may be in any 8-bit encoding).
size_t sequenceBytes(const std::string& line, size_t at) {
    auto c = static_cast<unsigned char>(line[at]);
    size_t n = c >= 0xF0 && c < 0xF8 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC0 ? 2 : 1;
    // The result is at least 1 even for a sequence cut off by the end of the line, so the column
    // loops always move forward.
    if (n == 1 || at + n > line.size()) {
        return 1;
    }
    for (size_t k = 1; k < n; ++k) {
        if ((static_cast<unsigned char>(line[at + k]) & 0xC0) != 0x80) {
            return 1;
        }
    }
    return n;
}

} // namespace

std::string pathOfUri(const std::string& uri) {
    const std::string scheme = "file://";
    if (uri.rfind(scheme, 0) != 0) {
        return uri;
    }
    std::string path;
    for (size_t i = scheme.size(); i < uri.size(); ++i) {
        // "%20" becomes 2 * 16 + 0 = 32, a blank. An escape that is cut short or has a wrong digit
        // stays as written.
        if (uri[i] == '%' && i + 2 < uri.size() && hexValue(uri[i + 1]) >= 0 &&
            hexValue(uri[i + 2]) >= 0) {
            path += static_cast<char>(hexValue(uri[i + 1]) * 16 + hexValue(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    return path;
}

int byteColumn(const std::string& line, long long utf16) {
    size_t b = 0;
    long long units = 0;
    // A four-byte sequence counts as two units. For an 'a', such a character and a 'b', unit 3
    // gives byte 5, and so does unit 2, which falls inside the pair.
    while (b < line.size() && units < utf16) {
        size_t n = sequenceBytes(line, b);
        units += n == 4 ? 2 : 1;
        b += n;
    }
    return static_cast<int>(b);
}

int utf16Column(const std::string& line, int byteColumn) {
    int units = 0;
    size_t b = 0;
    // Without the max, a negative column would turn into a huge size_t and count the whole line.
    while (b < line.size() && b < static_cast<size_t>(std::max(0, byteColumn))) {
        size_t n = sequenceBytes(line, b);
        units += n == 4 ? 2 : 1;
        b += n;
    }
    return units;
}

void analyse(Document& d) {
    d.book = std::make_unique<CompiledBook>();
    if (d.text.size() > kMaxDocumentBytes) {
        d.findings = {Diagnostic{d.path, 1,
                                 "the book source is larger than " +
                                     std::to_string(kMaxDocumentBytes / (1024 * 1024)) + " MiB",
                                 false, 0}};
        // Indexing an empty text replaces the entries of the earlier one, and the new book stays
        // empty with complete false.
        d.index = indexSource(std::string());
        return;
    }
    d.findings = diagnoseBook(d.path, d.text, *d.book, true);
    d.index = indexSource(d.text);
}

} // namespace bookc::lsp
