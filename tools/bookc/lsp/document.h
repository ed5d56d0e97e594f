// An open book source in the language server: its text, what the compiler and the check
// found in it, and its index. Positions on the protocol count UTF-16 code units; the
// index counts bytes: the two conversions are here.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/bookc/compiler.h"
#include "tools/bookc/lsp/source_index.h"

namespace bookc::lsp {

constexpr size_t kMaxDocumentBytes = 16u * 1024 * 1024; // a book source the server reads

struct Document {
    std::string uri;
    std::string path; // the file the URI names, as the findings name it
    std::string text;
    long long version = 0;

    // Filled by analyse().
    std::unique_ptr<CompiledBook> book;
    std::vector<Diagnostic> findings; // errors first, then warnings
    SourceIndex index;
};

// Compiles and checks the text (a text past kMaxDocumentBytes is one error) and indexes it.
void analyse(Document& document);

// The file path of a file: URI ("file:///home/a/b%20c.book" → "/home/a/b c.book"), or
// the URI itself when it is not one.
std::string pathOfUri(const std::string& uri);

// A protocol column (UTF-16 code units) of a line as a byte column, and back. Columns
// past the line's end stand at its end.
int byteColumn(const std::string& line, long long utf16Column);
int utf16Column(const std::string& line, int byteColumn);

} // namespace bookc::lsp
