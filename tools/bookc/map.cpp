// `bookc map`: the story map as a Graphviz graph.

#include "tools/bookc/map.h"

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "navigation/navigation.h"

namespace bookc {

namespace {

// Turns a compiled book and its story model into DOT text, written straight to a stream: first the
// reader's own pages, then the page nodes, then nodes for targets that have no page, then the
// edges, and last a key. Small helpers without side effects supply the look and wording of an
// edge: colour and line from the kind of choice, its effect in words, labels cut and wrapped. Text
// is wrapped first and escaped last, as the line breaks that wrapping adds must still become DOT
// escapes. Branches and items hold zero-based paragraph indexes, while nodes bear page numbers,
// one higher.
constexpr size_t kHeadingWidth = 22;    // characters a line of a node's label
constexpr size_t kLabelWidth = 26;      // characters a line of an edge's label
constexpr size_t kLabelLength = 60;     // a hotword label is cut after this many characters
constexpr size_t kConditionLength = 80; // and a condition in a label

// Colours of the kinds of choices.
struct Style {
    // Written inside quotes, which DOT needs because of the '#'; the arrowhead goes out without
    // quotes and so must stay a plain word.
    const char* colour;
    const char* line;      // "solid", "dotted", "bold"
    const char* arrowhead; // "normal", "empty", "vee"
};

// The key at the end of writeStoryMap repeats these colours by hand, so a change here needs the
// same change there.
Style styleOf(char kind) {
    switch (kind) {
    case 'M':
        return {"#222222", "solid", "normal"};
    case 'm':
        return {"#1f5fa8", "solid", "normal"};
    case 'g':
        return {"#777777", "dotted", "empty"};
    case 'N':
        return {"#2e7d32", "solid", "normal"};
    case 'Q':
        return {"#8d6e63", "solid", "normal"};
    case 'R':
        return {"#7b1fa2", "solid", "normal"};
    case 'L':
    case 'd':
        return {"#e65100", "solid", "normal"};
    case 'S':
        return {"#00838f", "solid", "normal"};
    case 'u':
        return {"#c62828", "solid", "normal"};
    // Also takes any kind without a case above, so a new kind of choice would look like Next or
    // Prev until it gets its own.
    default: // Next and Prev
        return {"#555555", "bold", "vee"};
    }
}

// A DOT string's contents: quotes and backslashes escaped, "\n" kept as a line break.
std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') {
            // The added backslash keeps a quote from ending the DOT string and a backslash in the
            // text from starting a DOT escape: say "hi" becomes say \"hi\".
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (static_cast<unsigned char>(c) < 32) {
            // Tabs and other control characters become a space. The cast in the test matters where
            // char is signed: the bytes of accented letters in UTF-8 would be negative there,
            // count as below 32 and be blanked.
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// The words of a text in lines of about `width` characters.
std::string wrapped(const std::string& text, size_t width) {
    std::string out;
    size_t line = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string word = text.substr(i, end - i);
        // The 1 is the space before the word. With a width of 22, "The Old Lighthouse at Dusk"
        // fills a line up to "at" (21 characters); "Dusk" would make it 26 and starts the next
        // one. Testing line > 0 leaves a word longer than the width whole on its own line, without
        // a blank line before it.
        if (line > 0 && line + 1 + word.size() > width) {
            out += '\n';
            line = 0;
        } else if (line > 0) {
            out += ' ';
            ++line;
        }
        out += word;
        line += word.size();
        i = end + 1;
    }
    return out;
}

// A label of 60 characters stays whole; one of 61 keeps its first 57 and gets three dots, which
// makes 60 again.
std::string cut(const std::string& label) {
    return label.size() > kLabelLength ? label.substr(0, kLabelLength - 3) + "..." : label;
}

// An index outside the book's items, negative ones included, gives a plain "item 12" instead of
// reading past the vector.
std::string itemName(const CompiledBook& book, int16_t i) {
    return i >= 0 && static_cast<size_t>(i) < book.items.size()
               ? book.items[static_cast<size_t>(i)].name
               : "item " + std::to_string(i);
}

// What choosing it does besides moving, in words: "take Lantern".
std::string effectOf(const CompiledBook& book, const StoryChoice& c) {
    switch (c.kind) {
    case 'N':
        return "take " + itemName(book, c.subject);
    case 'Q':
        return "drop " + itemName(book, c.subject);
    case 'R': {
        // The number serves until a name is found. The amount is an index into the item's state
        // names: with the names "dark" and "lit", amount 1 gives "lit", while amount 5 leaves
        // "state 5".
        std::string state = "state " + std::to_string(c.amount);
        if (c.subject >= 0 && static_cast<size_t>(c.subject) < book.items.size()) {
            const ItemSource& item = book.items[static_cast<size_t>(c.subject)];
            if (c.amount >= 0 && static_cast<size_t>(c.amount) < item.stateNames.size()) {
                state = item.stateNames[static_cast<size_t>(c.amount)];
            }
        }
        return itemName(book, c.subject) + " \xe2\x86\x92 " + state;
    }
    case 'u':
        return "restart point " + std::to_string(c.subject);
    case 'g':
        return "side trip";
    case 'm':
        return "back on the story path";
    default:
        return "";
    }
}

// The leading letter keeps page 12, as p12, apart from the other names in the graph: menu, note1
// and the k_ nodes of the key.
std::string nodeId(int32_t number) {
    return "p" + std::to_string(number);
}

} // namespace

void writeStoryMap(const CompiledBook& book, const StoryModel& model, std::ostream& out) {
    std::set<int16_t> itemPages;
    for (const ItemSource& item : book.items) {
        itemPages.insert(static_cast<int16_t>(item.paragraphIndex + 1));
    }
    // Every page some choice leads to, so that an empty page still has its node.
    std::set<int32_t> targets;
    for (const StoryPage& page : model.pages) {
        for (const StoryChoice& c : page.choices) {
            for (const Branch& b : c.branches) {
                targets.insert(b.index + 1);
            }
        }
    }

    out << "digraph \"" << escaped(book.title) << "\" {\n"
        << "  graph [label=\"" << escaped(book.title)
        << ": the story map\", labelloc=t, fontsize=20, fontname=\"DejaVu Sans\", "
           "rankdir=TB, nodesep=0.25, ranksep=0.45, newrank=true, bgcolor=white];\n"
        << "  node [shape=box, style=\"rounded,filled\", fillcolor=white, fontname=\"DejaVu "
           "Sans\", fontsize=10, margin=\"0.08,0.04\"];\n"
        << "  edge [fontname=\"DejaVu Sans\", fontsize=8, arrowsize=0.6];\n\n";

    // The reader's own pages: the menu and the inventory.
    out << "  menu [label=\"Menu\", shape=tab, fillcolor=\"#e3eefa\", color=\"#1f5fa8\", "
           "tooltip=\"the reader's menu and icon bar\"];\n";
    // Written whether or not the model has such a page, because the menu's edge and the items'
    // edges below meet here. The check for targets without a page skips it for that reason, or it
    // would be redrawn in red.
    out << "  " << nodeId(qm::kInventoryParagraph)
        << " [label=\"6\\nInventory\", shape=folder, fillcolor=\"#fff6d5\", tooltip=\"the "
           "inventory: the page of each item held\"];\n";
    out << "  menu -> " << nodeId(qm::kInventoryParagraph)
        << " [style=dotted, color=\"#1f5fa8\", arrowhead=empty, label=\"Information\"];\n";
    // DOT creates a node for each name an edge mentions, so an edge to a page the book lacks would
    // bring up a bare box; hence the test.
    for (int16_t p : {qm::kRestartParagraph, qm::kObjectiveParagraph, qm::kCreditsParagraph}) {
        if (model.page(p) != nullptr) {
            out << "  menu -> " << nodeId(p)
                << " [style=dotted, color=\"#1f5fa8\", arrowhead=empty];\n";
        }
    }
    for (size_t i = 0; i < book.items.size(); ++i) {
        int32_t p = book.items[i].paragraphIndex + 1;
        if (model.page(static_cast<int16_t>(p)) == nullptr) {
            continue;
        }
        // The edge follows from the item having a page, not from the reader being able to hold it;
        // the label tells the difference. Its "\\n" is already a DOT escape, added after escaped()
        // so that the backslash is not doubled. An index past the end of itemCanBeHeld counts as
        // never held.
        out << "  " << nodeId(qm::kInventoryParagraph) << " -> " << nodeId(p)
            << " [style=dotted, color=\"#a68a00\", arrowhead=empty, label=\""
            << escaped(wrapped(book.items[i].name, kLabelWidth))
            << (i < model.itemCanBeHeld.size() && model.itemCanBeHeld[i] ? "" : "\\n(never held)")
            << "\"];\n";
    }
    out << "  { rank=min; menu; " << nodeId(qm::kBeginningParagraph) << "; }\n\n";

    // The pages.
    for (const StoryPage& page : model.pages) {
        // An empty page gets a node just when some choice leads to it; its label then reads
        // "(empty)" unless it has a heading.
        if (page.empty && targets.count(page.number) == 0) {
            continue;
        }
        std::string heading = page.heading.empty() ? (page.empty ? "(empty)" : "") : page.heading;
        std::string label = std::to_string(page.number);
        if (!heading.empty()) {
            label += "\n" + wrapped(heading, kHeadingWidth);
        }
        std::vector<std::string> attrs;
        std::string style = "rounded,filled";
        std::string fill = "white";
        std::string colour = "#333333";
        std::string tooltip =
            "paragraph " + std::to_string(page.number) + ", line " + std::to_string(page.line);
        bool reached = model.reachable.count(page.number) != 0;
        // The first match wins: the beginning, then a page of the menu, then an item's page. The
        // menu's pages are tested as a range, which relies on the numbers from kRestartParagraph
        // to kCreditsParagraph belonging to the menu alone.
        if (page.number == qm::kBeginningParagraph) {
            fill = "#d7f0d0";
            colour = "#2e7d32";
            attrs.push_back("penwidth=2");
            tooltip += ": the beginning";
        } else if (page.number >= qm::kRestartParagraph && page.number <= qm::kCreditsParagraph) {
            fill = "#e3eefa";
            colour = "#1f5fa8";
            tooltip += ": a page of the menu";
        } else if (itemPages.count(page.number) != 0) {
            fill = "#fff6d5";
            colour = "#a68a00";
            attrs.push_back("shape=folder");
            style = "filled";
            tooltip += ": an item's page";
        }
        // Runs after the colours above and overrides them, so an ending on an item's page keeps
        // the folder shape but turns red. The dead-end test is an else, so that an ending is not
        // also marked as having no way on.
        if (page.ending) {
            fill = "#f6c9c4";
            colour = "#b71c1c";
            attrs.push_back("penwidth=2");
            attrs.push_back("peripheries=2");
            tooltip += ": an ending";
        } else if (page.deadEnd && !page.empty) {
            fill = "#eeeeee";
            tooltip += ": no way on";
        }
        if (page.conditional) {
            style += ",dashed";
            tooltip += "; its text depends on conditions";
        }
        // Comes last so that the red border wins over the others; the fill is left alone, and an
        // unreached ending still shows as an ending.
        if (!reached && !page.empty) {
            colour = "#d50000";
            attrs.push_back("fontcolor=\"#d50000\"");
            label += "\n(never reached)";
            tooltip += "; nothing leads here";
        }
        out << "  " << nodeId(page.number) << " [label=\"" << escaped(label) << "\", style=\""
            << style << "\", fillcolor=\"" << fill << "\", color=\"" << colour << "\", tooltip=\""
            << escaped(tooltip) << "\"";
        for (const std::string& a : attrs) {
            out << ", " << a;
        }
        out << "];\n";
    }
    // Targets without a page of their own: drawn so that the fault shows.
    for (int32_t t : targets) {
        // The inventory has its node already. A hints page that the model lacks is still a page
        // the reader knows, so it gets its name in place of "(no text)".
        if (model.page(static_cast<int16_t>(t)) == nullptr && t != qm::kInventoryParagraph) {
            out << "  " << nodeId(t) << " [label=\"" << t
                << (t == qm::kHintsParagraph ? "\\nHints" : "\\n(no text)")
                << "\", shape=box, style=\"dashed\", color=\"#d50000\", fontcolor=\"#d50000\"];\n";
        }
    }
    out << '\n';

    // The ways back to the beginning and to the restart page, and the restart points, end
    // in a small note beside the page instead of a line across the whole map: except from
    // the menu's pages and the pages the beginning leads to.
    std::set<int32_t> nearTheTop = {qm::kBeginningParagraph, qm::kRestartParagraph,
                                    qm::kObjectiveParagraph, qm::kCreditsParagraph};
    if (const StoryPage* first = model.page(qm::kBeginningParagraph)) {
        for (const StoryChoice& c : first->choices) {
            for (const Branch& b : c.branches) {
                nearTheTop.insert(b.index + 1);
            }
        }
    }
    int notes = 0;

    // The choices. Those that stay on their page (an item's page changing the item, say)
    // are drawn as one loop with all their labels.
    for (const StoryPage& page : model.pages) {
        std::string loopLabel;
        std::string loopTooltip;
        // Null until the first choice that stays on the page, so it also tells whether there is a
        // loop to draw.
        const char* loopColour = nullptr;
        bool loopConditional = false;
        for (const StoryChoice& c : page.choices) {
            Style st = styleOf(c.kind);
            std::string effect = effectOf(book, c);
            for (const Branch& b : c.branches) {
                std::string label;
                if (c.kind == 'n' || c.kind == 'p') {
                    label = c.label;
                } else if (c.kind == 'S') {
                    label = b.label;
                } else {
                    // The bytes are curly quotes in UTF-8. The branch's label follows them because
                    // a choice with several branches gives several edges with the same words, and
                    // this is what tells them apart.
                    label = "\xe2\x80\x9c" + cut(c.label) + "\xe2\x80\x9d";
                    if (!b.label.empty()) {
                        label += " " + b.label;
                    }
                }
                label = wrapped(label, kLabelWidth);
                if (!effect.empty() && c.kind != 'g' && c.kind != 'm') {
                    label += "\n" + wrapped("(" + effect + ")", kLabelWidth);
                }
                std::string tooltip = "<" + c.command + ">";
                if (!c.condition.empty()) {
                    // The label carries the short form, with anything over 80 characters cut to 77
                    // and three dots, while the tooltip gets the whole condition.
                    std::string brief = c.brief.size() > kConditionLength
                                            ? c.brief.substr(0, kConditionLength - 3) + "..."
                                            : c.brief;
                    label += "\n" + wrapped("[" + brief + "]", kLabelWidth);
                    tooltip += " " + c.condition;
                }
                int32_t to = b.index + 1;
                // A restart point is kept out of the loop even when it names its own page, and
                // goes on to get a note.
                if (to == page.number && c.kind != 'u') {
                    loopLabel += (loopLabel.empty() ? "" : "\n") + label;
                    loopTooltip += (loopTooltip.empty() ? "" : "; ") + tooltip;
                    // The loop has one colour and one line style for its choices together: the
                    // first of them gives the colour, and a single condition among them makes the
                    // line dashed.
                    loopColour = loopColour == nullptr ? st.colour : loopColour;
                    loopConditional = loopConditional || !c.condition.empty();
                    continue;
                }
                std::string target = nodeId(to);
                // For example, a choice on a far page back to the beginning ends in a note, while
                // the same choice on the restart page is drawn as an edge. A restart point gets a
                // note from any page, near or far.
                bool note = c.kind == 'u' ||
                            ((to == qm::kBeginningParagraph || to == qm::kRestartParagraph) &&
                             nearTheTop.count(page.number) == 0);
                if (note) {
                    // Each such edge gets a note of its own, numbered from note1; a shared one
                    // would draw the long lines together again.
                    target = "note" + std::to_string(++notes);
                    const StoryPage* where = model.page(static_cast<int16_t>(to));
                    std::string text = "\xe2\x86\xa9 " + std::to_string(to);
                    if (where != nullptr && !where->heading.empty()) {
                        text += " " + where->heading;
                    }
                    out << "  " << target << " [label=\"" << escaped(wrapped(text, kHeadingWidth))
                        << "\", shape=plaintext, style=\"\", fontsize=9, fontcolor=\"" << st.colour
                        << "\", tooltip=\"on to paragraph " << to << "\"];\n";
                }
                out << "  " << nodeId(page.number) << " -> " << target << " [label=\""
                    << escaped(label) << "\", color=\"" << st.colour << "\", fontcolor=\""
                    << st.colour << "\", style=\"" << (c.condition.empty() ? st.line : "dashed")
                    << "\", arrowhead=" << st.arrowhead << ", tooltip=\"" << escaped(tooltip)
                    << "\", labeltooltip=\"" << escaped(tooltip) << "\"";
                // A way back to the beginning does not pull the pages into ranks.
                if (!note && (to == qm::kBeginningParagraph || to == qm::kRestartParagraph)) {
                    out << ", constraint=false";
                }
                out << "];\n";
            }
        }
        if (loopColour != nullptr) {
            out << "  " << nodeId(page.number) << " -> " << nodeId(page.number) << " [label=\""
                << escaped(loopLabel) << "\", color=\"" << loopColour << "\", fontcolor=\""
                << loopColour << "\", style=\"" << (loopConditional ? "dashed" : "solid")
                << "\", tooltip=\"" << escaped(loopTooltip) << "\", labeltooltip=\""
                << escaped(loopTooltip) << "\"];\n";
        }
    }

    // The key.
    out << "\n  subgraph cluster_key {\n"
        << "    label=\"Key\"; fontsize=12; color=\"#999999\"; style=rounded;\n"
        << "    node [fontsize=9, width=0.3, height=0.3];\n"
        << "    k_begin [label=\"beginning\", fillcolor=\"#d7f0d0\", color=\"#2e7d32\", "
           "penwidth=2];\n"
        << "    k_page [label=\"page\"];\n"
        << "    k_cond [label=\"page with\\nconditions\", style=\"rounded,filled,dashed\"];\n"
        << "    k_item [label=\"item's page\", shape=folder, style=filled, fillcolor=\"#fff6d5\", "
           "color=\"#a68a00\"];\n"
        << "    k_end [label=\"ending\", fillcolor=\"#f6c9c4\", color=\"#b71c1c\", penwidth=2, "
           "peripheries=2];\n"
        << "    k_lost [label=\"never\\nreached\", color=\"#d50000\", fontcolor=\"#d50000\"];\n"
        << "    k_begin -> k_page [label=\"go to (M)\", color=\"#222222\", "
           "fontcolor=\"#222222\"];\n"
        << "    k_page -> k_cond [label=\"side trip (g)\", style=dotted, arrowhead=empty, "
           "color=\"#777777\", fontcolor=\"#777777\"];\n"
        << "    k_cond -> k_item [label=\"take, drop,\\nset (N Q R)\", color=\"#2e7d32\", "
           "fontcolor=\"#2e7d32\"];\n"
        << "    k_item -> k_end [label=\"chance (L d)\\nwith its band\", color=\"#e65100\", "
           "fontcolor=\"#e65100\"];\n"
        << "    k_end -> k_lost [label=\"answer (S)\", color=\"#00838f\", "
           "fontcolor=\"#00838f\"];\n"
        << "    k_page -> k_lost [label=\"under a\\ncondition\", style=dashed];\n"
        << "    k_cond -> k_end [label=\"Next, Prev\", style=bold, arrowhead=vee, "
           "color=\"#555555\", fontcolor=\"#555555\"];\n"
        << "    k_begin -> k_item [label=\"back on the\\nstory path (m)\", color=\"#1f5fa8\", "
           "fontcolor=\"#1f5fa8\"];\n"
        << "    k_lost -> k_begin [label=\"restart point (u)\", color=\"#c62828\", "
           "fontcolor=\"#c62828\", constraint=false];\n"
        << "  }\n";
    // Closes the digraph. The stream's state is not looked at in this function, so noticing a
    // failed write is up to the caller.
    out << "}\n";
}

} // namespace bookc
