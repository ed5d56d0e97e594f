// The story model and `bookc map`: where each choice leads, under which condition, and the
// graph drawn from it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bookc_run.h"
#include "tools/bookc/compiler.h"
#include "tools/bookc/map.h"
#include "tools/bookc/story.h"

namespace {

using bookc::CompiledBook;
using bookc::Diagnostic;

// Compiles a book from the source tree, builds the story model with analyseStory and checks it at
// three levels: the model's pages and choices, conditions put into words, and the DOT graph that
// writeStoryMap prints. The StoryMap fixture holds the compiled book, and its map() redraws the
// graph from whatever book was loaded last. MapProgram builds on it to run the bookc program and
// compare what it writes with the graph made in-process. Pages are looked up by paragraph number,
// but branches and the book's own commands use an index one lower.
const std::string kSourceDir = QM_SOURCE_DIR;
const std::string kBinaryDir = QM_BINARY_DIR;

// Reads in binary, so comparisons are byte for byte. A file that cannot be opened gives an empty
// string, which then fails the caller's comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct StoryMap : ::testing::Test {
    CompiledBook book;
    void SetUp() override { load("/tests/books/map.book"); }
    // Replaces the fixture's book. The assertion returns only from load itself: when SetUp calls
    // it, a failure keeps the test body from running, but a test that calls it directly goes on.
    void load(const std::string& path) {
        std::vector<Diagnostic> diags;
        ASSERT_TRUE(bookc::compileBookFile(kSourceDir + path, book, diags));
    }
    // Analyses the book afresh on each call, so a test that loads another book gets that book's
    // map.
    std::string map() {
        std::ostringstream out;
        bookc::writeStoryMap(book, bookc::analyseStory(book), out);
        return out.str();
    }
};

TEST_F(StoryMap, TheModelKnowsWhereEveryChoiceLeads) {
    bookc::StoryModel model = bookc::analyseStory(book);
    const bookc::StoryPage* fork = model.page(13);
    ASSERT_NE(fork, nullptr);
    EXPECT_EQ(fork->heading, "Fork in the Road");
    EXPECT_TRUE(fork->conditional);
    std::vector<std::string> seen;
    // Each choice becomes one line: its kind, label, targets with their bands or answers, and
    // condition. For <L "Run" (5) 14 12> that is "L Run: 15 (1-5 of 20) 13 (6-20 of 20)" and the
    // condition: a throw of 5 or less goes to index 14, paragraph 15, and the rest to index 12,
    // paragraph 13.
    for (const bookc::StoryChoice& c : fork->choices) {
        std::string s = std::string(1, c.kind) + " " + c.label + ":";
        for (const bookc::Branch& b : c.branches) {
            // The index counts from 0 and paragraphs from 1, hence the 1 added here.
            s += " " + std::to_string(b.index + 1) + (b.label.empty() ? "" : " (" + b.label + ")");
        }
        if (!c.condition.empty()) {
            s += " [" + c.condition + "]";
        }
        seen.push_back(s);
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{
                  "p Prev: 2",
                  "N Take the lantern: 14",
                  "L Run: 15 (1-5 of 20) 13 (6-20 of 20) [if Lantern held and Lantern is lit]",
                  "S : 14 (\"yes\") 14 (\"aye\") 13 (anything else)",
              }));
    // The restart point leads where the table has it and where a page records it: both 2.
    const bookc::StoryPage* again = model.page(3);
    ASSERT_NE(again, nullptr);
    ASSERT_FALSE(again->choices.empty());
    EXPECT_EQ(again->choices[0].kind, 'u');
    // Two places lead to the same paragraph, yet there must be one branch, not two. Index 1 is
    // paragraph 2.
    ASSERT_EQ(again->choices[0].branches.size(), 1u);
    EXPECT_EQ(again->choices[0].branches[0].index, 1);
    EXPECT_EQ(again->choices[0].condition, "if restart point 0 is recorded");

    EXPECT_TRUE(model.page(15)->ending);
    EXPECT_FALSE(model.page(14)->ending);
    EXPECT_FALSE(model.page(3)->ending); // the restart page leads only back, but is no ending
    // The reachable set is keyed by paragraph number, not by index. Paragraph 12 exists in the
    // book but no choice leads to it.
    EXPECT_EQ(model.reachable.count(12), 0u);
    EXPECT_EQ(model.reachable.count(11), 1u); // the lantern can be taken on page 13
    EXPECT_EQ(model.reachable.count(16), 1u); // a side trip from the objective
}

TEST_F(StoryMap, ConditionsInWords) {
    struct Case {
        const char* condition;
        const char* words;
    };
    // Item 0 is the Lantern, with state 0 unlit and state 1 lit. A state without a name is given
    // by number, and so is an item without one. X means held on either side of the item, x beyond
    // and y before a state. Brackets appear in the words only where "and" and "or" mix or a whole
    // group is negated; a negation of a single test is worked into its phrase. An empty condition
    // reads as "never".
    const Case cases[] = {
        {"(%0 = 1)", "Lantern is lit"},
        {"(%0 = 5)", "Lantern is state 5"},
        {"(X %0)", "Lantern held"},
        {"(%0 X)", "Lantern held"},
        {"!(X %0)", "Lantern not held"},
        {"!(%0 = 0)", "Lantern is not unlit"},
        {"(%0 x 0)", "Lantern beyond unlit"},
        {"(%0 y 1)", "Lantern before lit"},
        {"(%0 = %1)", "Lantern is the state of item 1"},
        {"(X %0) & (%0 = 1)", "Lantern held and Lantern is lit"},
        {"((X %0) | (%0 = 1)) & (%0 = 0)", "(Lantern held or Lantern is lit) and Lantern is unlit"},
        {"(X %0) & (%0 = 1) | (%0 = 0)", "(Lantern held and Lantern is lit) or Lantern is unlit"},
        {"!((X %0) & (%0 = 1))", "not (Lantern held and Lantern is lit)"},
        {"( % 0 = 1 )", "Lantern is lit"},
        {"", "never"},
        {"(%0 = 1", "(%0 = 1"}, // not well formed: as written
        {"%0 = 1", "%0 = 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bookc::describeCondition(book, c.condition), c.words) << c.condition;
    }
}

TEST_F(StoryMap, EveryKindOfPageAndChoiceHasItsLook) {
    std::string dot = map();
    // Each entry is a full line of the graph, so labels, colours, styles and tooltips are all
    // fixed by it. The tooltips quote the command as written, with its index: <M "Go on" 12> is
    // the edge to p13. For the roll <d "Roll" (20) 13 (30) 14 15> the chances add up, 20 + 30 =
    // 50, so the last target, index 15, has the band 51-100 and is p16. Literals are broken after
    // \x9c where the next letter is a hex digit, as in "Aside", or the escape would swallow it.
    const std::string lines[] = {
        // The beginning, a page with conditions, an item's page, an ending, a lost page.
        "  p2 [label=\"2\\nThe \\\"Start\\\"\", style=\"rounded,filled\", fillcolor=\"#d7f0d0\", "
        "color=\"#2e7d32\", tooltip=\"paragraph 2, line 19: the beginning\", penwidth=2];",
        "  p13 [label=\"13\\nFork in the Road\", style=\"rounded,filled,dashed\", "
        "fillcolor=\"white\", color=\"#333333\", tooltip=\"paragraph 13, line 34; its text "
        "depends on conditions\"];",
        "  p11 [label=\"11\\nLantern\", style=\"filled,dashed\", fillcolor=\"#fff6d5\", "
        "color=\"#a68a00\", tooltip=\"paragraph 11, line 31: an item's page; its text depends on "
        "conditions\", shape=folder];",
        "  p15 [label=\"15\\nThe End\", style=\"rounded,filled\", fillcolor=\"#f6c9c4\", "
        "color=\"#b71c1c\", tooltip=\"paragraph 15, line 41: an ending\", penwidth=2, "
        "peripheries=2];",
        "  p12 [label=\"12\\nLost Page\\n(never reached)\", style=\"rounded,filled\", "
        "fillcolor=\"white\", color=\"#d50000\", tooltip=\"paragraph 12, line 47; nothing leads "
        "here\", fontcolor=\"#d50000\"];",
        // The menu and the inventory.
        "  menu -> p3 [style=dotted, color=\"#1f5fa8\", arrowhead=empty];",
        "  p6 -> p11 [style=dotted, color=\"#a68a00\", arrowhead=empty, label=\"Lantern\"];",
        // A go-to, Next, a side trip, take, drop.
        "  p2 -> p13 [label=\"\xe2\x80\x9cGo on\xe2\x80\x9d\", color=\"#222222\", "
        "fontcolor=\"#222222\", style=\"solid\", arrowhead=normal, tooltip=\"<M \\\"Go on\\\" "
        "12>\", labeltooltip=\"<M \\\"Go on\\\" 12>\"];",
        "  p2 -> p13 [label=\"Next\", color=\"#555555\", fontcolor=\"#555555\", style=\"bold\", "
        "arrowhead=vee, tooltip=\"<n 12>\", labeltooltip=\"<n 12>\"];",
        "  p4 -> p16 [label=\"\xe2\x80\x9c"
        "Aside\xe2\x80\x9d\", color=\"#777777\", "
        "fontcolor=\"#777777\", style=\"dotted\", arrowhead=empty, tooltip=\"<g \\\"Aside\\\" "
        "15>\", labeltooltip=\"<g \\\"Aside\\\" 15>\"];",
        "  p13 -> p14 [label=\"\xe2\x80\x9cTake the lantern\xe2\x80\x9d\\n(take Lantern)\", "
        "color=\"#2e7d32\", fontcolor=\"#2e7d32\", style=\"solid\", arrowhead=normal, "
        "tooltip=\"<N %0 \\\"Take the lantern\\\" 13>\", labeltooltip=\"<N %0 \\\"Take the "
        "lantern\\\" 13>\"];",
        "  p14 -> p15 [label=\"\xe2\x80\x9c"
        "Drop the lantern\xe2\x80\x9d\\n(drop Lantern)\", "
        "color=\"#8d6e63\", fontcolor=\"#8d6e63\", style=\"solid\", arrowhead=normal, "
        "tooltip=\"<Q %0 \\\"Drop the lantern\\\" 14>\", labeltooltip=\"<Q %0 \\\"Drop the "
        "lantern\\\" 14>\"];",
        // A chance under a condition: dashed, with the condition and the band.
        "  p13 -> p15 [label=\"\xe2\x80\x9cRun\xe2\x80\x9d 1-5 of 20\\n[if Lantern held and\\n"
        "Lantern is lit]\", color=\"#e65100\", fontcolor=\"#e65100\", style=\"dashed\", "
        "arrowhead=normal, tooltip=\"<L \\\"Run\\\" (5) 14 12> if Lantern held and Lantern is "
        "lit\", labeltooltip=\"<L \\\"Run\\\" (5) 14 12> if Lantern held and Lantern is lit\"];",
        // A roll's bands, an answer.
        "  p14 -> p16 [label=\"\xe2\x80\x9cRoll\xe2\x80\x9d 51-100 of 100\", color=\"#e65100\", "
        "fontcolor=\"#e65100\", style=\"solid\", arrowhead=normal, tooltip=\"<d \\\"Roll\\\" (20) "
        "13 (30) 14 15>\", labeltooltip=\"<d \\\"Roll\\\" (20) 13 (30) 14 15>\"];",
        "  p13 -> p14 [label=\"\\\"aye\\\"\", color=\"#00838f\", fontcolor=\"#00838f\", "
        "style=\"solid\", arrowhead=normal, tooltip=\"<S (yes) 13 (aye) 13 12>\", "
        "labeltooltip=\"<S (yes) 13 (aye) 13 12>\"];",
        // The choices that stay on their page: one loop, an if and its else.
        "  p11 -> p11 [label=\"\xe2\x80\x9cLight it\xe2\x80\x9d\\n(Lantern \xe2\x86\x92 lit)\\n"
        "[if Lantern is unlit]\\n\xe2\x80\x9c"
        "Blow it out\xe2\x80\x9d\\n(Lantern \xe2\x86\x92 "
        "unlit)\\n[else]\", color=\"#7b1fa2\", fontcolor=\"#7b1fa2\", style=\"dashed\", "
        "tooltip=\"<R %0 1 \\\"Light it\\\" 10> if Lantern is unlit; <R %0 0 \\\"Blow it out\\\" "
        "10> if Lantern is not unlit\", labeltooltip=\"<R %0 1 \\\"Light it\\\" 10> if Lantern is "
        "unlit; <R %0 0 \\\"Blow it out\\\" 10> if Lantern is not unlit\"];",
        // The restart point and the ways back from an ending end in notes.
        "  note1 [label=\"\xe2\x86\xa9 2 The \\\"Start\\\"\", shape=plaintext, style=\"\", "
        "fontsize=9, fontcolor=\"#c62828\", tooltip=\"on to paragraph 2\"];",
        "  p3 -> note1 [label=\"\xe2\x80\x9c"
        "Back\xe2\x80\x9d\\n(restart point 0)\\n[if restart "
        "point 0 is\\nrecorded]\", color=\"#c62828\", fontcolor=\"#c62828\", style=\"dashed\", "
        "arrowhead=normal, tooltip=\"<u *0 \\\"Back\\\"> if restart point 0 is recorded\", "
        "labeltooltip=\"<u *0 \\\"Back\\\"> if restart point 0 is recorded\"];",
        "  p15 -> note2 [label=\"\xe2\x80\x9c"
        "Again\xe2\x80\x9d\", color=\"#1f5fa8\", "
        "fontcolor=\"#1f5fa8\", style=\"solid\", arrowhead=normal, tooltip=\"<m \\\"Again\\\" "
        "1>\", labeltooltip=\"<m \\\"Again\\\" 1>\"];",
        // From a page near the beginning, the way back is drawn, without pulling ranks.
        "  p13 -> p2 [label=\"Prev\", color=\"#555555\", fontcolor=\"#555555\", style=\"bold\", "
        "arrowhead=vee, tooltip=\"<p 1>\", labeltooltip=\"<p 1>\", constraint=false];",
    };
    for (const std::string& line : lines) {
        // The newline makes the match run to the end of the graph's line, so an attribute added
        // after the expected ones fails the test. The order of the lines is left open.
        EXPECT_NE(dot.find(line + "\n"), std::string::npos) << line;
    }
    // The 14 characters are the keyword, the book's title in quotes and the spaces after each.
    // Together with the closing brace below, this shows the graph is written from start to finish.
    EXPECT_EQ(dot.substr(0, 14), "digraph \"Map\" ");
    EXPECT_EQ(dot.substr(dot.size() - 2), "}\n");
}

TEST_F(StoryMap, TheMapInTheDocsIsTheMapOfTheBook) {
    // Takes the place of the small test book that SetUp loaded, so map() below draws this one.
    load("/book/quillmoor.book");
    // The comparison is exact: a change to the book that alters a heading, a choice, a condition
    // or even the line a paragraph stands on, which the tooltips name, needs the graph in the docs
    // drawn again.
    EXPECT_EQ(readFile(kSourceDir + "/docs/story-map.dot"), map())
        << "docs/story-map.dot is not the map of book/quillmoor.book: draw it again with "
           "scripts/story-map.sh";
    // The picture is checked only for being an SVG; its content is not compared with the book.
    EXPECT_NE(readFile(kSourceDir + "/docs/story-map.svg").find("<svg"), std::string::npos);
}

// ---- The program ------------------------------------------------------------------------

using bookc_test::run;
using bookc_test::RunResult;

// Adds to the compiled book two output files for the program to write, removed before and after
// each test.
struct MapProgram : StoryMap {
    std::string dotFile;
    std::string svgFile;
    void SetUp() override {
        // This override hides the base version, so the book has to be loaded by an explicit call;
        // without it map() would have no compiled book to draw.
        StoryMap::SetUp();
        if (!std::ifstream(kBinaryDir + "/tools/bookc/bookc").good()) {
            // Skipping in SetUp keeps the test body from running. TearDown still runs, with file
            // names that were not yet set.
            GTEST_SKIP() << "bookc is not built";
        }
        // ctest runs the tests side by side: each its own files.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        dotFile = kBinaryDir + "/bookc_map_test_" + name + ".dot";
        svgFile = kBinaryDir + "/bookc_map_test_" + name + ".svg";
        // A file left by an earlier run must not pass for one that this run wrote.
        std::remove(dotFile.c_str());
        std::remove(svgFile.c_str());
    }
    void TearDown() override {
        std::remove(dotFile.c_str());
        std::remove(svgFile.c_str());
    }
};

TEST_F(MapProgram, WritesTheGraphAndItsPicture) {
    // Without -o the graph goes to the standard output.
    RunResult r = run("map tests/books/map.book");
    EXPECT_EQ(r.status, 0);
    // The program and the in-process call must give the same bytes for the same book.
    EXPECT_EQ(r.output, map());

    r = run("map tests/books/map.book -o '" + dotFile + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    // With -o the graph goes to the file alone, and nothing is printed.
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(readFile(dotFile), map());

    // The picture needs Graphviz, the graph does not. The check therefore comes after the
    // expectations above, which hold on a machine without dot as well.
    if (std::system("dot -V >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "Graphviz's dot is not installed";
    }
    r = run("map tests/books/map.book --svg '" + svgFile + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    std::string svg = readFile(svgFile);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // A page's heading found in the picture shows that the book's graph was drawn, and not just an
    // empty frame.
    EXPECT_NE(svg.find("Fork in the Road"), std::string::npos);
}

TEST_F(MapProgram, BadArguments) {
    // Status 2 stands for a command line that cannot be used: no book, an unknown option, or a
    // word too many. Status 1, further down, is for a proper command line whose work fails,
    // whether on a book that does not compile or on an output that cannot be opened.
    EXPECT_EQ(run("map").status, 2);
    EXPECT_EQ(run("map tests/books/map.book --png x.png").status, 2);
    EXPECT_EQ(run("map tests/books/map.book extra").status, 2);
    RunResult r = run("map tests/books/errors.book");
    EXPECT_EQ(r.status, 1);
    // The first 24 characters are the book's path as given on the command line and a colon, the
    // opening of a diagnostic.
    EXPECT_EQ(r.output.substr(0, 24), "tests/books/errors.book:");
    r = run("map tests/books/map.book -o /no/such/dir/map.dot");
    EXPECT_EQ(r.status, 1);
    // The whole output is compared, so the graph must not be printed in place of the file that
    // could not be written.
    EXPECT_EQ(r.output, "bookc: cannot write /no/such/dir/map.dot\n");
}

} // namespace
