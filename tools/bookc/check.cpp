// `bookc check`: the faults of a book that show when the reader runs it.

#include "tools/bookc/check.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "platform/headless/headless.h"
#include "shell/reader.h"
#include "tools/bookc/catalogue.h"
#include "tools/bookc/preview.h"
#include "tools/bookc/story.h"

namespace bookc {

namespace {

// Finds the faults of a compiled book in two ways: by reading the commands, targets and tables
// that the story model and the book hold, and by building the pages on a headless reader and
// watching for message boxes. checkBook makes the model, and a Checker goes through the pages,
// then the book's tables, then the built pages. Findings gather in one list, out_, which run sorts
// by source line and clears of repeats at the end. The book must already be linked, since the
// checks read its reader tables as well as its source rows.
constexpr size_t kShownCommand = 60; // characters of a command quoted in a diagnostic
// A page whose tested items and restart points combine to more than this is not built under every
// combination; everyState then varies one of them at a time. Twelve yes-or-no choices make exactly
// 4096 and are still tried in full, thirteen are not.
constexpr size_t kMaxStates = 4096;  // item states a page is built under, at most

// The brackets count towards the limit. A command of 58 characters becomes 60 and is left whole;
// one of 70 becomes 72, is cut to its first 56 and gets the four characters "...>", which makes 60
// again.
std::string shown(const std::string& command) {
    std::string s = "<" + command + ">";
    if (s.size() > kShownCommand) {
        s = s.substr(0, kShownCommand - 4) + "...>";
    }
    return s;
}

// Takes a zero-based index and gives both numberings, so index 4 reads "paragraph 5 (index 4)".
std::string paragraphOf(int32_t index) {
    return "paragraph " + std::to_string(index + 1) + " (index " + std::to_string(index) + ")";
}

std::string quotedName(const std::string& name) {
    return "\"" + name + "\"";
}

// The reader's readNumber over a command's text from `at`: digits, '+' passed over, '-'
// anywhere making the number negative; anything else ends it.
long readNumber(const std::string& text, size_t& at) {
    // `at` is left on the character that ended the number, so a caller can go on from there. No
    // digits give 0, and "12-3" gives -123, because the sign is applied at the end.
    long value = 0;
    bool negative = false;
    while (at < text.size()) {
        char c = text[at];
        if (c >= '0' && c <= '9') {
            // Once the value reaches a million, further digits are passed over without being
            // added. The largest result is therefore 9999999, which fits a 32-bit long, and `at`
            // still ends up behind the whole number.
            if (value < 1000000) {
                value = value * 10 + (c - '0');
            }
        } else if (c == '-') {
            negative = true;
        } else if (c != '+') {
            break;
        }
        ++at;
    }
    return negative ? -value : value;
}

// The items that a page's conditions test, and the restart points it offers.
void testedBy(const StoryPage& page, std::set<int16_t>& items, std::set<int16_t>& restarts) {
    for (const StoryCommand& c : page.commands) {
        char letter = c.text.empty() ? '\0' : c.text[0];
        if (letter == 'O' || letter == 'o') {
            // One condition may name several items, so the search resumes behind each '%' it
            // finds: text with %2 and %5 adds both. The set keeps an item that is tested twice
            // from doubling the states later on.
            for (size_t i = c.text.find('%'); i != std::string::npos; i = c.text.find('%', i)) {
                ++i;
                size_t at = i;
                while (at < c.text.size() && c.text[at] == ' ') {
                    ++at;
                }
                long n = 0;
                bool digits = false;
                while (at < c.text.size() && c.text[at] >= '0' && c.text[at] <= '9' && n < 10000) {
                    n = n * 10 + (c.text[at++] - '0');
                    digits = true;
                }
                // A '%' with no number behind it stands for item 0, so that item's states are
                // tried too.
                items.insert(static_cast<int16_t>(digits ? n : 0));
            }
        } else if (letter == 'u') {
            size_t at = c.text.find('*');
            // Without a '*' the position is the end of the text, where readNumber gives 0, so the
            // page counts as offering restart point 0. A negative number is raised to 0 as well;
            // "*3" gives 3.
            at = at == std::string::npos ? c.text.size() : at + 1;
            restarts.insert(static_cast<int16_t>(std::max(0L, readNumber(c.text, at))));
        }
    }
}

class Checker {
  public:
    // Both are kept by reference, so the book and the model must outlive the checker.
    Checker(const CompiledBook& book, const StoryModel& model) : book_(book), model_(model) {}

    std::vector<Diagnostic> run() {
        for (const StoryPage& page : model_.pages) {
            commands(page);
            targets(page);
            unreachable(page);
        }
        tables();
        everyState();
        std::stable_sort(out_.begin(), out_.end(),
                         [](const Diagnostic& x, const Diagnostic& y) { return x.line < y.line; });
        // The same finding twice on a line (two targets of one command, say) is said once.
        std::vector<Diagnostic> unique;
        // The key is the printed text, so two findings merge when they would read the same; the
        // first one stays.
        std::set<std::string> seen;
        for (const Diagnostic& d : out_) {
            if (seen.insert(d.toString()).second) {
                unique.push_back(d);
            }
        }
        return unique;
    }

  private:
    // A paragraph of 0 means that the finding belongs to a table or the whole book and not to a
    // page.
    void error(int line, int paragraph, const std::string& message) {
        out_.push_back(Diagnostic{book_.path, line, message, false, paragraph});
    }
    void warning(int line, int paragraph, const std::string& message) {
        out_.push_back(Diagnostic{book_.path, line, message, true, paragraph});
    }

    // What running each command alone showed, R's states, and else chains.
    void commands(const StoryPage& page) {
        // Starts afresh for each page and is not cleared after the first <O>. The check is thus
        // for an <o> or <E> with no <O> anywhere before it on the page; it does not follow where
        // single chains end.
        bool chainStarted = false;
        for (const StoryCommand& c : page.commands) {
            for (const std::string& m : c.messages) {
                error(c.line, page.number, shown(c.text) + ": the reader shows \"" + m + "\"");
            }
            char letter = c.text.empty() ? '\0' : c.text[0];
            if (letter == 'O') {
                chainStarted = true;
            } else if ((letter == 'o' || letter == 'E') && !chainStarted) {
                warning(c.line, page.number,
                        shown(c.text) +
                            ": no <O> comes before it in the paragraph, so it is never true "
                            "and the text up to the next '}' is never shown");
            } else if (letter == 'R') {
                stateSet(page, c);
            }
        }
    }

    // R: the state it sets lies within the item's states.
    void stateSet(const StoryPage& page, const StoryCommand& c) {
        // The text is read as item, optional space, new state, where the state is 'z', another
        // item after a second '%', or a plain number. `at` carries the position from one part to
        // the next, so the parts have to be read in this order.
        size_t at = c.text.find('%');
        if (at == std::string::npos) {
            return; // "Item 0" is what the reader takes; its own message, if any, is shown
        }
        ++at;
        long i = readNumber(c.text, at);
        if (i < 0 || static_cast<size_t>(i) >= book_.items.size()) {
            return; // the reader's "Item %d does not exist"
        }
        const ItemSource& item = book_.items[static_cast<size_t>(i)];
        std::string who = "item " + std::to_string(i) + " " + quotedName(item.name);
        // One space is passed and no more; at a second one readNumber stops at once and the state
        // is taken as 0.
        if (at < c.text.size() && c.text[at] == ' ') {
            ++at;
        }
        int states = item.stateCount;
        if (at < c.text.size() && c.text[at] == 'z') {
            if (states == 0) {
                error(c.line, page.number,
                      shown(c.text) + ": " + who + " has no states to set (the reader stores 255)");
            }
            return;
        }
        if (at < c.text.size() && c.text[at] == '%') {
            ++at;
            long j = readNumber(c.text, at);
            // Copying from an item with 5 states to one with 3 brings the warning, since states 3
            // and 4 have no place in the smaller item; an equal or lower count passes. An item
            // number outside the table raises nothing here.
            if (j >= 0 && static_cast<size_t>(j) < book_.items.size() &&
                book_.items[static_cast<size_t>(j)].stateCount > states) {
                warning(c.line, page.number,
                        shown(c.text) + ": item " + std::to_string(j) + " " +
                            quotedName(book_.items[static_cast<size_t>(j)].name) + " has " +
                            std::to_string(book_.items[static_cast<size_t>(j)].stateCount) +
                            " states and " + who + " only " + std::to_string(states) +
                            ": its higher states become " + who + "'s last");
            }
            return;
        }
        // Narrowing to 16 bits comes before the range test, so 70000 is judged as 4464.
        long v = static_cast<int16_t>(readNumber(c.text, at));
        if (states == 0) {
            error(c.line, page.number,
                  shown(c.text) + ": " + who + " has no states to set (the reader stores 255)");
        } else if (v < 0 || v > states - 1) {
            // Works out what the reader keeps, for the message. With 3 states, 5 is cut back to 2,
            // the last one, while -1 keeps its low eight bits and becomes 255.
            long stored = v > states - 1 ? states - 1 : (v & 0xFF);
            error(c.line, page.number,
                  shown(c.text) + ": sets " + who + " to state " + std::to_string(v) +
                      ", but its states are 0 to " + std::to_string(states - 1) +
                      " (the reader stores " + std::to_string(stored) + ")");
        }
    }

    // Where a paragraph index leads: a paragraph with text, or a page the reader composes.
    // An error (or for an empty page, a warning) when it does not.
    void leadsTo(int line, int paragraph, const std::string& what, int32_t index) {
        const qm::Book& b = book_.book;
        // The range is tested first because the later tests narrow the number to 16 bits and look
        // it up in the book. Index -1 becomes number 0 and is reported as outside the table.
        int32_t number = index + 1;
        if (number < 1 || number > b.text.paragraphCount) {
            error(line, paragraph,
                  what + " leads to " + paragraphOf(index) +
                      ", outside the paragraph table (1 to " +
                      std::to_string(b.text.paragraphCount) + ")");
        } else if (number == qm::kInventoryParagraph || number == qm::kHintsParagraph) {
            // This has to come before the text test, which would otherwise report the two composed
            // pages when the book holds no text for them.
            return;
        } else if (!qm::paragraphHasText(b, static_cast<int16_t>(number))) {
            error(line, paragraph,
                  what + " leads to " + paragraphOf(index) + ", which has no text");
        } else if (const StoryPage* target = model_.page(static_cast<int16_t>(number));
                   target != nullptr && target->empty) {
            warning(line, paragraph,
                    what + " leads to " + paragraphOf(index) + ", which is an empty page");
        }
    }

    void targets(const StoryPage& page) {
        for (const StoryChoice& c : page.choices) {
            if (c.kind == 'u') {
                continue; // where its restart point was recorded
            }
            for (const Branch& branch : c.branches) {
                std::string what = shown(c.command);
                // The label is added when there is more than one branch to tell apart; a single
                // target is clear from the command itself.
                if (!branch.label.empty() && c.branches.size() > 1) {
                    what += " (" + branch.label + ")";
                }
                leadsTo(c.line, page.number, what, branch.index);
            }
        }
    }

    void unreachable(const StoryPage& page) {
        // An empty page is left to leadsTo, which warns at the place that leads to it.
        if (page.empty) {
            return;
        }
        // The return below keeps an unreachable page from being called a dead end as well.
        if (model_.reachable.count(page.number) == 0) {
            warning(page.line, page.number,
                    "nothing leads here: the page cannot be reached from paragraph 2 through "
                    "any choice, Next or Prev, the inventory or the menu");
            return;
        }
        // A dead end counts when the page is met along the story. Fixed pages, items' pages and
        // pages reached in other ways may end without a choice.
        if (page.deadEnd && !isFixedPage(page.number) && !itemPage(page.number) &&
            model_.alongTheStory.count(page.number) != 0) {
            warning(page.line, page.number,
                    "no way leads on from this page: a reader who comes here along the story "
                    "can only use the menu");
        }
    }

    bool itemPage(int16_t number) const {
        for (const ItemSource& item : book_.items) {
            // Item rows hold a zero-based index and pages a one-based number, hence the 1.
            if (item.paragraphIndex + 1 == number) {
                return true;
            }
        }
        return false;
    }

    // The pages the reader's menu opens; the items' and restart points' paragraphs;
    // pictures and sounds nothing uses.
    void tables() {
        const qm::Book& b = book_.book;
        // A missing beginning is an error, while the three menu pages below may lack text at the
        // cost of a warning.
        if (!qm::paragraphHasText(b, qm::kBeginningParagraph)) {
            error(0, 0, "paragraph 2, where the story begins, has no text");
        }
        for (const auto& [number, what] :
             {std::pair{qm::kRestartParagraph,
                        "the restart page, which the menu and the icon bar open"},
              std::pair{qm::kObjectiveParagraph, "the objective, which the menu opens"},
              std::pair{qm::kCreditsParagraph, "the credits, which the menu opens"}}) {
            if (!qm::paragraphHasText(b, number)) {
                warning(0, 0,
                        "paragraph " + std::to_string(number) + ", " + what + ", has no text");
            }
        }
        // itemLines runs parallel to items, as the other line tables do to theirs, so one index
        // serves both and the two must be equally long.
        for (size_t i = 0; i < book_.items.size(); ++i) {
            leadsTo(book_.itemLines[i], 0,
                    "item " + std::to_string(i) + " " + quotedName(book_.items[i].name) +
                        " (its page in the inventory)",
                    book_.items[i].paragraphIndex);
        }
        for (size_t i = 0; i < book_.restartPoints.size(); ++i) {
            leadsTo(book_.restartLines[i], 0,
                    "restart point " + std::to_string(i) + " (before it is recorded)",
                    book_.restartPoints[i].paragraphIndex);
        }
        // The checks on a row do not depend on each other, so one row can earn three warnings. The
        // `unused` mark quiets the complaints about use and description, but not the one about a
        // bitmap the reader lacks.
        for (size_t row = 0; row < book_.pictures.size(); ++row) {
            bool used = model_.picturesUsed.count(static_cast<int16_t>(row)) != 0;
            std::string what = "picture row " + std::to_string(row) + " (bitmap " +
                               std::to_string(book_.pictures[row].bitmapId) + ")";
            unusedRow(book_.pictureLines[row], what, used, book_.pictureMarkedUnused[row],
                      "no page shows it", "is shown");
            // The reader finds no such bitmap among its resources and shows nothing.
            if (shippedPicture(book_.pictures[row].bitmapId) == nullptr) {
                warning(book_.pictureLines[row], 0,
                        what + " is no picture the reader ships: the page shows nothing in its "
                               "place (docs/book-format.md lists the pictures)");
            }
            if (book_.pictures[row].description == nullptr && !book_.pictureMarkedUnused[row]) {
                warning(book_.pictureLines[row], 0,
                        what + " has no description: \"Read to me\" says nothing of it (give "
                               "what it shows in double quotes after its numbers)");
            }
        }
        for (size_t row = 0; row < book_.sounds.size(); ++row) {
            bool used = model_.soundsUsed.count(static_cast<int16_t>(row)) != 0;
            std::string what = "sound row " + std::to_string(row) + " (" + book_.sounds[row] + ")";
            unusedRow(book_.soundLines[row], what, used, book_.soundMarkedUnused[row],
                      "no page plays it", "is played");
            if (shippedSound(book_.sounds[row]) == nullptr) {
                warning(book_.soundLines[row], 0,
                        what + " is no sound the reader ships: nothing is heard "
                               "(docs/book-format.md lists the sounds)");
            }
        }
    }

    void unusedRow(int line, const std::string& what, bool used, bool marked, const char* none,
                   const char* verb) {
        // Two of the four cases are quiet: used without a mark, and unused with one.
        if (!used && !marked) {
            warning(line, 0,
                    what + " is not used: " + none + " (end its row with `unused` to keep it)");
        } else if (used && marked) {
            warning(line, 0, what + " is marked unused, but it " + verb);
        }
    }

    // Every page built as the reader builds it, under every state of the items that its
    // conditions test and with each restart point it offers recorded or not: the messages
    // that only show when the commands run together.
    void everyState() {
        // One session serves all the pages, so item and restart values carry over from build to
        // build until they are reset below. The two references taken from it hold while it lives.
        PreviewSession session(book_);
        session.open(1 <= book_.book.text.paragraphCount ? 1 : 0);
        qm::Reader& r = session.reader();
        qm::HeadlessPlatform& platform = session.platform();
        for (const StoryPage& page : model_.pages) {
            // Seeded with the messages that commands() has already reported and added to as states
            // are tried, so a message is reported once for the page, under the first state that
            // shows it.
            std::set<std::string> already;
            for (const StoryCommand& c : page.commands) {
                already.insert(c.messages.begin(), c.messages.end());
            }
            std::set<int16_t> items;
            std::set<int16_t> restarts;
            testedBy(page, items, restarts);
            // The dimensions: each item's states times held or not; each restart point
            // recorded or not.
            struct Dimension {
                bool item;
                int16_t index;
                int size;
            };
            std::vector<Dimension> dims;
            for (int16_t i : items) {
                if (i >= 0 && i < r.story.itemCount) {
                    // An item with 3 states has size 6, and one without states has size 2: held or
                    // not.
                    dims.push_back(
                        Dimension{true, i, 2 * std::max(1, int{r.story.items[i].stateCount})});
                }
            }
            for (int16_t i : restarts) {
                if (i >= 0 && i < r.story.restartPointCount) {
                    dims.push_back(Dimension{false, i, 2});
                }
            }
            size_t total = 1;
            for (const Dimension& d : dims) {
                // Capping at 4097 after each factor keeps the product from overflowing and still
                // shows that the limit was passed.
                total = std::min(kMaxStates + 1, total * static_cast<size_t>(d.size));
            }
            // Too many: each dimension alone, the others at their first state.
            std::vector<std::vector<int>> states;
            if (total <= kMaxStates) {
                for (size_t k = 0; k < total; ++k) {
                    std::vector<int> s;
                    // k is read as a number with a different base for each dimension. With sizes 6
                    // and 2, k = 7 gives 7 % 6 = 1 for the first and 7 / 6 = 1 for the second.
                    // Without dimensions total is 1, and the page is built once from an empty
                    // list.
                    size_t rest = k;
                    for (const Dimension& d : dims) {
                        s.push_back(static_cast<int>(rest % static_cast<size_t>(d.size)));
                        rest /= static_cast<size_t>(d.size);
                    }
                    states.push_back(s);
                }
            } else {
                // Thirteen items without states would need 8192 builds; this way takes 14, the
                // common starting state and one change for each item. Combinations of two changes
                // are not tried.
                states.push_back(std::vector<int>(dims.size(), 0));
                for (size_t d = 0; d < dims.size(); ++d) {
                    for (int v = 1; v < dims[d].size; ++v) {
                        std::vector<int> s(dims.size(), 0);
                        s[d] = v;
                        states.push_back(s);
                    }
                }
            }
            bool overflowReported = false;
            for (const std::vector<int>& s : states) {
                // Items and restart points are cleared whether the page tests them or not, so that
                // what the previous build left behind cannot alter this one. Untested items are
                // thus at state 0 and not held.
                for (int16_t i = 0; i < r.story.itemCount; ++i) {
                    r.story.items[i].value = 0;
                    r.story.items[i].held = 0;
                }
                for (int16_t i = 0; i < r.story.restartPointCount; ++i) {
                    r.story.restartPoints[i].saved = 0;
                }
                std::string when;
                for (size_t d = 0; d < dims.size(); ++d) {
                    const Dimension& dim = dims[d];
                    std::string part;
                    if (dim.item) {
                        qm::Item& item = r.story.items[dim.index];
                        int states = std::max(1, int{item.stateCount});
                        // Undoes the packing: with 3 states, 4 gives state 4 % 3 = 1 and held 4 /
                        // 3 = 1. The lower half of the range is not held, the upper half held.
                        item.value = static_cast<uint8_t>(s[d] % states);
                        item.held = static_cast<uint8_t>(s[d] / states);
                        part = std::string(item.name) + (item.held != 0 ? " held" : " not held");
                        if (item.stateCount > 0) {
                            part += ", in state " + std::to_string(item.value);
                            if (qm::itemHasStateName(r.story, dim.index, item.value)) {
                                part += std::string(" \"") + item.stateNames[item.value] + "\"";
                            }
                        }
                    } else {
                        r.story.restartPoints[dim.index].saved = static_cast<uint8_t>(s[d]);
                        part = "restart point " + std::to_string(dim.index) +
                               (s[d] != 0 ? " recorded" : " not recorded");
                    }
                    when += (when.empty() ? "" : "; ") + part;
                }
                // The log is emptied before the build so that the calls read below belong to this
                // page in this state.
                platform.clearLog();
                qm::GoToParagraph(r, page.number, qm::kGoAside);
                std::string context = when.empty() ? "" : " (with " + when + ")";
                for (int32_t i = 0; i < platform.callCount(); ++i) {
                    const qm::Call& call = platform.call(i);
                    if (call.kind != qm::CallKind::MessageBox) {
                        continue;
                    }
                    std::string m = call.text;
                    // Recognised by its exact text, so this string must stay equal to what the
                    // reader shows. It gets a fuller wording and its own flag, which limits it to
                    // one report for the page.
                    if (m == "Hotwords structure array overflow") {
                        if (!overflowReported) {
                            error(page.line, page.number,
                                  "the page makes 100 hotwords or more" + context +
                                      ": the reader has room for 99 and shows \"" + m + "\"");
                            overflowReported = true;
                        }
                    } else if (already.insert(m).second) {
                        error(page.line, page.number,
                              "the reader shows \"" + m + "\" when it builds the page" + context);
                    }
                }
            }
        }
    }

    const CompiledBook& book_;
    const StoryModel& model_;
    std::vector<Diagnostic> out_;
};

} // namespace

std::vector<Diagnostic> checkBook(const CompiledBook& book) {
    // The model is a local that lives until run has returned, as the checker's reference to it
    // needs; the findings come back by value.
    StoryModel model = analyseStory(book);
    return Checker(book, model).run();
}

bool hasErrors(const std::vector<Diagnostic>& diagnostics) {
    // Warnings alone give false, and so does an empty list.
    return std::any_of(diagnostics.begin(), diagnostics.end(),
                       [](const Diagnostic& d) { return !d.warning; });
}

} // namespace bookc
