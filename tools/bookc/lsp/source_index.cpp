// The language server's index of a book source: paragraphs, table rows and references.

#include "tools/bookc/lsp/source_index.h"

#include <cctype>

namespace bookc::lsp {

namespace {

// A place in the source: the line from 0 and the column in bytes.
struct Pos {
    int line;
    int column;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Line breaks count as blanks because textOf() joins a paragraph's lines with '\n', and a command
// may run over several of them.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// What a walk through a command's text (after its letter) has seen.
struct CommandState {
    char letter = '\0';
    bool inQuote = false;
    bool labelSeen = false; // a quoted label has closed
    int depth = 0;          // open parentheses
    int plain = 0;          // numbers without a prefix
    int plainAfterLabel = 0;
};

// The kind of a number without a prefix, at this point of a command; false for a number
// that refers to nothing (a state value, a chance).
bool plainKind(const CommandState& s, RefKind& kind) {
    // The counters describe what came before the number in question: walkCommand() asks first and
    // counts afterwards. `kind` may be set even when the answer is false, so it must not be used
    // then.
    switch (s.letter) {
    case 'V':
    case 'v':
        kind = RefKind::PictureRow;
        return s.plain == 0;
    case 'A':
        kind = RefKind::SoundRow;
        return s.plain == 0;
    case 'n':
    case 'p':
        kind = RefKind::Target;
        return s.plain == 0;
    case 'M':
    case 'm':
    case 'g':
        // A label closed earlier means a text button, and the first number after the label is its
        // target. Numbers before the label do not matter here.
        if (s.labelSeen) {
            kind = RefKind::Target;
            return s.plainAfterLabel == 0;
        }
        // A picture button: the picture row, then the target.
        kind = s.plain == 0 ? RefKind::PictureRow : RefKind::Target;
        return s.plain <= 1;
    case 'N':
    case 'Q':
    case 'R':
    case 'r':
        kind = RefKind::Target;
        return s.labelSeen && s.plainAfterLabel == 0;
    case 'L':
    case 'd':
        kind = RefKind::Target;
        // There may be several targets here: any number after the label counts unless it stands in
        // parentheses.
        return s.labelSeen && s.depth == 0;
    case 'S':
        kind = RefKind::Target;
        // No label is needed for this letter; numbers outside parentheses are targets from the
        // start.
        return s.depth == 0;
    default:
        return false;
    }
}

// Walks a command's text (the characters after '<', `at` their places) and appends its
// references; the state at the end is left in `s`.
void walkCommand(const std::string& text, const std::vector<Pos>& at, CommandState& s,
                 std::vector<Reference>* out) {
    s = CommandState{};
    if (text.empty()) {
        return;
    }
    s.letter = text[0];
    auto add = [&](RefKind kind, size_t from, size_t to, size_t digitsFrom) {
        // A null `out` asks for the state alone, as slotAt() does. A Span has a single line, so a
        // reference must begin and end on the same one.
        if (out == nullptr || at[from].line != at[to - 1].line) {
            return;
        }
        Reference r{kind, 0, text.substr(from, to - from), {}};
        // At most nine digits are read: 999999999 fits even a 32-bit long, so stol() cannot
        // overflow. A longer run such as 1234567890 is taken as 123456789, while its text and span
        // keep all its digits.
        r.value = std::stol(text.substr(digitsFrom, std::min<size_t>(to - digitsFrom, 9)));
        // The end is the column after the last character: digits in columns 5 to 7 give the span 5
        // to 8.
        r.span = Span{at[from].line, at[from].column, at[to - 1].column + 1};
        out->push_back(std::move(r));
    };
    size_t i = 1;
    while (i < text.size()) {
        char c = text[i];
        // Nothing within a label is read as a number or a prefix, so "Room 12" adds no reference.
        if (s.inQuote) {
            if (c == '"') {
                s.inQuote = false;
                s.labelSeen = true;
            }
            ++i;
            continue;
        }
        if (c == '"') {
            s.inQuote = true;
            ++i;
            continue;
        }
        if (c == '(' || c == ')') {
            s.depth += c == '(' ? 1 : -1;
            ++i;
            continue;
        }
        // The '$' is a prefix for the button letters alone; in other commands it is passed over
        // and a number after it is read as plain.
        if (c == '%' || c == '*' ||
            (c == '$' && (s.letter == 'M' || s.letter == 'm' || s.letter == 'g'))) {
            size_t d = i + 1;
            // Spaces may stand between the prefix and its number; the reference still begins at
            // the prefix.
            while (d < text.size() && text[d] == ' ') {
                ++d;
            }
            size_t e = d;
            while (e < text.size() && isDigit(text[e])) {
                ++e;
            }
            if (e > d) {
                RefKind kind = c == '%'   ? RefKind::Item
                               : c == '*' ? RefKind::Restart
                                          : RefKind::PictureRow;
                add(kind, i, e, d);
                // A picture given with '$' takes the place of the plain picture row. In <M $4 17>
                // this makes plain 1 before the 17, which is therefore a target.
                if (c == '$') {
                    ++s.plain;
                }
            }
            i = std::max(e, i + 1);
            continue;
        }
        if (isDigit(c)) {
            size_t e = i;
            while (e < text.size() && isDigit(text[e])) {
                ++e;
            }
            RefKind kind;
            if (plainKind(s, kind)) {
                add(kind, i, e, i);
            }
            // The number is counted even when it refers to nothing, since the meaning of the next
            // one depends on its position.
            ++s.plain;
            if (s.labelSeen) {
                ++s.plainAfterLabel;
            }
            i = e;
            continue;
        }
        ++i;
    }
}

// The reader's way through a paragraph's text: '<' starts a command (or starts it again),
// '>' ends it, '}' drops it; inside a command a double quote opens a label that the next
// one closes (as do '<', '>' and '}', which then act as they do outside a label).
struct CommandScanner {
    enum Step { Text, Opened, Inside, Closed, Dropped };
    // This is also the scanner's state: npos means outside a command.
    size_t start = std::string::npos; // the '<' of the command being read
    bool inQuote = false;

    Step feed(char c, size_t i) {
        if (start == std::string::npos) {
            if (c != '<') {
                return Text;
            }
            start = i;
            inQuote = false;
            return Opened;
        }
        // Within a label ordinary characters have no effect; the four marks tested here still do.
        if (inQuote && c != '"' && c != '<' && c != '>' && c != '}') {
            return Inside;
        }
        if (c == '"') {
            inQuote = !inQuote;
        } else if (c == '<') {
            // A '<' before the '>' abandons the command begun earlier, and reading starts again
            // from here.
            start = i;
            inQuote = false;
            return Opened;
        } else if (c == '}') {
            start = std::string::npos;
            return Dropped;
        } else if (c == '>') {
            // `start` is kept so that the caller can cut the command out of the text. Until done()
            // is called, the scanner still counts as inside the command.
            return Closed; // the caller reads the command, then calls done()
        }
        return Inside;
    }
    void done() { start = std::string::npos; }
};

// A paragraph's text as characters with their places, comment lines left out.
struct ParagraphText {
    // `chars` and `at` have the same length: the character at an index came from the place at that
    // index. The places cannot be computed from one another, because comment lines leave gaps.
    std::string chars;
    std::vector<Pos> at;
};

// Takes the lines `first` to `last` inclusive, but stops before stopColumn on stopLine. A stopLine
// of -1 matches no line, so the whole stretch is read.
ParagraphText textOf(const std::vector<std::string>& lines, int first, int last, int stopLine,
                     int stopColumn) {
    ParagraphText t;
    for (int l = first; l <= last && l < static_cast<int>(lines.size()); ++l) {
        const std::string& line = lines[static_cast<size_t>(l)];
        if (!line.empty() && line[0] == '#') {
            continue;
        }
        for (size_t c = 0; c < line.size(); ++c) {
            if (l == stopLine && static_cast<int>(c) >= stopColumn) {
                return t;
            }
            t.chars += line[c];
            t.at.push_back(Pos{l, static_cast<int>(c)});
        }
        // Reached when the stop column is at or past the line's end: the line is taken whole, but
        // without its line break, which comes after the stop.
        if (l == stopLine) {
            return t;
        }
        // The break keeps the last word of a line apart from the first of the next. Its place is
        // the column just past the line's text.
        t.chars += '\n';
        t.at.push_back(Pos{l, static_cast<int>(line.size())});
    }
    return t;
}

// A run of blanks becomes one space, even across calls, because the test looks at the end of what
// was gathered before. Blanks at the very beginning are dropped, and so are braces.
void appendWords(std::string& to, const std::string& text) {
    for (char c : text) {
        if (isBlank(c)) {
            if (!to.empty() && to.back() != ' ') {
                to += ' ';
            }
        } else if (c != '{' && c != '}') {
            to += c;
        }
    }
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}

// The commands of a paragraph: their references, its heading and its first line.
void indexParagraph(const ParagraphText& t, ParagraphInfo& p, std::vector<Reference>& refs) {
    std::string heading;
    std::string first;
    bool inHeading = false;
    bool firstDone = false;
    std::string plain; // text since the last command
    // Text goes to the heading between the H and J commands, otherwise to the first line until
    // that is done. Later text is thrown away, but `plain` is cleared all the same.
    auto flushPlain = [&] {
        if (inHeading) {
            appendWords(heading, plain);
        } else if (!firstDone) {
            appendWords(first, plain);
        }
        plain.clear();
    };
    CommandScanner scan;
    for (size_t i = 0; i < t.chars.size(); ++i) {
        char c = t.chars[i];
        // Asked before feed(), which changes the state. A '<' inside an open command must not
        // flush again, as the text before it was flushed when that command opened.
        bool wasOutside = scan.start == std::string::npos;
        CommandScanner::Step step = scan.feed(c, i);
        if (step == CommandScanner::Text) {
            plain += c;
        } else if (step == CommandScanner::Opened && wasOutside) {
            flushPlain();
        } else if (step == CommandScanner::Closed) {
            size_t start = scan.start;
            std::string command = t.chars.substr(start + 1, i - start - 1);
            // The places are cut with the same bounds as the command's text, between '<' and '>',
            // because walkCommand() indexes both alike.
            std::vector<Pos> at(t.at.begin() + static_cast<std::ptrdiff_t>(start) + 1,
                                t.at.begin() + static_cast<std::ptrdiff_t>(i));
            CommandState s;
            walkCommand(command, at, s, &refs);
            std::string name = trimmed(command);
            if (name == "H") {
                inHeading = true;
            } else if (name == "J") {
                inHeading = false;
            } else if ((name == "U" || name == "P") && !trimmed(first).empty()) {
                firstDone = true;
            } else if (!inHeading && !firstDone && name.size() > 1 && name[0] == 'l') {
                first += "[state]"; // an item's state name, known only when the page shows
            }
            scan.done();
        }
    }
    // The text after the last command is still waiting here. If a command was left open, its '<'
    // has already flushed what came before.
    if (scan.start == std::string::npos) {
        flushPlain();
    }
    p.heading = trimmed(heading);
    p.firstLine = trimmed(first);
    // The three dots are counted in the limit, so the result has exactly kFirstLineChars bytes.
    if (p.firstLine.size() > kFirstLineChars) {
        p.firstLine = p.firstLine.substr(0, kFirstLineChars - 3) + "...";
    }
}

struct Token {
    std::string text;
    int begin;
    int end;
};

// A directive's arguments after its name, with their columns; a quoted text is one.
std::vector<Token> directiveTokens(const std::string& line, size_t from) {
    std::vector<Token> tokens;
    size_t i = from;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        size_t end = i;
        // A quoted argument keeps its quotes and may hold blanks; one that is not closed runs to
        // the end of the line. Thus 3 "old key" 12 gives three tokens.
        if (line[i] == '"') {
            end = line.find('"', i + 1);
            end = end == std::string::npos ? line.size() : end + 1;
        } else {
            while (end < line.size() && !isBlank(line[end])) {
                ++end;
            }
        }
        tokens.push_back(
            Token{line.substr(i, end - i), static_cast<int>(i), static_cast<int>(end)});
        i = end;
    }
    return tokens;
}

// The limit of nine digits lets the callers use stol() without an overflow.
bool isNumber(const std::string& s) {
    return !s.empty() && s.size() <= 9 && s.find_first_not_of("0123456789") == std::string::npos;
}

size_t nameEnd(const std::string& line) {
    // Starts at 1 to skip the '@'. For "@item 3" the result is 5, and the name is the four
    // characters from 1.
    size_t e = 1;
    while (e < line.size() && !isBlank(line[e])) {
        ++e;
    }
    return e;
}

// The argument of a directive that refers to something: its position among the
// arguments and its kind.
bool directiveSlot(const std::string& name, size_t argument, RefKind& kind) {
    // Arguments count from 0, after the directive's name. In @restart 1 "Gate" 40 the 40 is
    // argument 2, a target.
    if ((name == "logo" || name == "title-picture") && argument == 0) {
        kind = RefKind::PictureRow;
        return true;
    }
    if (name == "picture" && argument == 1) {
        kind = RefKind::Bitmap;
        return true;
    }
    if (name == "sound" && argument == 1) {
        kind = RefKind::SoundName;
        return true;
    }
    if ((name == "item" || name == "restart") && argument == 2) {
        kind = RefKind::Target;
        return true;
    }
    return false;
}

} // namespace

const ParagraphInfo* SourceIndex::paragraph(long number) const {
    // The first paragraph with a number wins when it is given twice. The pointer leads into the
    // index's vector and is good while that is unchanged.
    for (const ParagraphInfo& p : paragraphs) {
        if (p.number == number) {
            return &p;
        }
    }
    return nullptr;
}

const Reference* SourceIndex::referenceAt(int line, int column) const {
    for (const Reference& r : references) {
        // The end counts as a hit, so a cursor just after the last digit still finds the number.
        // Where two references touch, the one stored first is returned.
        if (r.span.line == line && r.span.begin <= column && column <= r.span.end) {
            return &r;
        }
    }
    return nullptr;
}

SourceIndex indexSource(const std::string& text) {
    SourceIndex index;
    size_t pos = 0;
    // The test is <= so that a text ending in a line break has a last, empty line, and an empty
    // text has one line: the editor can put its cursor there.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(pos, end - pos);
        // With CRLF line ends the '\r' would otherwise count as a column of the line.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        index.lines.push_back(std::move(line));
        pos = end + 1;
    }
    ParagraphInfo* open = nullptr;
    for (size_t l = 0; l < index.lines.size(); ++l) {
        const std::string& line = index.lines[l];
        int ln = static_cast<int>(l);
        // Lines that are not directives, blank and comment lines among them, extend the open
        // paragraph; before the first paragraph they belong to none.
        if (line.empty() || line[0] != '@') {
            if (open != nullptr) {
                open->lastLine = ln;
            }
            continue;
        }
        // Any directive ends the paragraph. This also means the pointer is not used again after
        // the push_back below, which may move the elements; it is then taken afresh.
        open = nullptr;
        size_t e = nameEnd(line);
        std::string name = line.substr(1, e - 1);
        std::vector<Token> args = directiveTokens(line, e);
        if (name == "paragraph") {
            ParagraphInfo p;
            p.line = ln;
            p.lastLine = ln;
            // A number that is missing, badly formed or followed by more arguments gives -1. The
            // paragraph is kept, so that references in its text are still found.
            p.number = args.size() == 1 && isNumber(args[0].text) ? std::stol(args[0].text) : -1;
            index.paragraphs.push_back(p);
            open = &index.paragraphs.back();
            continue;
        }
        static const std::map<std::string, RefKind> kTables = {{"picture", RefKind::PictureRow},
                                                               {"sound", RefKind::SoundRow},
                                                               {"item", RefKind::Item},
                                                               {"restart", RefKind::Restart}};
        auto table = kTables.find(name);
        if (table != kTables.end() && !args.empty() && isNumber(args[0].text)) {
            // emplace() leaves an existing entry alone, so for a row given twice the first line is
            // the definition.
            index.rowLines[table->second].emplace(std::stol(args[0].text), ln);
        }
        for (size_t a = 0; a < args.size(); ++a) {
            RefKind kind;
            if (directiveSlot(name, a, kind) &&
                (kind == RefKind::SoundName || isNumber(args[a].text))) {
                long value = kind == RefKind::SoundName ? 0 : std::stol(args[a].text);
                index.references.push_back(
                    Reference{kind, value, args[a].text, Span{ln, args[a].begin, args[a].end}});
            }
        }
    }
    // Done in a second pass, when each paragraph's last line is known. The text begins on the line
    // after the directive.
    for (ParagraphInfo& p : index.paragraphs) {
        ParagraphText t = textOf(index.lines, p.line + 1, p.lastLine, -1, 0);
        indexParagraph(t, p, index.references);
    }
    return index;
}

Slot slotAt(const SourceIndex& index, int line, int column) {
    Slot slot;
    if (line < 0 || line >= static_cast<int>(index.lines.size())) {
        return slot;
    }
    const std::string& text = index.lines[static_cast<size_t>(line)];
    column = std::max(0, std::min(column, static_cast<int>(text.size())));
    int typedFrom = column;
    // Walks back over what has been typed. In a directive, capitals and underscores belong to it
    // as well, so that a sound name is replaced whole; in a command they would swallow its letter.
    while (typedFrom > 0 &&
           (isDigit(text[static_cast<size_t>(typedFrom - 1)]) ||
            (text[0] == '@' && std::isupper(static_cast<unsigned char>(
                                   text[static_cast<size_t>(typedFrom - 1)])) != 0) ||
            (text[0] == '@' && text[static_cast<size_t>(typedFrom - 1)] == '_'))) {
        --typedFrom;
    }
    slot.typedFrom = typedFrom;
    if (!text.empty() && text[0] == '@') {
        size_t e = nameEnd(text);
        // The cursor is still at the directive's name, where no argument can be completed.
        if (static_cast<size_t>(column) <= e) {
            return slot;
        }
        std::string name = text.substr(1, e - 1);
        std::vector<Token> before =
            directiveTokens(text.substr(0, static_cast<size_t>(typedFrom)), e);
        slot.any = directiveSlot(name, before.size(), slot.kind);
        return slot;
    }
    const ParagraphInfo* p = nullptr;
    for (const ParagraphInfo& q : index.paragraphs) {
        // The directive's own line is excluded. Paragraphs do not overlap, so at most one matches.
        if (q.line < line && line <= q.lastLine) {
            p = &q;
        }
    }
    if (p == nullptr || (!text.empty() && text[0] == '#')) {
        return slot;
    }
    // The digits being typed are left out, so that they do not count as a number already given.
    ParagraphText t = textOf(index.lines, p->line + 1, line, line, typedFrom);
    // The command the cursor stands in, if any.
    CommandScanner scan;
    for (size_t i = 0; i < t.chars.size(); ++i) {
        // Commands that end before the cursor are closed off; what is left in `start` is the one
        // still open.
        if (scan.feed(t.chars[i], i) == CommandScanner::Closed) {
            scan.done();
        }
    }
    size_t start = scan.start;
    // Nothing is offered outside a command, in a label, or straight after '<', where the letter
    // that gives numbers their meaning is still missing.
    if (start == std::string::npos || scan.inQuote || start + 1 >= t.chars.size()) {
        return slot;
    }
    std::string command = t.chars.substr(start + 1);
    // The size test keeps the command's letter from being taken for a prefix.
    char prefix = command.size() > 1 ? command.back() : '\0';
    if (prefix == '%' || prefix == '*' || prefix == '$') {
        command.pop_back();
    }
    std::vector<Pos> at(t.at.begin() + static_cast<std::ptrdiff_t>(start) + 1,
                        t.at.begin() + static_cast<std::ptrdiff_t>(start) + 1 +
                            static_cast<std::ptrdiff_t>(command.size()));
    CommandState s;
    // Without a list to fill, the walk just counts what precedes the cursor.
    walkCommand(command, at, s, nullptr);
    if (s.inQuote) {
        return slot;
    }
    if (prefix == '%') {
        slot.any = true;
        slot.kind = RefKind::Item;
    } else if (prefix == '*') {
        slot.any = true;
        slot.kind = RefKind::Restart;
    } else if (prefix == '$') {
        slot.any = s.letter == 'M' || s.letter == 'm' || s.letter == 'g';
        slot.kind = RefKind::PictureRow;
    } else if (!command.empty() && (command.size() == 1 || isBlank(command.back()))) {
        slot.any = plainKind(s, slot.kind);
    }
    return slot;
}

} // namespace bookc::lsp
