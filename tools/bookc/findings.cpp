// Everything bookc finds in a book, in one list.

#include "tools/bookc/findings.h"

#include <algorithm>

#include "tools/bookc/check.h"

namespace bookc {

// Joins the compiler's findings with those of the book check and turns such a list into text.
// diagnoseBookFile reads the file and hands its text to diagnoseBook, which compiles first,
// because the check works on the compiled book, and sorts last. findingsText depends on that
// order: it leaves out a warning only after it has left out an error. The stable sort keeps
// findings of one kind on the same line in the order they were added.
void orderFindings(std::vector<Diagnostic>& findings) {
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                         if (a.warning != b.warning) {
                             return !a.warning;
                         }
                         return a.line < b.line;
                     });
}

std::vector<Diagnostic> diagnoseBook(const std::string& path, const std::string& source,
                                     CompiledBook& out, bool check) {
    std::vector<Diagnostic> findings;
    compileBook(path, source, out, findings);
    // A source that was not read at all (too large) has no tables to check.
    if (check && out.book.text.paragraphs != nullptr) {
        for (Diagnostic& d : checkBook(out)) {
            // What the check says about a paragraph or row with an error only follows
            // from that error.
            bool follows = !out.complete &&
                           (out.faultyParagraphs.count(static_cast<int16_t>(d.paragraph)) != 0 ||
                            out.faultyLines.count(d.line) != 0);
            if (!follows) {
                findings.push_back(std::move(d));
            }
        }
    }
    orderFindings(findings);
    return findings;
}

std::vector<Diagnostic> diagnoseBookFile(const std::string& path, CompiledBook& out, bool check) {
    std::string text;
    std::vector<Diagnostic> findings;
    if (!readBookSource(path, text, findings)) {
        // Only these two fields are set when reading fails; clearing complete marks the book as
        // not to be used.
        out.path = path;
        out.complete = false;
        return findings;
    }
    return diagnoseBook(path, text, out, check);
}

std::string findingsText(const std::vector<Diagnostic>& findings, int maxErrors) {
    std::string text;
    int errors = 0;
    int leftErrors = 0;
    int leftWarnings = 0;
    for (const Diagnostic& d : findings) {
        if (!d.warning && errors >= maxErrors) {
            ++leftErrors;
            continue;
        }
        // With maxErrors 1, two errors and a warning print the first error and a last line
        // counting one more error and one warning. If the errors just reach the limit, nothing is
        // left out and the warnings print as usual.
        if (d.warning && leftErrors > 0) {
            ++leftWarnings;
            continue;
        }
        errors += d.warning ? 0 : 1;
        text += d.toString() + '\n';
    }
    if (leftErrors > 0) {
        std::string file = findings.empty() ? std::string() : findings.front().file;
        text += file + ": stopped after " + std::to_string(maxErrors) +
                " errors: " + std::to_string(leftErrors) +
                (leftErrors == 1 ? " more error" : " more errors");
        if (leftWarnings > 0) {
            text += " and " + std::to_string(leftWarnings) +
                    (leftWarnings == 1 ? " warning" : " warnings");
        }
        text += " not reported\n";
    }
    return text;
}

} // namespace bookc
