// Everything bookc finds in a book: the compiler's errors and warnings and those of the
// check, in one list, in the order they are reported.
#pragma once

#include <string>
#include <vector>

#include "tools/bookc/compiler.h"

namespace bookc {

// Errors reported at most; the rest are counted in one last line.
constexpr int kMaxReportedErrors = 100;

// Compiles `source` (the text of the book file `path`) into `out` and, when `check` is
// set, checks the book (see checkBook). A source with errors is checked too, all but its
// paragraphs and table rows with errors, whose findings are the compiler's alone, so that
// one run finds every fault. The findings come errors first, then warnings, each in the
// order of their lines.
std::vector<Diagnostic> diagnoseBook(const std::string& path, const std::string& source,
                                     CompiledBook& out, bool check);

// Reads the book file and diagnoses it as diagnoseBook does; a file that cannot be read
// is one error.
std::vector<Diagnostic> diagnoseBookFile(const std::string& path, CompiledBook& out, bool check);

// Errors first, then warnings, each group in line order (a stable sort).
void orderFindings(std::vector<Diagnostic>& findings);

// The findings as bookc prints them, one a line: at most `maxErrors` errors, the warnings
// after them, and when errors were left out, a last line that says how many errors and
// warnings were not reported.
std::string findingsText(const std::vector<Diagnostic>& findings,
                         int maxErrors = kMaxReportedErrors);

} // namespace bookc
