// The book compiler's reading of a paragraph's text: words and markup commands.

#include "tools/bookc/compiler_markup.h"

#include <cstring>

namespace bookc {

namespace detail {

namespace {

// Splits a paragraph's text into words and checks its markup commands, sending problems to a
// Reporter. splitWords runs split with a Reporter of its own and hands on the words without their
// lines. checkCommands takes text already assembled, with a line number for each character, finds
// every span from '<' to '>' and runs the helpers below on its content. Both scanners let '<'
// start or restart a command and '}' abandon it, but only split keeps track of quotes.
bool isWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           static_cast<unsigned char>(c) >= 128;
}

// The blank after a command's '>' is dropped, so a command that shows nothing, written
// between two words with no blank before it ("Marra<D> went"), makes the words touch.
void warnJoinedWords(Reporter& report, const std::string& text, size_t start, size_t end,
                     const std::string& command, int line) {
    static const char kInvisible[] = "BDACsnpG";
    // The empty test has to come first: command[0] of an empty string is NUL, which strchr finds
    // at the end of the list. Likewise start == 0 keeps text[start - 1] from reading before the
    // text.
    if (command.empty() || std::strchr(kInvisible, command[0]) == nullptr || start == 0 ||
        !isWordCharacter(text[start - 1])) {
        return;
    }
    size_t next = end + 1;
    // Only one blank is skipped. If a second follows, text[next] is a blank, the words stay apart
    // and no warning is given.
    if (next < text.size() && text[next] == ' ') {
        ++next;
    }
    if (next >= text.size() || !isWordCharacter(text[next])) {
        return;
    }
    // Widens the quote to whole words. For "Marra<D> went" start is 5, next is 9 and wordStart is
    // 0, so the message shows the text just as written. When no blank or '<' follows, wordEnd is
    // npos and substr stops at the end of the text.
    size_t wordStart = text.rfind(' ', start);
    wordStart = wordStart == std::string::npos ? 0 : wordStart + 1;
    size_t wordEnd = text.find_first_of(" <", next);
    report.warning(line, "\"" + text.substr(wordStart, next - wordStart) +
                             text.substr(next, wordEnd - next) +
                             "\": the words run together, since the blank after a command "
                             "is dropped (put the blank before the command)");
}

// A command as it is quoted in a diagnostic, shortened to 60 characters.
std::string shownCommand(const std::string& command) {
    std::string s = "<" + command + ">";
    // 56 characters and the four of "...>" make exactly 60.
    return s.size() > 60 ? s.substr(0, 56) + "...>" : s;
}

// The parentheses of a command: a condition's groups must balance, and every test stands
// in parentheses; the groups of a chance or answer hotword each close before the next opens.
void checkParentheses(Reporter& report, const std::string& command, int line) {
    if (command.empty()) {
        return;
    }
    char letter = command[0];
    if (letter == 'O' || letter == 'o') {
        int depth = 0;
        bool closesNothing = false;
        bool anyGroup = false;
        bool anyTest = false;
        for (size_t i = 1; i < command.size(); ++i) {
            char c = command[i];
            if (c == '(') {
                ++depth;
                anyGroup = true;
            } else if (c == ')') {
                // Depth is tested before it is lowered, and the flag stays set once raised. In
                // "O)(" the depth ends at 0, yet the condition is still reported as unbalanced.
                closesNothing = closesNothing || depth == 0;
                --depth;
            } else if (c == '%' || c == '=' || c == 'x' || c == 'y' || c == 'X') {
                anyTest = true;
            }
        }
        std::string condition = command.substr(1);
        while (!condition.empty() && condition[0] == ' ') {
            condition.erase(0, 1);
        }
        // At most one finding comes out of a condition, with balance judged first. When
        // closesNothing is false, depth cannot be negative, so the number in the message is the
        // count of groups left open.
        if (closesNothing || depth != 0) {
            report.error(line, "the condition \"" + condition + "\" has unbalanced parentheses: " +
                                   (closesNothing ? std::string("a ')' closes no '('")
                                                  : std::to_string(depth) + " '(' not closed"));
        } else if (anyTest && !anyGroup) {
            report.error(line, "the condition \"" + condition +
                                   "\" is no test: every test stands in its own parentheses, "
                                   "as in (%0 = 2)");
        } else if (!anyTest) {
            // Parentheses alone do not make a test, so "O()" lands here just as a bare "O" does.
            report.warning(line,
                           std::string("<") + letter + "> has no condition: it is always false");
        }
        return;
    }
    if (letter != 'L' && letter != 'd' && letter != 'S') {
        return;
    }
    size_t from = 1;
    if (letter != 'S') {
        // Past the label.
        size_t q = command.find('"');
        // Finds the closing quote of the label; q stays npos when either quote is missing.
        q = q == std::string::npos ? q : command.find('"', q + 1);
        if (q == std::string::npos) {
            return; // reported as an unterminated label
        }
        // Counting starts after the label, so a parenthesis within its quotes is plain text.
        from = q + 1;
    }
    bool open = false;
    for (size_t i = from; i < command.size(); ++i) {
        if (command[i] == '(') {
            if (open) {
                // Leaves the loop with open still set, so the one error after it serves both a
                // group that opens inside another, as in "S(a(b)", and a group still open at the
                // end.
                break;
            }
            open = true;
        } else if (command[i] == ')') {
            if (!open) {
                report.error(line, shownCommand(command) + ": a ')' closes no '('");
                return;
            }
            open = false;
        }
    }
    if (open) {
        report.error(line, shownCommand(command) + ": a '(' is not closed before the next " +
                               "group or the end of the command");
    }
}

} // namespace

// A single pass that gathers characters in word and pushes it at each blank outside a quote.
// Blanks inside a command but outside its quotes split too: <L "go north" 12> gives three words,
// <L and "go north" and 12>. After an error the scan goes on, so the caller still gets all the
// words.
std::vector<Word> split(Reporter& report, int firstLine, const std::string& text) {
    std::vector<Word> words;
    std::string word;
    int wordLine = firstLine;
    int line = firstLine;
    bool inCommand = false;
    bool inQuote = false;
    int commandLine = 0;
    int quoteLine = 0;
    std::string quoteBlanks; // a run of blanks inside a quote, not yet placed
    bool quoteBlanksBreak = false;
    bool lostText = false; // characters since the last complete command that would not show
    int lostLine = 0;

    auto endWord = [&] {
        if (!word.empty()) {
            words.push_back(Word{word, wordLine});
            word.clear();
        }
    };
    // Blanks in a quote wait until the next character that is not a blank, because a line break
    // later in the run turns the whole run into one blank. With nothing waiting, this adds
    // nothing.
    auto placeQuoteBlanks = [&] {
        if (quoteBlanksBreak) {
            word += ' ';
        } else {
            word += quoteBlanks;
        }
        quoteBlanks.clear();
        quoteBlanksBreak = false;
    };
    // The error goes to the line of the opening quote, and waiting blanks are put into the word.
    // inCommand is left alone, so the command itself is still open afterwards.
    auto unterminatedQuote = [&] {
        report.error(quoteLine, "unterminated quoted argument: the command ends before the "
                                "closing '\"'");
        inQuote = false;
        placeQuoteBlanks();
    };

    for (char c : text) {
        if (inQuote) {
            if (c == '"') {
                placeQuoteBlanks();
                word += c;
                inQuote = false;
                continue;
            }
            if (c == '<' || c == '>' || c == '}') {
                unterminatedQuote();
                // and the character acts as it would outside the quote
            } else if (isBlank(c)) {
                // A '\r' counts as a blank in the run, so a "\r\n" inside a quote still ends up as
                // one blank.
                if (c == '\n') {
                    quoteBlanksBreak = true;
                    ++line;
                } else {
                    quoteBlanks += ' ';
                }
                continue;
            } else {
                placeQuoteBlanks();
                word += c;
                continue;
            }
        }
        if (isBlank(c)) {
            endWord();
            if (c == '\n') {
                ++line;
            }
            continue;
        }
        // Set on the first character only, so a word whose quote runs over several lines keeps the
        // line it began on.
        if (word.empty()) {
            wordLine = line;
        }
        word += c;
        switch (c) {
        // A '<' inside an open command moves commandLine to the newer one without a report;
        // checkCommands reports the one cut short.
        case '<':
            inCommand = true;
            commandLine = line;
            break;
        case '>':
            // A '>' with no command open does not clear lostText: only a complete command makes
            // the text before it show.
            if (inCommand) {
                inCommand = false;
                lostText = false;
            }
            break;
        case '}':
            inCommand = false;
            break;
        case '"':
            // Outside a command a double quote is an ordinary character, and blanks after it split
            // words as usual.
            if (inCommand) {
                inQuote = true;
                quoteLine = line;
            }
            break;
        default:
            break;
        }
        // Runs after the switch, so a '<' has already set inCommand and is not taken for text.
        // lostLine keeps the line of the first such character.
        if (!inCommand && c != '>' && c != '{' && c != '}' && !lostText) {
            lostText = true;
            lostLine = line;
        }
    }
    // A quote opens only inside a command, so text that ends within one gets two errors: this one
    // and the unterminated command below.
    if (inQuote) {
        unterminatedQuote();
    }
    if (inCommand) {
        report.error(commandLine, "unterminated command: the paragraph ends before its '>'");
    } else if (lostText) {
        report.warning(lostLine, "the text after the paragraph's last command is not shown "
                                 "(end the paragraph with <G>)");
    }
    // The last word may have no blank after it to end it.
    endWord();
    return words;
}

// A command whose first character is none of the reader's command letters: the reader
// does nothing for it (a blank before the letter included), so a slip would go unseen.
void warnUnknownCommand(Reporter& report, const std::string& command, int line) {
    static const char kLetters[] = "ABCDEGHJLMNOPQRSTUVWadglmnoprsuv";
    if (command.empty() || std::strchr(kLetters, command[0]) != nullptr) {
        return;
    }
    if (command[0] == ' ' || command[0] == '\t' || command[0] == '\n') {
        report.warning(line, shownCommand(command) +
                                 ": a command's letter comes right after its '<'; the reader "
                                 "does nothing here");
        return;
    }
    report.warning(line, shownCommand(command) + ": the reader knows no command " +
                             std::string(1, command[0]) + " and does nothing here");
}

// The lines vector needs an entry for every character of text, as it is indexed by position. A
// start of npos means that no command is open. A command still open when the text ends gets no
// report here; split reports it.
void checkCommands(Reporter& report, const std::string& text, const std::vector<int>& lines) {
    size_t start = std::string::npos; // the '<' of the command being read
    std::string command;
    // Reads start for the line of the open command, so it must be called before start is changed,
    // and it leaves that change to the caller. The second line is named only when it differs from
    // the first.
    auto neverClosed = [&](size_t at, const char* why) {
        std::string shown = "<" + command;
        if (shown.size() > 40) {
            shown = shown.substr(0, 36) + "...";
        }
        report.error(lines[start],
                     "the command \"" + shown + "\" is never closed: " + why +
                         (lines[at] != lines[start] ? " on line " + std::to_string(lines[at])
                                                    : std::string()) +
                         " before its '>' (the reader drops it)");
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<') {
            if (start != std::string::npos) {
                neverClosed(i, "a '<' starts another command");
            }
            start = i;
            command.clear();
            continue;
        }
        if (start == std::string::npos) {
            continue;
        }
        if (c == '}') {
            neverClosed(i, "a '}' ends it");
            start = std::string::npos;
            continue;
        }
        // A '{' inside a command is left out of the collected text, so it does not count towards
        // the length limit either.
        if (c == '{') {
            continue;
        }
        if (c != '>') {
            command += c;
            continue;
        }
        int line = lines[start];
        warnJoinedWords(report, text, start, i, command, line);
        // 399 characters pass and 400 are an error. The checks below run in either case, so one
        // command can give several findings.
        if (static_cast<int>(command.size()) > kMaxCommandChars) {
            report.error(line, "the command holds " + std::to_string(command.size()) +
                                   " characters (at most " + std::to_string(kMaxCommandChars) +
                                   ")");
        }
        // Quoted labels.
        for (size_t q = command.find('"'); q != std::string::npos;) {
            // Quotes are taken in pairs, and the next search starts past the closing one so that
            // it is not read as an opening. In L"go" q is 1 and end is 4, which gives a label of 2
            // characters. A last quote without a partner ends the loop.
            size_t end = command.find('"', q + 1);
            if (end == std::string::npos) {
                break;
            }
            size_t n = end - q - 1;
            if (static_cast<int>(n) > kMaxLabelChars) {
                report.error(line, "the label holds " + std::to_string(n) +
                                       " characters (at most " + std::to_string(kMaxLabelChars) +
                                       ")");
            }
            q = command.find('"', end + 1);
        }
        checkParentheses(report, command, line);
        warnUnknownCommand(report, command, line);
        // Typed answers.
        if (!command.empty() && command[0] == 'S') {
            // For "S(yes)(no)" the answers span 1 to 5 and 6 to 9, so n is 3 and then 2. An answer
            // without its ')' is measured to the end of the command and is the last one looked at.
            for (size_t p = command.find('('); p != std::string::npos;) {
                size_t end = command.find(')', p + 1);
                if (end == std::string::npos) {
                    end = command.size();
                }
                size_t n = end - p - 1;
                if (static_cast<int>(n) > kMaxAnswerChars) {
                    report.error(line, "the answer \"" + command.substr(p + 1, n) + "\" holds " +
                                           std::to_string(n) + " characters (at most " +
                                           std::to_string(kMaxAnswerChars) + ")");
                }
                p = end < command.size() ? command.find('(', end + 1) : std::string::npos;
            }
        }
        start = std::string::npos;
    }
}

} // namespace detail

// Words are appended to what the vector already holds, even when the result is false. Warnings
// alone leave the result true, since only error() sets failed. The Reporter's paragraph stays 0,
// so these findings name no paragraph.
bool splitWords(const std::string& file, int firstLine, const std::string& text,
                std::vector<std::string>& words, std::vector<Diagnostic>& diagnostics) {
    detail::Reporter report{file, diagnostics};
    for (detail::Word& w : detail::split(report, firstLine, text)) {
        words.push_back(std::move(w.text));
    }
    return !report.failed;
}

} // namespace bookc
