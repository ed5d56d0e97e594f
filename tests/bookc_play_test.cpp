// `bookc play --random`: games at random on the reader, what they reach and meet, and the
// play lines that show each finding again.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bookc_run.h"
#include "shell/reader.h"
#include "tools/bookc/compiler.h"
#include "tools/bookc/playtest.h"
#include "tools/bookc/preview.h"
#include "tools/bookc/story.h"

namespace {

using bookc::CompiledBook;
using bookc::Diagnostic;
using bookc::RandomPlayOptions;
using bookc::RandomPlayReport;

const std::string kSourceDir = QM_SOURCE_DIR;
const std::string kBinaryDir = QM_BINARY_DIR;

struct RandomPlay : ::testing::Test {
    CompiledBook book;
    bookc::StoryModel model;
    void SetUp() override { load("/tests/books/play.book"); }
    void load(const std::string& path) {
        std::vector<Diagnostic> diags;
        ASSERT_TRUE(bookc::compileBookFile(kSourceDir + path, book, diags));
        model = bookc::analyseStory(book);
    }
    RandomPlayReport play(int games, uint64_t seed, int steps = 500, int sideTrips = 10,
                          int16_t start = 2, int threads = 4) {
        RandomPlayOptions options;
        options.threads = threads;
        options.games = games;
        options.seed = seed;
        options.steps = steps;
        options.sideTripOneIn = sideTrips;
        options.start = start;
        return bookc::playRandomly(book, model, options);
    }
    // Plays a replay's choices with `bookc play`'s own session; the page it ends on.
    int16_t replay(const bookc::Replay& r, std::vector<std::string>& messages) {
        bookc::PreviewSession session(book);
        bookc::PreviewOptions options;
        options.seeded = true;
        options.seed = r.readerSeed;
        session.apply(options);
        session.open(2);
        for (const std::string& text : r.choices) {
            bookc::Choice choice;
            std::string error;
            std::string page;
            EXPECT_TRUE(bookc::parseChoice(text, choice, error)) << text << ": " << error;
            EXPECT_TRUE(session.choose(choice, page, error)) << text << ": " << error;
        }
        for (int32_t i = 0; i < session.platform().callCount(); ++i) {
            if (session.platform().call(i).kind == qm::CallKind::MessageBox) {
                messages.push_back(session.platform().call(i).text);
            }
        }
        return session.reader().state.currentParagraph;
    }
};

TEST_F(RandomPlay, ReportsWhatTheGamesReachedEndedAndMet) {
    RandomPlayReport report = play(1000, 3);
    EXPECT_EQ(report.games, 1000);
    int stuck = 0;
    for (const bookc::Stuck& s : report.stuck) {
        stuck += s.games;
    }
    EXPECT_EQ(report.ended + report.atLimit + stuck, 1000);
    // Every ending of the book is listed, the one nothing leads to with no game.
    ASSERT_EQ(report.endings.size(), 3u);
    EXPECT_GT(report.endings[18], 0);
    EXPECT_GT(report.endings[19], 0);
    EXPECT_EQ(report.endings[20], 0);
    EXPECT_EQ(report.endings[18] + report.endings[19], report.ended);
    // Every game starts at 2; the menu's pages, the inventory and the page only an item's
    // page leads to are reached by side trips.
    EXPECT_EQ(report.pages[2].games, 1000);
    EXPECT_GE(report.pages[2].visits, 1000);
    for (int16_t p : {3, 4, 5, 6, 11, 17}) {
        EXPECT_GT(report.pages[p].games, 0) << p;
    }
    EXPECT_EQ(report.neverReached, (std::vector<int16_t>{20}));

    // The missing picture on page 13, and the dead end on page 16, each with the play line
    // that shows it again.
    ASSERT_EQ(report.messages.size(), 1u);
    const bookc::MessageSeen& m = report.messages[0];
    EXPECT_EQ(m.text, "Picture 9 does not exist");
    EXPECT_EQ(m.paragraph, 13);
    EXPECT_EQ(m.count, report.pages[13].visits);
    EXPECT_EQ(m.games, report.pages[13].games);
    std::vector<std::string> shown;
    EXPECT_EQ(replay(m.first, shown), 13);
    EXPECT_EQ(shown, (std::vector<std::string>{"Picture 9 does not exist"}));

    ASSERT_EQ(report.stuck.size(), 1u);
    EXPECT_EQ(report.stuck[0].paragraph, 16);
    EXPECT_EQ(report.stuck[0].why, "no way leads on from the page");
    shown.clear();
    EXPECT_EQ(replay(report.stuck[0].first, shown), 16);
}

TEST_F(RandomPlay, TheSameSeedPlaysTheSameGames) {
    RandomPlayOptions options;
    options.games = 100;
    options.seed = 11;
    std::string a = bookc::describeRandomPlay(book, model, play(100, 11), options, "b");
    std::string b = bookc::describeRandomPlay(book, model, play(100, 11), options, "b");
    std::string c = bookc::describeRandomPlay(book, model, play(100, 12), options, "b");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(RandomPlay, TheGamesAreTheSameHoweverManyReadersShareThem) {
    RandomPlayOptions options;
    options.games = 200;
    options.seed = 3;
    std::string one =
        bookc::describeRandomPlay(book, model, play(200, 3, 500, 10, 2, 1), options, "b");
    for (int threads : {3, 8}) {
        EXPECT_EQ(
            bookc::describeRandomPlay(book, model, play(200, 3, 500, 10, 2, threads), options, "b"),
            one)
            << threads;
    }
}

TEST_F(RandomPlay, EachGameStopsAtTheStepLimit) {
    // From 2 no choice ends the story at once.
    RandomPlayReport report = play(50, 5, 1, 0);
    EXPECT_EQ(report.atLimit, 50);
    EXPECT_EQ(report.ended, 0);
    EXPECT_EQ(report.steps, 50);
}

TEST_F(RandomPlay, WithoutSideTripsTheMenuAndTheInventoryAreNeverOpened) {
    RandomPlayReport report = play(200, 5, 500, 0);
    EXPECT_EQ(report.neverReached, (std::vector<int16_t>{3, 4, 5, 11, 17, 20}));
    EXPECT_EQ(report.pages.count(6), 0u);
}

TEST_F(RandomPlay, AnAnswerFieldGetsEachAnswerAndAWrongWord) {
    // Page 14: "home" and "hearth" lead to 18, anything else to 19.
    RandomPlayReport report = play(300, 9, 1, 0, 14);
    EXPECT_EQ(report.ended, 300);
    EXPECT_GT(report.endings[19], 0);
    EXPECT_GT(report.endings[18], report.endings[19]);
}

TEST_F(RandomPlay, TheReportAsText) {
    RandomPlayOptions options;
    options.games = 1000;
    options.seed = 3;
    RandomPlayReport report = play(1000, 3);
    std::string text = bookc::describeRandomPlay(book, model, report, options, "my book.book");
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "random play of my book.book: 1000 games from paragraph 2, seed 3, at most 500 "
              "choices each");
    for (const std::string& line : {
             std::string("endings (games that ended there):\n  18 \"Home\": ") +
                 std::to_string(report.endings[18]) + "\n",
             std::string("  20 \"Nowhere\": 0 (never)\n"),
             std::string("never reached (1 pages with text):\n  20 \"Nowhere\", line 53\n"),
             std::string("messages:\n  paragraph 13 \"Left\": \"Picture 9 does not exist\", "),
             "    bookc play 'my book.book' --seed " +
                 std::to_string(report.messages[0].first.readerSeed),
             std::string("could go no further:\n  paragraph 16 \"A Dead End\": no way leads on "
                         "from the page, in "),
         }) {
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

// The book the program carries: a thousand games reach every ending and every page with
// text, and no message ever appears.
TEST_F(RandomPlay, AThousandGamesOfQuillmoorReachEveryPageWithoutAMessage) {
    load("/book/quillmoor.book");
    RandomPlayReport report = play(1000, 1, 500, 10, 2, 8);
    EXPECT_EQ(report.ended + report.atLimit, 1000);
    EXPECT_TRUE(report.stuck.empty());
    EXPECT_TRUE(report.neverReached.empty())
        << report.neverReached.size() << " pages never reached, the first "
        << report.neverReached[0];
    EXPECT_GE(report.endings.size(), 9u);
    for (const auto& [p, games] : report.endings) {
        EXPECT_GT(games, 0) << "ending " << p;
    }
    for (const bookc::MessageSeen& m : report.messages) {
        ADD_FAILURE() << "paragraph " << m.paragraph << ": " << m.text;
    }
}

// The book rewards a reader who explores: in 2,000 games at random the best ending comes up
// in at least 5% of them, and the bad endings together in under half. The hard endings are
// kept, each still earned by some game, and none is the common way out.
TEST_F(RandomPlay, QuillmoorsEndingsFallWithinTheirShares) {
    load("/book/quillmoor.book");
    RandomPlayReport report = play(2000, 7);
    ASSERT_EQ(report.ended + report.atLimit, 2000);
    EXPECT_LT(report.atLimit, 20); // a few games wander for 500 choices
    const int16_t sunrise = 136;
    const int16_t bad[] = {63, 69, 141, 142, 143}; // moss, the mere, blank moor, too late, fog
    auto share = [&](int16_t p) {
        auto it = report.endings.find(p);
        return it == report.endings.end() ? 0.0 : it->second / 2000.0;
    };
    EXPECT_GE(share(sunrise), 0.05) << "Sunrise over Inkwell";
    double badTotal = 0;
    for (int16_t p : bad) {
        badTotal += share(p);
        EXPECT_GT(share(p), 0.0) << "bad ending " << p << " is never reached";
        EXPECT_LT(share(p), 0.25) << "bad ending " << p;
    }
    EXPECT_LT(badTotal, 0.5);
    for (int16_t p : {136, 137, 138, 140}) { // the good endings and the bittersweet one
        EXPECT_GT(share(p), 0.0) << "ending " << p;
    }
}

// ---- The program ------------------------------------------------------------------------

using bookc_test::run;
using bookc_test::RunResult;

struct RandomPlayProgram : RandomPlay {
    void SetUp() override {
        RandomPlay::SetUp();
        if (!std::ifstream(kBinaryDir + "/tools/bookc/bookc").good()) {
            GTEST_SKIP() << "bookc is not built";
        }
    }
};

TEST_F(RandomPlayProgram, PrintsTheReportAndFailsOnlyWhenAsked) {
    RunResult r = run("play --random 300 --seed 3 tests/books/play.book");
    EXPECT_EQ(r.status, 0) << r.output;
    RandomPlayOptions options;
    options.games = 300;
    options.seed = 3;
    EXPECT_EQ(r.output, bookc::describeRandomPlay(book, model, play(300, 3), options,
                                                  "tests/books/play.book"));
    EXPECT_EQ(run("play --random 300 --seed 3 --fail-on-message tests/books/play.book").status, 1);
    EXPECT_EQ(run("play tests/books/play.book --random 300 --fail-on-unreached").status, 1);
    // Options in any order; the book's place among them does not matter.
    r = run("play --seed 3 tests/books/play.book --random 20 --steps 1 --side-trips 0");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("games: 0 reached an ending, 20 stopped at the step limit"),
              std::string::npos)
        << r.output;
}

// Quillmoor's typed answers: the natural ways of saying the right answer are taken, on the
// first asking and when the page asks again (the Warden, asking again, asks for one word,
// and takes the plain answer whatever was said first); the last heading shown is where
// they lead.
TEST_F(RandomPlayProgram, QuillmoorTakesTheNaturalAnswers) {
    struct Case {
        const char* choices;
        const char* heading;
    };
    const Case cases[] = {
        {"--start 59 '4000=book'", "The Warden Laughs"},
        {"--start 59 '4000=a ledger'", "A Particular Book"},
        {"--start 59 '4000=the book' '4000=the book'", "The Warden Laughs"},
        {"--start 59 '4000=the book' '4000=book'", "The Warden Laughs"},
        {"--start 59 '4000=the book' '4000=ledger'", "A Particular Book"},
        {"--start 59 '4000=a book' '4000=book'", "The Warden Laughs"},
        {"--start 59 '4000=map' '4000=book'", "The Warden Laughs"},
        {"--start 59 '4000=map' '4000=map' '4000=book'", "The Warden Laughs"},
        {"--start 27 '4000=my name is wren'", "Holding On"},
        {"--start 130 '4000=sloes'", "A Name"},
    };
    for (const Case& c : cases) {
        RunResult r = run(std::string("play book/quillmoor.book ") + c.choices);
        EXPECT_EQ(r.status, 0) << c.choices << "\n" << r.output;
        const std::string::size_type last = r.output.rfind("Heading \"");
        ASSERT_NE(last, std::string::npos) << c.choices << "\n" << r.output;
        EXPECT_EQ(r.output.substr(last, r.output.find('\n', last) - last),
                  std::string("Heading \"") + c.heading + '"')
            << c.choices;
    }
}

TEST_F(RandomPlayProgram, BadArguments) {
    struct Case {
        const char* arguments;
        int status;
        const char* output; // the start of it
    };
    const Case cases[] = {
        {"play --random 0 tests/books/play.book", 2, "bookc: --random takes the number of games"},
        {"play --random x tests/books/play.book", 2, "bookc: --random takes the number of games"},
        {"play --random 5", 2, "usage:"},
        {"play --random 5 --steps 0 tests/books/play.book", 2, "bookc: --steps takes"},
        {"play --random 5 --item 0=1 tests/books/play.book", 2,
         "bookc: play --random does not take \"--item\""},
        {"play --random 5 tests/books/play.book tests/books/map.book", 2,
         "bookc: play --random does not take \"tests/books/map.book\""},
        {"play --random 5 --start 99 tests/books/play.book", 2,
         "bookc: paragraph 99 is outside the paragraph table (1 to 20)"},
        {"play --random 5 tests/books/errors.book", 1, "tests/books/errors.book:12:"},
    };
    for (const Case& c : cases) {
        RunResult r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.output;
        EXPECT_EQ(r.output.substr(0, std::string(c.output).size()), c.output) << c.arguments;
    }
}

} // namespace
