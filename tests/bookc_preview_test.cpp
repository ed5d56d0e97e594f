// The page preview and play: the reader's own page rebuild on the headless platform, and
// the page as text (docs/page-preview.md).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bookc_run.h"
#include "shell/reader.h"
#include "tools/bookc/compiler.h"
#include "tools/bookc/preview.h"

namespace {

using bookc::CompiledBook;
using bookc::Diagnostic;
using bookc::PreviewOptions;
using bookc::PreviewSession;

// Compiles a small test book and checks the text that previewing or playing its pages produces,
// mostly against literal expected output. Single pages go through previewPage with options written
// as on the command line, while played sequences go through a PreviewSession that is opened once
// and then fed choices in turn. The Play and PreviewProgram fixtures both build on Preview and
// share its compiled book; the second also runs the built bookc and compares what it prints. Two
// helpers cut the output down, one to a block ending at a blank line and the other to the page and
// screen titles, so a test can pin just the part it is about.
const std::string kSourceDir = QM_SOURCE_DIR;
const std::string kBinaryDir = QM_BINARY_DIR;

// GoogleTest builds a new fixture object for every test, so the book is compiled afresh each time
// and nothing a test does to it can reach the next one.
struct Preview : ::testing::Test {
    CompiledBook book;
    void SetUp() override {
        std::vector<Diagnostic> diags;
        ASSERT_TRUE(bookc::compileBookFile(kSourceDir + "/tests/books/preview.book", book, diags));
        // A compile can succeed and still leave diagnostics behind. Each of those fails the test
        // too, so the test book has to compile without a single one.
        for (const Diagnostic& d : diags) {
            ADD_FAILURE() << d.toString();
        }
    }
    // Renders one page from arguments laid out as on the command line: args[0] is the paragraph
    // number and must be present, the rest are options. The options are parsed first and then
    // checked against the book. These are EXPECT checks, so a bad argument fails the test but the
    // page is still rendered and returned.
    std::string page(const std::vector<std::string>& args) {
        PreviewOptions options;
        std::string error;
        EXPECT_TRUE(bookc::parseParagraphNumber(args[0], options.paragraph));
        EXPECT_TRUE(bookc::parsePreviewOptions(
            std::vector<std::string>(args.begin() + 1, args.end()), options, error))
            << error;
        EXPECT_TRUE(bookc::checkPreviewOptions(book, options, error)) << error;
        return bookc::previewPage(book, options);
    }
};

// Everything from the line that starts with `from` to the next blank line.
std::string section(const std::string& text, const std::string& from) {
    // The first match anywhere in the text wins, so callers pass a string whose first appearance
    // is the start of the block they want. When there is none, the returned "(no ...)" text makes
    // the caller's comparison fail with a readable message.
    size_t a = text.find(from);
    if (a == std::string::npos) {
        return "(no " + from + ")";
    }
    size_t b = text.find("\n\n", a);
    // The +1 keeps the first of the two newlines, so a section ends with a complete line. In "page
    // 13\nX\n\nhotwords:" a is 0 and b is 9, so 10 characters are taken: "page 13\nX\n". Without a
    // blank line the section runs to the end of the text.
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a + 1);
}

// Compares the whole page, so the order of blocks and the exact spacing count as well. Every
// target is printed twice, as the paragraph number and as a table index one lower: paragraph 13 is
// index 12.
TEST_F(Preview, AStoryPageWithEveryKindOfItem) {
    EXPECT_EQ(page({"2"}), "page 2\n"
                           "Heading \"The Fog\"\n"
                           "Picture 1729 (row 3) ends-line\n"
                           "Text \"You wake in the \\\"grey\\\" fog. \"\n"
                           "LineBreak\n"
                           "BoldOn\n"
                           "Text \"Bold \"\n"
                           "BoldOff\n"
                           "Text \"and \"\n"
                           "AlignCentre\n"
                           "Text \"centred \"\n"
                           "AlignRight\n"
                           "Text \"right \"\n"
                           "AlignLeft\n"
                           "Tab\n"
                           "Text \"tabbed \"\n"
                           "ParagraphBreak\n"
                           "Picture 1742 (row 4) stays-on-line\n"
                           "Button #0 id=5000 \"Go on\"\n"
                           "Button #1 id=5001 \"Back\"\n"
                           "Button #2 id=5002 \"Look   around\"\n"
                           "Button #3 id=5003 picture 1742 (row 4)\n"
                           "\n"
                           "hotwords:\n"
                           "  #0 M id=5000 target=13 (index 12)\n"
                           "  #1 m id=5001 target=2 (index 1)\n"
                           "  #2 g id=5002 target=20 (index 19)\n"
                           "  #3 M id=5003 target=14 (index 13)\n"
                           "next: 13 (index 12)\n"
                           "prev: 2 (index 1)\n"
                           "return: none\n"
                           "sounds:\n"
                           "  play THEME_OPENING (row 0)\n"
                           "story:\n"
                           "  restart 0: recorded at 2 (index 1), items 0=0 1=0 2=0\n"
                           "messages: none\n");
}

// Item 0 is put in state 3 because the copying hotword takes its amount from that state. Field
// widths follow the longest accepted answer: "yes" and "no" give max=3, and "blue sky" gives max=8
// with its space counted.
TEST_F(Preview, EveryKindOfHotwordRecord) {
    std::string text = page({"12", "--item", "0=3"});
    EXPECT_EQ(section(text, "BoldOn"), "BoldOn\n"
                                       "Button #0 id=5000 bold \"Take it\"\n"
                                       "BoldOff\n"
                                       "Button #1 id=5001 \"Drop it\"\n"
                                       "Button #2 id=5002 \"Copy\"\n"
                                       "Button #3 id=5003 picture 1729 (row 3)\n"
                                       "Button #4 id=5004 \"Try\"\n"
                                       "Button #5 id=5005 \"Roll\"\n"
                                       "Button #6 id=5006 \"Roll less\"\n"
                                       "Field #0 id=4000 max=3\n"
                                       "Field #1 id=4001 max=8\n");
    // There is no blank line between the hotwords and the messages, so this one section covers
    // everything down to the end of the page. The two answer fields come after the seven buttons
    // in the records, as #7 and #8, although their ids start again at 4000.
    EXPECT_EQ(section(text, "hotwords:"),
              "hotwords:\n"
              "  #0 N id=5000 item=0 target=13 (index 12)\n"
              "  #1 Q id=5001 item=0 target=13 (index 12)\n"
              // item 0 is in state 3, capped to item 1's last state
              "  #2 R id=5002 item=1 amount=2 target=14 (index 13)\n"
              "  #3 R id=5003 item=1 amount=0 target=15 (index 14)\n"
              "  #4 L id=5004 amount=10 target=6 (index 5) fallback=7 (index 6)\n"
              "  #5 d id=5005 amount=20 target=2 (index 1) threshold2=50 target2=3 (index 2) "
              "threshold3=100 target3=4 (index 3) fallback=5 (index 4)\n"
              "  #6 d id=5006 amount=20 target=2 (index 1) fallback=5 (index 4)\n"
              "  #7 S id=4000 answer1=\"yes\" target=11 (index 10) answer2=\"no\" target2=12 "
              "(index 11) fallback=13 (index 12)\n"
              "  #8 S id=4001 answer1=\"blue sky\" target=8 (index 7) fallback=9 (index 8)\n"
              "next: none\n"
              "prev: none\n"
              "return: none\n"
              "sounds: none\n"
              "story: unchanged\n"
              "messages: none\n");
}

// Only item 1 is set up, held and in state 1; item 0 keeps its starting state 0. The story block
// lists each change from that setup, with states as before and after.
TEST_F(Preview, StoryChangesAndSoundsOfAPage) {
    std::string text = page({"11", "--item", "1=1,held"});
    EXPECT_EQ(section(text, "sounds:"),
              "sounds:\n"
              "  stop\n"
              "  play JACKDAW_CALL (row 1)\n"
              "story:\n"
              "  item 0 \"Lantern\": state 0 \"unlit\" -> 2 \"burning low\"\n"
              "  item 1 \"Heron Quill\": dropped\n"
              "  item 1 \"Heron Quill\": state 1 \"inked\" -> 2 \"shining\"\n"
              "  item 2 \"Pebble\": taken\n"
              "messages: none\n");
    // <l %0> prints the state before the page changes it.
    EXPECT_NE(text.find("Text \"It is unlit. \"\n"), std::string::npos) << text;

    // With sound off the cue is not played; the stop still is.
    text = page({"11", "--sound-off"});
    // rfind with position 0 is a test for how the string starts. Because "story:" must follow
    // directly after the stop line, a play line between them would fail the check.
    EXPECT_EQ(section(text, "sounds:").rfind("sounds:\n  stop\nstory:", 0), 0u) << text;
}

// The third case makes both conditions true and still expects "Two.", which pins that the state of
// item 0 is tested ahead of holding item 1. The last case meets neither and gets the remaining
// branch.
TEST_F(Preview, ConditionsFollowTheItemsAndMessagesAreListed) {
    struct Case {
        std::vector<std::string> args;
        const char* shown;
    };
    const Case cases[] = {
        {{"13", "--item", "0=2"}, "Text \"Two. \""},
        {{"13", "--item", "1=0,held"}, "Text \"Held. \""},
        {{"13", "--item", "0=2", "--item", "1=0,held"}, "Text \"Two. \""},
        {{"13"}, "Text \"Neither. \""},
    };
    for (const Case& c : cases) {
        std::string text = page(c.args);
        // The number of arguments is only a label for telling a failing case apart. The expected
        // section is the title, the single text that was chosen and a line break, so a second
        // branch showing as well would fail.
        EXPECT_EQ(section(text, "page 13"), "page 13\n" + std::string(c.shown) + "\nLineBreak\n")
            << c.args.size();
        // The page plays sound row 9, which the book does not have.
        EXPECT_EQ(section(text, "messages:"), "messages:\n  \"Sound 9 does not exist\"\n");
    }
}

// Without a recorded point the button and the text belonging to it both vanish, leaving just "Or
// not.". With --restart 0=14, point 0 is recorded at paragraph 14, and the hotword shows that as
// the place it leads to, index 13.
TEST_F(Preview, ARestartPointIsOfferedOnlyWhenRecorded) {
    EXPECT_EQ(section(page({"3"}), "page 3"), "page 3\nText \"Or not. \"\n");
    std::string text = page({"3", "--restart", "0=14"});
    EXPECT_EQ(section(text, "page 3"), "page 3\n"
                                       "Button #0 id=5000 \"Again\"\n"
                                       "Text \" from the fog. \"\n"
                                       "LineBreak\n"
                                       "Text \"Or not. \"\n");
    EXPECT_NE(text.find("  #0 u id=5000 restart=0 leads-to=14 (index 13)\n"), std::string::npos)
        << text;
}

// The inventory and hints pages carry their kind in the title line, which is why the text up to
// the first newline is compared on its own. Two items are held here, one in state 1, so the
// inventory has to list both and show the state's wording beside the Lantern.
TEST_F(Preview, ComposedAndMissingPages) {
    std::string inventory = page({"6", "--item", "0=1,held", "--item", "2=0,held"});
    EXPECT_EQ(inventory.substr(0, inventory.find('\n')), "page 6 inventory");
    EXPECT_NE(inventory.find("Button #0 id=5000 \"Lantern\"\nText \" : burning bright\"\n"),
              std::string::npos)
        << inventory;
    EXPECT_NE(inventory.find("\"Pebble\""), std::string::npos) << inventory;
    std::string hints = page({"7"});
    EXPECT_EQ(hints.substr(0, hints.find('\n')), "page 7 hints");
    EXPECT_NE(hints.find("support@example.org"), std::string::npos);
    // A number without text: the rebuild scans the text last assembled, here none.
    EXPECT_EQ(section(page({"16"}), "page 16"), "page 16 no-text\n");
}

// ---- Play -------------------------------------------------------------------------------

std::vector<std::string> titlesOf(const std::string& text) {
    // Walks the text line by line and keeps those starting with "page " or "screen ". The trailing
    // space in each prefix is part of the test, so a title needs something after the word.
    std::vector<std::string> titles;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        if (line.rfind("page ", 0) == 0 || line.rfind("screen ", 0) == 0) {
            titles.push_back(line);
        }
        // A last line without a newline has no end position; substr has already clamped it to the
        // rest of the text, and jumping to text.size() ends the loop.
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return titles;
}

// Adds whole playthroughs to the compiled book. Each call to play creates its own session, so
// items, rolls and the page to return to start over every time, even within one test.
struct Play : Preview {
    // Plays the choices and returns the title line of every page, the first included.
    std::vector<std::string> play(int16_t start, const std::vector<std::string>& choices,
                                  const PreviewOptions& options = {}, std::string* error = nullptr,
                                  std::string* all = nullptr) {
        // The options go in before the first page is opened, so that the seed and any item setup
        // already hold when it is built.
        PreviewSession session(book);
        session.apply(options);
        std::string text = session.open(start);
        for (const std::string& c : choices) {
            bookc::Choice choice;
            std::string e;
            EXPECT_TRUE(bookc::parseChoice(c, choice, e)) << e;
            std::string next;
            // A refused choice ends the play and the remaining choices are dropped, while the
            // pages shown so far are still returned. The reason reaches the caller only through
            // error; a caller that passes none just sees fewer titles than expected.
            if (!session.choose(choice, next, e)) {
                if (error != nullptr) {
                    *error = e;
                }
                break;
            }
            text += next;
        }
        if (all != nullptr) {
            *all = text;
        }
        return titlesOf(text);
    }
};

TEST_F(Play, ButtonsIconsAndSideTrips) {
    // Two side trips in a row do not stack: 2 leads to 20, then to 15, and "return" goes straight
    // back to 2, not to 20. The later steps then go on as ordinary moves from page 2.
    EXPECT_EQ(play(2, {"5002", "5000", "return", "5003", "prev", "next"}),
              (std::vector<std::string>{"page 2", "page 20 aside", "page 15 aside", "page 2",
                                        "page 14", "page 2", "page 13"}));
    // Menu commands and their screens.
    EXPECT_EQ(
        play(2, {"help", "return", "credits", "about", "return", "sounds", "ok", "hints",
                 "information"}),
        (std::vector<std::string>{"page 2", "screen help aside", "page 2", "page 5 aside",
                                  "screen about aside", "page 2", "screen sound-settings aside",
                                  "page 2", "page 7 hints aside", "page 6 inventory aside"}));
    // The objective, paragraph 4, has no text here; a screen asked for on it is shown at
    // once, in place of the paragraph to return to.
    EXPECT_EQ(play(2, {"objective", "about", "return"}),
              (std::vector<std::string>{"page 2", "page 4 no-text aside", "screen about aside",
                                        "page 2"}));
}

// Every case opens page 12 in a new session and makes one choice. Field 4000 leads to 11 for
// "yes", 12 for "no" and 13 for anything else, with an empty answer counting as anything else.
// Case is ignored, and "BLUESKY" shows that the space in "blue sky" may be left out.
TEST_F(Play, TypedAnswersGoThroughTheField) {
    struct Case {
        const char* choice;
        const char* title;
    };
    const Case cases[] = {
        {"4000=YES", "page 11"},
        {"4000=No", "page 12"},
        {"4000=maybe", "page 13"},
        {"4000=", "page 13"},
        {"4000", "page 13"},
        {"4001=Blue Sky", "page 8"},
        {"4001=BLUESKY", "page 8"},
        {"4000= y e s", "page 13"},
        // The field takes no more characters than its longest answer has: "yesss" is cut
        // to "yes", and " y e s" to " y ".
        {"4000=yesss", "page 11"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> titles = play(12, {c.choice});
        // One title is the opening page and the other is where the answer led. It has to be an
        // ASSERT, since the next line reads the second element.
        ASSERT_EQ(titles.size(), 2u) << c.choice;
        EXPECT_EQ(titles[1], c.title) << c.choice;
    }
}

// Looks at the full text instead of the titles, because the change made by choosing the button is
// reported in the story block and not in a title.
TEST_F(Play, ItemHotwordsChangeTheStoryWhenChosen) {
    std::string all;
    play(12, {"5000"}, {}, nullptr, &all);
    // Taking the lantern, then page 13 sees it held.
    EXPECT_NE(all.find("story:\n  item 0 \"Lantern\": taken\n"), std::string::npos) << all;
}

TEST_F(Play, TheSeedDecidesTheRolls) {
    // From a seed of 0 the generator's first number is 38: a roll of 19 on 1 to 20, so
    // "Try" (10 in 20) leads to its fallback, paragraph 7.
    PreviewOptions seeded;
    seeded.seeded = true;
    seeded.seed = 0;
    EXPECT_EQ(play(12, {"5004"}, seeded).back(), "page 7 hints");
    EXPECT_EQ(play(12, {"5004"}).back(), "page 7 hints"); // 0 is also the default
    // Seeds 1 to 11 must between them produce both outcomes, otherwise a roll stuck on one result
    // would pass. Each seed is also played twice from a new session to show that the result
    // depends on the seed alone.
    bool target = false;
    bool fallback = false;
    for (uint32_t s = 1; s < 12; ++s) {
        seeded.seed = s;
        std::string first = play(12, {"5004"}, seeded).back();
        EXPECT_EQ(play(12, {"5004"}, seeded).back(), first) << "the same seed, the same roll";
        target = target || first == "page 6 inventory";
        fallback = fallback || first == "page 7 hints";
    }
    EXPECT_TRUE(target);
    EXPECT_TRUE(fallback);
}

TEST_F(Play, AChoiceThePageDoesNotHaveStopsThePlay) {
    struct Case {
        const char* choice;
        const char* error;
    };
    const Case cases[] = {
        {"5009", "there is no button 5009 on this page"},
        {"4003=x", "there is no answer field 4003 on this page"},
        {"4000=x", "there is no answer field 4000 on this page"},
        {"return", "\"return\" is disabled on this page"},
        {"700", "there is no control 700 on this page"},
        {"ok", "there is no control 519 on this page"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The extra "5000" is a button page 2 does have and would lead to page 13. Seeing only
        // "page 2" therefore proves that the play stopped at the bad choice and did not skip over
        // it.
        std::vector<std::string> titles = play(2, {c.choice, "5000"}, {}, &error);
        EXPECT_EQ(titles, std::vector<std::string>{"page 2"}) << c.choice;
        EXPECT_EQ(error, c.error) << c.choice;
    }
}

// Needs no book, since parsing looks at the text alone; whether a control exists is found out when
// the choice is made. Command names become control ids here, such as "next" to 511.
TEST(PlayChoices, ChoicesAreControlsAnswersOrCommandNames) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t id;
        bool typed;
        const char* answer;
    };
    // An answer after "=" is accepted for 4000 and 4002 but refused for button 5001. "0" and
    // "70000" are refused outright and are not treated as labels, while "Go=on" is a label because
    // what stands before its "=" is not a number.
    const Case cases[] = {
        {"5001", true, 5001, false, ""},
        {"4000=blue sky", true, 4000, true, "blue sky"},
        {"4002=", true, 4002, true, ""},
        {"next", true, 511, false, ""},
        {"return", true, 510, false, ""},
        {"help", true, 513, false, ""},
        {"5001=x", false, 0, false, ""},
        {"0", false, 0, false, ""},
        {"70000", false, 0, false, ""},
        {"", false, 0, false, ""},
        // Anything else is a label, looked for on the page when the choice is made.
        {"forward", true, 0, false, ""},
        {"-3", true, 0, false, ""},
        {"Go=on", true, 0, false, ""},
    };
    for (const Case& c : cases) {
        bookc::Choice choice;
        std::string error;
        EXPECT_EQ(bookc::parseChoice(c.text, choice, error), c.ok) << c.text;
        // A refused text must come with an error message, and its choice is not looked at. For an
        // accepted one, an id of 0 and the label flag go together: a label has no id until it is
        // found on a page.
        if (c.ok) {
            EXPECT_EQ(choice.id, c.id) << c.text;
            EXPECT_EQ(choice.typed, c.typed) << c.text;
            EXPECT_EQ(choice.answer, c.answer) << c.text;
            EXPECT_EQ(choice.label, c.id == 0) << c.text;
        } else {
            EXPECT_FALSE(error.empty()) << c.text;
        }
    }
}

// ---- The program ------------------------------------------------------------------------

using bookc_test::run;
using bookc_test::RunResult;

// The book is compiled first because the tests also render pages through the library to compare
// with. If the bookc binary cannot be opened, the tests are skipped and not failed, so the suite
// can run without the tool being built.
struct PreviewProgram : Preview {
    void SetUp() override {
        Preview::SetUp();
        if (!std::ifstream(kBinaryDir + "/tools/bookc/bookc").good()) {
            GTEST_SKIP() << "bookc is not built";
        }
    }
};

TEST_F(PreviewProgram, PagePrintsWhatTheLibraryPrints) {
    RunResult r = run("page tests/books/preview.book 12 --item 0=1,held --restart 0");
    EXPECT_EQ(r.status, 0);
    // The expected text comes from the library and not from a literal, so a change in page format
    // needs no edit here, but the program may not add or drop a single character of its own.
    EXPECT_EQ(r.output, page({"12", "--item", "0=1,held", "--restart", "0"}));
}

TEST_F(PreviewProgram, PlayPrintsEveryPageAndStopsAtABadChoice) {
    // On page 12 the answer "no" leads back to 12, which is why the same title is expected twice.
    // The pages before the bad choice are still printed, each choice is echoed after "> ", and the
    // exit status is 1.
    RunResult r = run("play tests/books/preview.book --start 12 --seed 0 4000=no 9999");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(titlesOf(r.output), (std::vector<std::string>{"page 12", "page 12"}));
    EXPECT_NE(r.output.find("\n> 4000=no\n\npage 12\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\n> 9999\n\nbookc: 9999: there is no button 9999 on this page\n"),
              std::string::npos)
        << r.output;

    r = run("play tests/books/preview.book --start 2 5000");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(titlesOf(r.output), (std::vector<std::string>{"page 2", "page 13"}));

    // An option missing its value is a usage error with status 2, unlike the 1 for a choice that
    // fails during play. The message is the entire output, so no page may be printed before it.
    r = run("play tests/books/preview.book --start");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.output, "bookc: --start takes a paragraph number\n");
}

} // namespace
