// The shape of a book's story, from every command run alone on a reader.

#include "tools/bookc/story.h"

#include <cstring>
#include <memory>

#include "platform/headless/headless.h"
#include "shell/reader.h"
#include "tools/bookc/preview.h"

namespace bookc {

namespace {

// ---- Conditions in words ----------------------------------------------------------------

struct Condition {
    // Supplies the names of items and states. It is a reference, so the book must outlive the
    // parser.
    const CompiledBook& book;
    std::string text;
    // The read position, shared by the parsing methods. It only moves forward, and even peek()
    // moves it past characters it skips.
    size_t at = 0;
    // Once set it stays set; the parse may run on, but describeCondition then drops its phrase and
    // returns the condition as written.
    bool failed = false;

    // The next character that means something to the evaluator; 0 at the end.
    char peek() {
        // Letters and blanks outside this list are passed over, so they may stand between the
        // parts of a condition. The position is left on the character returned.
        while (at < text.size() && std::strchr("()!&|%=xyX0123456789", text[at]) == nullptr) {
            ++at;
        }
        return at < text.size() ? text[at] : '\0';
    }
    // A mismatch marks the parse as failed and leaves the position where it is.
    bool take(char c) {
        if (peek() != c) {
            failed = true;
            return false;
        }
        ++at;
        return true;
    }
    long number() {
        if (peek() < '0' || peek() > '9') {
            failed = true;
            return 0;
        }
        long n = 0;
        // The digits must be adjacent. Reading stops once n has reached 100000, so the largest
        // result is 999999 and the multiplication cannot overflow.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && n < 100000) {
            n = n * 10 + (text[at] - '0');
            ++at;
        }
        return n;
    }
    // An index outside the book's items gives "item 7" in place of a name, so a condition on an
    // unknown item can still be put into words.
    std::string item(long i) const {
        return i >= 0 && static_cast<size_t>(i) < book.items.size()
                   ? book.items[static_cast<size_t>(i)].name
                   : "item " + std::to_string(i);
    }
    // Falls back to "state 2" when either the item or the name of that state is missing.
    std::string state(long i, long v) const {
        if (i >= 0 && static_cast<size_t>(i) < book.items.size()) {
            const ItemSource& it = book.items[static_cast<size_t>(i)];
            if (v >= 0 && static_cast<size_t>(v) < it.stateNames.size()) {
                return it.stateNames[static_cast<size_t>(v)];
            }
        }
        return "state " + std::to_string(v);
    }

    // A phrase and whether it is a joined one ('&', '|', 0 for a single test).
    struct Phrase {
        std::string text;
        char join = 0;
    };

    // Reads a single test: X%3 or %3X for an item held, or %3 followed by =, x or y and a state.
    // If item 3 is Lantern and its state 1 is "lit", %3=1 becomes "Lantern is lit" and %3x1
    // becomes "Lantern beyond lit".
    Phrase test() {
        if (peek() == 'X') {
            ++at;
            take('%');
            return Phrase{item(number()) + " held"};
        }
        take('%');
        long i = number();
        char op = peek();
        if (op == 'X') {
            ++at;
            return Phrase{item(i) + " held"};
        }
        if (op != '=' && op != 'x' && op != 'y') {
            failed = true;
            return {};
        }
        ++at;
        std::string right;
        // A percent sign on the right compares with another item's state instead of a fixed one,
        // so %3=%4 reads "Lantern is the state of Door" when item 4 is Door.
        if (peek() == '%') {
            ++at;
            right = "the state of " + item(number());
        } else {
            right = state(i, number());
        }
        const char* verb = op == '=' ? " is " : op == 'x' ? " beyond " : " before ";
        return Phrase{item(i) + verb + right};
    }

    // Reads an operand: a part in parentheses, or '!' before another operand. Where it can, the
    // negation is worked into the phrase, so !(X%3) becomes "Lantern not held" and not "not
    // (Lantern held)".
    Phrase unary() {
        if (peek() == '!') {
            ++at;
            Phrase p = unary();
            size_t held = p.text.rfind(" held");
            // " held" must be the very end of a single test, because the same letters may also
            // stand inside an item's name.
            if (p.join == 0 && held != std::string::npos && held + 5 == p.text.size()) {
                return Phrase{p.text.substr(0, held) + " not held"};
            }
            size_t is = p.text.find(" is ");
            if (p.join == 0 && is != std::string::npos) {
                return Phrase{p.text.substr(0, is) + " is not " + p.text.substr(is + 4)};
            }
            return Phrase{"not (" + p.text + ")"};
        }
        if (!take('(')) {
            return {};
        }
        // Inside the parentheses another '(' or '!' means a nested expression; anything else is a
        // single test.
        Phrase p = peek() == '(' || peek() == '!' ? expression() : test();
        take(')');
        return p;
    }

    // Joins operands strictly from left to right, with no precedence between '&' and '|'. The loop
    // also stops on failure, so a broken condition cannot go on collecting operands.
    Phrase expression() {
        Phrase left = unary();
        while (!failed && (peek() == '&' || peek() == '|')) {
            char op = text[at++];
            Phrase right = unary();
            auto part = [&](const Phrase& p) {
                // A joined operand gets parentheses only when its operator differs from the one
                // joining it now: a & b & c reads "a and b and c", but a & b | c reads "(a and b)
                // or c".
                return p.join != 0 && p.join != op ? "(" + p.text + ")" : p.text;
            };
            left = Phrase{part(left) + (op == '&' ? " and " : " or ") + part(right), op};
        }
        return left;
    }
};

// ---- The commands of a paragraph --------------------------------------------------------

struct Event {
    bool brace; // a '}'; else a complete command
    std::string text;
    int line;
};

// The commands of a paragraph's assembled text as the scanner collects them when it reads
// them all, and the '}' that end skipping: '<' starts (or restarts) a command, '}' abandons
// it, '{' is left out of it, '>' ends it.
std::vector<Event> eventsOf(const SourceParagraph& p) {
    // A command may be spread over several words: "<O" and "(X%3)>" give the command text "O
    // (X%3)".
    std::vector<Event> events;
    std::string text;
    std::vector<int> lines;
    for (size_t w = 0; w < p.words.size(); ++w) {
        text += p.words[w];
        text += ' ';
        // Keeps one source line for each character of the text, the added blank included, so that
        // lines[i] matches text[i] in the loop below.
        lines.insert(lines.end(), p.words[w].size() + 1, p.wordLines[w]);
    }
    bool open = false;
    Event current{false, "", 0};
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '}') {
            open = false;
            // The '}' is reported even when no command was being collected, because it also closes
            // conditions that are open in analyseStory.
            events.push_back(Event{true, "", lines[i]});
        } else if (c == '<') {
            open = true;
            // The line is that of the '<', so a command that spans source lines is reported where
            // it starts. Text collected since an earlier '<' is thrown away.
            current = Event{false, "", lines[i]};
        } else if (!open) {
            continue;
        } else if (c == '>') {
            events.push_back(current);
            open = false;
        } else if (c != '{') {
            current.text += c;
        }
    }
    // A command still without its '>' at the end of the paragraph produces no event.
    return events;
}

// The heading between <H> and <J>, its commands left out (<a> is a blank, <l> a state).
std::string headingOf(const SourceParagraph& p) {
    std::string text;
    for (const std::string& w : p.words) {
        text += w + ' ';
    }
    size_t h = text.find("<H>");
    if (h == std::string::npos) {
        return "";
    }
    size_t j = text.find("<J>", h);
    // The 3 is the length of "<H>". Without a <J> the heading runs to the end of the paragraph.
    std::string inner = text.substr(h + 3, j == std::string::npos ? std::string::npos : j - h - 3);
    std::string out;
    bool inCommand = false;
    for (char c : inner) {
        if (c == '<') {
            inCommand = true;
        } else if (c == '>') {
            inCommand = false;
        } else if (!inCommand && c != '{' && c != '}') {
            // Drops leading blanks and folds a run of blanks into one, which also closes the gaps
            // that left-out commands leave behind.
            if (c != ' ' || (!out.empty() && out.back() != ' ')) {
                out += c;
            }
        }
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

// The condition of an O or o command: its text after the letter and one blank.
std::string conditionText(const std::string& command) {
    // The command must not be empty, as substr(1) would throw; the callers have already found the
    // letter O or o at its start.
    std::string s = command.substr(1);
    if (!s.empty() && s[0] == ' ') {
        s.erase(0, 1);
    }
    return s;
}

// A phrase of describeCondition turned round: "Lantern held" becomes "Lantern not held",
// "Lantern is lit" "Lantern is not lit", anything joined "not (...)".
std::string negated(const std::string& phrase) {
    // This works on the finished words and not on the condition, so a joined phrase is recognised
    // by its " and " or " or ".
    bool joined =
        phrase.find(" and ") != std::string::npos || phrase.find(" or ") != std::string::npos;
    if (!joined && phrase.size() > 5 && phrase.compare(phrase.size() - 5, 5, " held") == 0 &&
        phrase.find(" not held") == std::string::npos) {
        return phrase.substr(0, phrase.size() - 5) + " not held";
    }
    size_t is = phrase.find(" is ");
    // A phrase that already says "is not" is left to the last line, which gives "not (Lantern is
    // not lit)".
    if (!joined && is != std::string::npos && phrase.compare(is, 8, " is not ") != 0) {
        return phrase.substr(0, is) + " is not " + phrase.substr(is + 4);
    }
    return "not (" + phrase + ")";
}

// None of the conditions of a chain held: each turned round, joined by "and".
std::string noneOf(const std::vector<std::string>& chain) {
    // "Lantern held" and "Door is open" give "Lantern not held and Door is not open"; an empty
    // chain gives an empty string.
    std::string s;
    for (const std::string& c : chain) {
        s += (s.empty() ? "" : " and ") + negated(c);
    }
    return s;
}

// A band of one number is written alone: 1 to 1 of 20 is "1 of 20", and 1 to 12 is "1-12 of 20".
std::string bandText(int from, int to, int of) {
    return (from == to ? std::to_string(from) : std::to_string(from) + "-" + std::to_string(to)) +
           " of " + std::to_string(of);
}

} // namespace

// Puts a condition into words. One with nothing the evaluator reads is "never", and one that does
// not parse, or has something left after the expression, comes back as it was written.
std::string describeCondition(const CompiledBook& book, const std::string& condition) {
    Condition c{book, condition};
    if (c.peek() == '\0') {
        return "never";
    }
    Condition::Phrase p = c.expression();
    if (c.failed || c.peek() != '\0') {
        return condition;
    }
    return p.text;
}

// Relies on the fixed paragraphs having consecutive numbers from the beginning page to the hints
// page, both ends included.
bool isFixedPage(int16_t number) {
    return number >= qm::kBeginningParagraph && number <= qm::kHintsParagraph;
}

// Returns null for a number without a page. The pointer leads into the model's vector, so it holds
// only while no page is added.
const StoryPage* StoryModel::page(int16_t number) const {
    auto it = byNumber.find(number);
    return it == byNumber.end() ? nullptr : &pages[it->second];
}

// Runs the commands of each paragraph one at a time on a single reader and reads off what each one
// left: hotwords, pictures, sounds, messages and Next or Prev. It then works on the collected
// pages alone. Restart choices get their branches first, because the searches for reachable pages
// follow branches; the story path comes after that, as it needs to know which items can be held.
StoryModel analyseStory(const CompiledBook& book) {
    StoryModel model;
    const qm::Book& b = book.book;
    PreviewSession session(book);
    // Every restart point recorded, so that u makes its hotword.
    for (int16_t i = 0; i < b.restartPointCount && i < qm::kMaxRestartPoints; ++i) {
        qm::saveRestartPoint(session.reader().story, i, 2);
    }
    // Opening gives the reader its main window. The page built here does not matter, because it is
    // cleared before the first command runs.
    session.open(1 <= b.text.paragraphCount ? 1 : 0);
    qm::Reader& r = session.reader();
    qm::HeadlessPlatform& platform = session.platform();

    // Adds each row that shows the bitmap, so two rows sharing one picture both count as used.
    auto rowsOfBitmap = [&](int32_t id, std::set<int16_t>& into) {
        for (int16_t row = 0; row < b.pictureCount; ++row) {
            if (b.pictures[row].bitmapId == id) {
                into.insert(row);
            }
        }
    };
    auto rowsOfSound = [&](const char* name, std::set<int16_t>& into) {
        for (int16_t row = 0; row < b.soundCount; ++row) {
            if (std::strcmp(b.sounds[row], name) == 0) {
                into.insert(row);
            }
        }
    };

    for (const SourceParagraph& p : book.sourceParagraphs) {
        StoryPage page;
        page.number = p.number;
        page.line = p.line;
        page.heading = headingOf(p);
        page.empty = p.words.empty();
        // Commands run as if this page were on show, which lets a restart point recorded here be
        // recognised by its paragraph index.
        r.state.currentParagraph = p.number;

        // The conditions open since the last '}', and the chain of O and o before them.
        std::vector<std::string> open;
        // Runs in step with `open`, with a shorter wording: "else if ..." where `open` spells out
        // the earlier conditions that failed.
        std::vector<std::string> openBrief;
        std::vector<std::string> chain;
        bool chainStarted = false;
        for (const Event& e : eventsOf(p)) {
            if (e.brace) {
                // Only the open conditions end here. The chain is kept, so that an o or E after
                // the '}' still refers to the O before it.
                open.clear();
                openBrief.clear();
                continue;
            }
            std::string governing;
            for (const std::string& c : open) {
                // Conditions pile up until the next '}', so a command after two of them is listed
                // under both, with a comma between.
                governing += (governing.empty() ? "" : ", ") + c;
            }
            std::string brief;
            for (const std::string& c : openBrief) {
                brief += (brief.empty() ? "" : ", ") + c;
            }
            StoryCommand command{e.text, e.line, governing, {}};
            char letter = e.text.empty() ? '\0' : e.text[0];

            // Each command starts from an empty page, so what is found afterwards is its own work.
            // The controls are destroyed first, while their counts still stand, and the counts are
            // set to zero after that.
            qm::destroyPageControls(r);
            r.controls.buttonCount = 0;
            r.controls.fieldCount = 0;
            r.controls.provisionalY = 0;
            r.displayList.count = 0;
            r.textPool.count = 0;
            r.buildBold = 0;
            r.hotwords.hotwordCount = 0;
            r.state.nextTarget.kind = qm::kTargetNone;
            r.state.prevTarget.kind = qm::kTargetNone;
            qm::MarkupScanner& s = r.scanner;
            s.wordLength = 0;
            s.wordBuffer[0] = '\0';
            s.headingCapture = 0;
            s.lastCondition = 0; // so that o and E are tried too
            // Cuts the command to the buffer's size less one, which leaves room for the NUL that
            // memcpy does not add.
            size_t n = std::min(e.text.size(), static_cast<size_t>(qm::kCommandBufferSize - 1));
            std::memcpy(s.commandBuffer, e.text.data(), n);
            s.commandBuffer[n] = '\0';
            s.commandLength = static_cast<int16_t>(n);
            s.commandOverflowShown = 0;
            // With nothing held beforehand, an item that is held after the command must have been
            // taken by it.
            for (int16_t i = 0; i < r.story.itemCount; ++i) {
                r.story.items[i].value = 0;
                r.story.items[i].held = 0;
            }
            // Clearing the log last also removes the calls made while the old controls were
            // destroyed, so the whole log from call 0 belongs to this command.
            platform.clearLog();

            qm::executeCommand(r);

            for (int32_t i = 0; i < platform.callCount(); ++i) {
                const qm::Call& call = platform.call(i);
                if (call.kind == qm::CallKind::MessageBox) {
                    command.messages.push_back(call.text);
                } else if (call.kind == qm::CallKind::PlaySound) {
                    rowsOfSound(call.text, page.soundsPlayed);
                } else if (call.kind == qm::CallKind::LoadBitmap) {
                    rowsOfBitmap(call.id, page.picturesShown); // a picture button
                }
            }
            for (int i = 0; i < r.displayList.count; ++i) {
                if (r.displayList.items[i].kind == qm::kItemPicture) {
                    // For a picture in the text the display list gives the bitmap id, while
                    // picture buttons are found through their loads in the log above.
                    rowsOfBitmap(r.displayList.items[i].value, page.picturesShown);
                }
            }
            if (letter == 'N') {
                for (int16_t i = 0; i < r.story.itemCount; ++i) {
                    if (r.story.items[i].held != 0) {
                        page.itemsTaken.insert(i); // taken at once
                    }
                }
            }
            if (letter == 's') {
                for (int16_t i = 0; i < r.story.restartPointCount; ++i) {
                    if (r.story.restartPoints[i].paragraphIndex == p.number - 1 &&
                        r.story.restartPoints[i].saved != 0) {
                        page.restartsRecorded.insert(i);
                    }
                }
                // Every restart point recorded again, at the beginning, for the next u.
                for (int16_t i = 0; i < r.story.restartPointCount; ++i) {
                    qm::saveRestartPoint(r.story, i, 2);
                }
            }
            // strchr also finds the terminating NUL of its string, so an empty command would count
            // as a hotword without the second test.
            if (std::strchr("MgmNQRrLdSu", letter) != nullptr && letter != '\0') {
                ++page.hotwordCommands;
            }

            // Capped at the size of the record table before the records are read.
            int count = std::min<int>(r.hotwords.hotwordCount, qm::kMaxHotwords);
            for (int h = 0; h < count; ++h) {
                const qm::Hotword& hw = r.hotwords.records[h];
                StoryChoice choice;
                choice.kind = hw.kind;
                choice.subject = hw.subject;
                choice.amount = hw.amount;
                choice.line = e.line;
                choice.command = e.text;
                choice.condition = governing;
                choice.brief = brief;
                if (hw.controlId >= qm::kHotwordButtonIdBase) {
                    // Button identifiers count up from the base, so with a base of 5000 the
                    // identifier 5003 means button 3. Smaller identifiers belong to answer fields,
                    // which have no label here.
                    int index = hw.controlId - qm::kHotwordButtonIdBase;
                    if (index < r.controls.buttonCount) {
                        const qm::HotwordButton& button = r.controls.buttons[index];
                        if (button.bitmap != 0) {
                            std::set<int16_t> rows;
                            // The button keeps a handle only, so the newest load that returned
                            // this handle supplies the bitmap id, and that gives the picture row.
                            for (int32_t i = platform.callCount() - 1; i >= 0; --i) {
                                const qm::Call& c = platform.call(i);
                                if (c.kind == qm::CallKind::LoadBitmap &&
                                    c.handle == button.bitmap) {
                                    rowsOfBitmap(c.id, rows);
                                    break;
                                }
                            }
                            // The set is ordered, so the label names the lowest of the rows that
                            // share the picture.
                            choice.label = rows.empty()
                                               ? std::string("picture")
                                               : "picture " + std::to_string(*rows.begin());
                        } else {
                            choice.label = button.text;
                        }
                    }
                }
                if (hw.kind == 'u') {
                    // Its button shows only while its restart point is recorded.
                    std::string recorded =
                        "if restart point " + std::to_string(hw.subject) + " is recorded";
                    choice.condition += (choice.condition.empty() ? "" : ", ") + recorded;
                    choice.brief += (choice.brief.empty() ? "" : ", ") + recorded;
                }
                switch (hw.kind) {
                case 'N':
                    page.itemsTaken.insert(hw.subject);
                    choice.branches.push_back(Branch{hw.target, ""});
                    break;
                case 'u':
                    break; // its branches are filled in below, once every page is known
                case 'L': {
                    // The amount is held within 0 to 20. An amount of 12 gives "1-12 of 20" for
                    // the target and "13-20 of 20" for the fallback; 0 leaves the fallback alone,
                    // and 20 the target alone.
                    int p1 = std::max(0, std::min(20, static_cast<int>(hw.amount)));
                    if (p1 > 0) {
                        choice.branches.push_back(Branch{hw.target, bandText(1, p1, 20)});
                    }
                    if (p1 < 20) {
                        choice.branches.push_back(
                            Branch{hw.fallbackTarget, bandText(p1 + 1, 20, 20)});
                    }
                    break;
                }
                case 'd': {
                    // The bands as the reader compares them: signed 8-bit thresholds.
                    int t1 = static_cast<int16_t>(hw.amount);
                    int t2 = static_cast<int8_t>(hw.threshold2);
                    int t3 = static_cast<int8_t>(hw.threshold3);
                    int low = 1;
                    // Adds the band from `low` up to the threshold and moves `low` past it.
                    // Thresholds 30 and 70 give 1-30, 31-70 and, for the fallback, 71-100. A
                    // threshold below `low`, such as a byte of 200 read as -56, adds no branch and
                    // leaves `low` as it was.
                    auto band = [&](int upTo, int16_t target) {
                        int high = std::min(upTo, 100);
                        if (high >= low) {
                            choice.branches.push_back(Branch{target, bandText(low, high, 100)});
                            low = high + 1;
                        }
                    };
                    band(t1, hw.target);
                    if (hw.threshold2 != 0) {
                        band(t2, hw.target2);
                    }
                    if (hw.threshold3 != 0) {
                        band(t3, hw.target3);
                    }
                    // The fallback takes what is left up to 100, which is nothing when an earlier
                    // threshold has already reached 100.
                    band(100, hw.fallbackTarget);
                    break;
                }
                case 'S':
                    choice.label = "";
                    for (const auto& [answer, target] :
                         {std::pair{hw.answer1, hw.target}, std::pair{hw.answer2, hw.target2},
                          std::pair{hw.answer3, hw.target3}}) {
                        // An unused answer is empty and gives no branch; a used one becomes the
                        // branch's condition, in quotes.
                        if (answer[0] != '\0') {
                            choice.branches.push_back(
                                Branch{target, std::string("\"") + answer + "\""});
                        }
                    }
                    choice.branches.push_back(Branch{hw.fallbackTarget, "anything else"});
                    break;
                default:
                    choice.branches.push_back(Branch{hw.target, ""});
                    break;
                }
                page.choices.push_back(choice);
            }
            for (const auto& [target, kind] :
                 {std::pair{r.state.nextTarget, 'n'}, std::pair{r.state.prevTarget, 'p'}}) {
                // Both targets were set to none before the command ran, so a paragraph here was
                // set by this command. Targets that are screens are not paragraphs of the book and
                // make no choice.
                if (target.kind == qm::kTargetParagraph) {
                    StoryChoice choice;
                    choice.kind = kind;
                    choice.label = kind == 'n' ? "Next" : "Prev";
                    choice.line = e.line;
                    choice.command = e.text;
                    choice.condition = governing;
                    choice.brief = brief;
                    choice.branches.push_back(Branch{target.value, ""});
                    page.choices.push_back(choice);
                }
            }

            // The command's own region, up to the next '}', stands under its condition.
            if (letter == 'O') {
                // Conditions are opened after the command's own choices are stored, so a command
                // is not listed under the condition it opens itself. An O also starts a new chain
                // and forgets the earlier one.
                std::string c = describeCondition(book, conditionText(e.text));
                chain.assign(1, c);
                chainStarted = true;
                open.push_back("if " + c);
                openBrief.push_back("if " + c);
                page.conditional = true;
            } else if (letter == 'o' || letter == 'E') {
                page.conditional = true;
                if (!chainStarted) {
                    open.push_back("never (no <O> before it)");
                    openBrief.push_back("never");
                } else if (letter == 'o') {
                    std::string c = describeCondition(book, conditionText(e.text));
                    // After an O on "Lantern held", an o on "Door is open" reads "if Door is open
                    // and Lantern not held". The chain is extended only afterwards, so the
                    // condition is not negated against itself.
                    open.push_back("if " + c + " and " + noneOf(chain));
                    openBrief.push_back("else if " + c);
                    chain.push_back(c);
                } else {
                    // An E negates the whole chain and does not extend it.
                    open.push_back("if " + noneOf(chain));
                    openBrief.push_back("else");
                }
            } else if (letter == 'u') {
                page.conditional = true;
                // The restart point: the number after the '*'.
                size_t star = e.text.find('*');
                long index = 0;
                // Without a '*' the loop starts at the end and the index stays 0. The limit stops
                // the digits at 99999 at most, which keeps the number in range.
                for (size_t i = star == std::string::npos ? e.text.size() : star + 1;
                     i < e.text.size() && e.text[i] >= '0' && e.text[i] <= '9' && index < 10000;
                     ++i) {
                    index = index * 10 + (e.text[i] - '0');
                }
                open.push_back("if restart point " + std::to_string(index) + " is recorded");
                openBrief.push_back(open.back());
            }
            page.commands.push_back(std::move(command));
        }
        // The position is taken before the page is added, so it is the page's own index. If a
        // number occurs twice, the later page is the one found by number.
        model.byNumber[p.number] = model.pages.size();
        model.pages.push_back(std::move(page));
    }

    // Where each restart point leads: where it starts in the table, and every page that
    // records it.
    std::vector<std::set<int32_t>> restartTargets(book.restartPoints.size());
    for (size_t i = 0; i < book.restartPoints.size(); ++i) {
        restartTargets[i].insert(book.restartPoints[i].paragraphIndex);
    }
    // This needs the finished list of pages, because a restart point may be used on a page that
    // stands before the one recording it.
    for (const StoryPage& page : model.pages) {
        for (int16_t i : page.restartsRecorded) {
            if (static_cast<size_t>(i) < restartTargets.size()) {
                restartTargets[static_cast<size_t>(i)].insert(page.number - 1);
            }
        }
    }
    for (StoryPage& page : model.pages) {
        for (StoryChoice& c : page.choices) {
            if (c.kind == 'u' && c.subject >= 0 &&
                static_cast<size_t>(c.subject) < restartTargets.size()) {
                // The targets are a set of paragraph indexes, so a point recorded twice at the
                // same place gives one branch.
                for (int32_t index : restartTargets[static_cast<size_t>(c.subject)]) {
                    c.branches.push_back(Branch{index, ""});
                }
            }
        }
    }

    // What can be reached: the beginning and the menu's pages, then every choice from a
    // page reached, and the page of every item that a page reached lets the reader take.
    model.itemCanBeHeld.assign(book.items.size(), false);
    for (size_t i = 0; i < book.items.size(); ++i) {
        model.itemCanBeHeld[i] = book.items[i].name == "Character"; // always in the inventory
    }
    std::vector<int16_t> work = {qm::kBeginningParagraph, qm::kRestartParagraph,
                                 qm::kObjectiveParagraph, qm::kCreditsParagraph,
                                 qm::kInventoryParagraph, qm::kHintsParagraph};
    auto reach = [&](int32_t number) {
        // Numbers outside the paragraph table are dropped, and a page enters the work list only
        // when it is first reached. This is what ends the search when pages lead back to each
        // other.
        if (number >= 1 && number <= b.text.paragraphCount &&
            model.reachable.insert(static_cast<int16_t>(number)).second) {
            work.push_back(static_cast<int16_t>(number));
        }
    };
    // The starting pages are moved out and passed through reach(), so that they too are checked
    // and marked as reached before they are worked on.
    std::vector<int16_t> roots = work;
    work.clear();
    for (int16_t root : roots) {
        reach(root);
    }
    auto holdable = [&](size_t i) {
        if (i < model.itemCanBeHeld.size()) {
            model.itemCanBeHeld[i] = true;
        }
    };
    for (size_t i = 0; i < model.itemCanBeHeld.size(); ++i) {
        if (model.itemCanBeHeld[i]) {
            reach(book.items[i].paragraphIndex + 1);
        }
    }
    while (!work.empty()) {
        int16_t number = work.back();
        work.pop_back();
        const StoryPage* page = model.page(number);
        // A number inside the table may have no source paragraph; it stays marked as reached but
        // leads no further.
        if (page == nullptr) {
            continue;
        }
        for (const StoryChoice& c : page->choices) {
            for (const Branch& branch : c.branches) {
                reach(branch.index + 1);
            }
        }
        for (int16_t i : page->itemsTaken) {
            auto item = static_cast<size_t>(i);
            // An item's flag turns true once, so its page is added the first time a reached page
            // offers the item.
            if (item < model.itemCanBeHeld.size() && !model.itemCanBeHeld[item]) {
                holdable(item);
                reach(book.items[item].paragraphIndex + 1);
            }
        }
    }

    // The pages reached on the story path: from the beginning, through every choice but a
    // side trip (g); the menu's pages and the inventory are side trips, from which m and u
    // (and the Rtrn icon) lead back onto the story path, and every other choice stays aside.
    {
        // A page can be visited once on the story path and once aside, because the same choice
        // then leads on differently. Remembering the pair allows both visits and still ends on
        // loops.
        std::set<std::pair<int16_t, bool>> seen; // page, on the story path
        std::vector<std::pair<int16_t, bool>> todo = {{qm::kBeginningParagraph, true}};
        for (int16_t p : {qm::kRestartParagraph, qm::kObjectiveParagraph, qm::kCreditsParagraph}) {
            todo.emplace_back(p, false);
        }
        for (size_t i = 0; i < model.itemCanBeHeld.size(); ++i) {
            if (model.itemCanBeHeld[i]) {
                // The pages of items that can be held start aside. The flags are complete here
                // because the search above has finished.
                todo.emplace_back(static_cast<int16_t>(book.items[i].paragraphIndex + 1), false);
            }
        }
        while (!todo.empty()) {
            auto [number, story] = todo.back();
            todo.pop_back();
            if (number < 1 || number > b.text.paragraphCount ||
                !seen.insert({number, story}).second) {
                continue;
            }
            if (story) {
                model.alongTheStory.insert(number);
            }
            const StoryPage* page = model.page(number);
            if (page == nullptr) {
                continue;
            }
            for (const StoryChoice& c : page->choices) {
                // A g leads aside, m and u lead back onto the story path, and other kinds stay on
                // the path the page was reached by.
                bool next = c.kind == 'g' ? false : (c.kind == 'm' || c.kind == 'u') ? true : story;
                for (const Branch& branch : c.branches) {
                    todo.emplace_back(static_cast<int16_t>(branch.index + 1), next);
                }
            }
        }
    }

    // Endings: a story page whose every way on leads back to the beginning or to the
    // restart page (or to a restart point).
    std::set<int16_t> itemPages;
    for (const ItemSource& item : book.items) {
        itemPages.insert(static_cast<int16_t>(item.paragraphIndex + 1));
    }
    for (StoryPage& page : model.pages) {
        // Fixed pages, item pages and empty pages are not judged, so their ending and dead-end
        // marks keep their initial values.
        if (isFixedPage(page.number) || itemPages.count(page.number) != 0 || page.empty) {
            continue;
        }
        bool onward = false;
        for (const StoryChoice& c : page.choices) {
            for (const Branch& branch : c.branches) {
                int32_t number = branch.index + 1;
                // One branch to another page is enough to make the page lead onward. A u is left
                // out even though its branches name pages, since it returns to a point already
                // recorded.
                onward = onward || (c.kind != 'u' && number != qm::kBeginningParagraph &&
                                    number != qm::kRestartParagraph);
            }
        }
        // The two marks exclude each other: a dead end has no choices at all, while an ending has
        // choices but none that leads onward.
        page.deadEnd = page.choices.empty();
        page.ending = !page.choices.empty() && !onward;
    }

    // Pictures and sounds in use.
    for (const StoryPage& page : model.pages) {
        model.picturesUsed.insert(page.picturesShown.begin(), page.picturesShown.end());
        model.soundsUsed.insert(page.soundsPlayed.begin(), page.soundsPlayed.end());
    }
    // The logo and title pictures are named by the book itself and not by a command, so they are
    // added here to count as used.
    model.picturesUsed.insert(book.logoPicture);
    model.picturesUsed.insert(book.titlePicture);
    return model;
}

} // namespace bookc
