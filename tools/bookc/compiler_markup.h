// The book compiler's reading of a paragraph's text: the word splitter and the checks of
// its markup commands against the reader's buffers. Inside the compiler only.
#pragma once

#include <string>
#include <vector>

#include "tools/bookc/compiler.h"

namespace bookc::detail {

inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

struct Word {
    std::string text;
    int line;
};

// Collects diagnostics for one file.
struct Reporter {
    const std::string& file;
    std::vector<Diagnostic>& out;
    bool failed = false;
    int errors = 0;
    int paragraph = 0; // the paragraph whose text is being read, 0 outside one

    void error(int line, const std::string& message) {
        out.push_back(Diagnostic{file, line, message, false, paragraph});
        failed = true;
        ++errors;
    }
    void warning(int line, const std::string& message) {
        out.push_back(Diagnostic{file, line, message, true, paragraph});
    }
};

// The word splitter. Outside a markup command a word ends at any blank. Inside one
// ('<' starts or restarts a command, '>' ends it, '}' abandons it, as the reader's
// scanner does), a double quote opens a quoted argument that keeps its blanks up to the
// closing quote: a run of blanks in it stays as written (a tab becomes a blank), and a
// run that holds a line break becomes one blank. Problems go to `report`.
std::vector<Word> split(Reporter& report, int firstLine, const std::string& text);

// Checks the commands of an assembled paragraph against the reader's buffers: the
// command buffer, hotword labels and typed answers, and the parentheses of conditions and
// chances. `lines` gives each character's line.
void checkCommands(Reporter& report, const std::string& text, const std::vector<int>& lines);

} // namespace bookc::detail
