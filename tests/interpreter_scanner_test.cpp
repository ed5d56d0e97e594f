// The markup scanner: paragraph text in, display list, heading, hotwords, lastCondition
// and messages out.

#include <string>

#include "interpreter_fixture.h"

namespace qm {
namespace {

using test::Messages;

struct ScannerTest : ::testing::Test, test::InterpreterFixture {};

struct ScanCase {
    const char* text;
    const char* page;
    Messages messages;
};

TEST_F(ScannerTest, TextInPageOut) {
    const ScanCase cases[] = {
        {"", "", {}},
        // The running text goes to the page before the command's own item; the blank
        // after '>' is dropped.
        {"one two <U> three <G>", "T[one two ]|U|T[three ]", {}},
        {"<U>word <G>", "U|T[word ]", {}},
        // Text after the last command is never handed over.
        {"a <U> b", "T[a ]|U", {}},
        {"<H>My Title<J>", "H[My Title]", {}},
        {"<H>My <a>Title<J>", "H[My  Title]", {}},
        // The heading keeps collecting across commands; their items come first.
        {"<H>Big <B>Title<J> body <G>", "B|H[Big Title]|T[body ]", {}},
        {"intro <H>Head<J> body <G>", "T[intro ]|H[Head]|T[body ]", {}},
        {"<H><J>x <G>", "H[]|T[x ]", {}},
        // A false command skips up to and including the next '}', commands included.
        {"<O (%0 = 1)>{ text <U> } more <G>", "T[more ]", {}},
        {"<O (%0 = 1)>{ text <U> more <G>", "", {}},
        {"<O (%0 = 2)>{ text <U> } more <G>", "T[text ]|U|T[more ]", {}},
        // Braces without a condition: '{' is dropped, the blank after it kept; '}' only
        // resets the state, so the blank after it is dropped.
        {"x { y } z <G>", "T[x  y z ]", {}},
        // A '}' inside a command abandons it.
        {"<U } more <G>", "T[more ]", {}},
        // A '<' inside a command drops what was read so far.
        {"<A 1 <U>", "U", {}},
        {"<W {1><G>", "W1", {}},
        {"a > b <G>", "T[a  b ]", {}},
        {"<x> <9> < A 1> <> <F> <I><K><Y> a <G>", "T[a ]", {}},
        {"<a>x <G>", "T[ x ]", {}},
        {"<B>bold<D> <T><P><W 2><V 5><v 6><G>", "B|T[bold]|D|Tab|P|W2|V1729|v1742", {}},
    };
    for (const ScanCase& c : cases) {
        test::InterpreterFixture f;
        f.setItem(0, 2, 1);
        f.scan(c.text);
        EXPECT_EQ(f.page(), c.page) << c.text;
        EXPECT_EQ(f.messages(), c.messages) << c.text;
        EXPECT_TRUE(f.sounds().empty()) << c.text;
    }
}

TEST_F(ScannerTest, EveryParagraphStartsAfresh) {
    Reader& rd = r();
    scan("<M \"Go\" 1><O (%0 = 1)>{ x } left over");
    EXPECT_EQ(rd.hotwords.hotwordCount, 1);
    EXPECT_EQ(rd.scanner.lastCondition, 0);
    EXPECT_STRNE(rd.scanner.wordBuffer, "");

    rd.displayList.count = 0;
    rd.textPool.count = 0;
    scan("");
    EXPECT_EQ(rd.hotwords.hotwordCount, 0);
    EXPECT_EQ(rd.scanner.lastCondition, 1);
    EXPECT_EQ(rd.scanner.wordLength, 0);
    EXPECT_STREQ(rd.scanner.wordBuffer, "");
    EXPECT_EQ(rd.scanner.state, kBetweenWords);
    EXPECT_EQ(page(), "");
}

TEST_F(ScannerTest, HeadingCaptureSurvivesTheEndOfAParagraph) {
    scan("<H>Head ");
    EXPECT_EQ(r().scanner.headingCapture, 1);
    EXPECT_EQ(page(), "");
    // The next paragraph still captures: its words join the heading until J.
    scan("more <U>words<J>rest <G>");
    EXPECT_EQ(page(), "U|H[more words]|T[rest ]");
    EXPECT_EQ(r().scanner.headingCapture, 0);
}

// Runs of running text are handed over at the first blank that brings them above 150
// characters; observed through what is left in the word buffer when the text ends.
TEST_F(ScannerTest, LongRunsAreHandedOverAbove150Characters) {
    struct Case {
        int words; // words of 9 letters and a blank: 10 characters each
        int extra; // letters of one more word, then a blank
        int handed;
    };
    const Case cases[] = {
        {14, 9, 0},    // 150 characters after the last blank: kept
        {14, 10, 151}, // 151: handed over, blank included
        {20, 0, 160},  // the 16th word's blank brings 160: they go; the rest collects anew
    };
    for (const Case& c : cases) {
        test::InterpreterFixture f;
        std::string text;
        for (int i = 0; i < c.words; ++i) {
            text += "abcdefghi ";
        }
        if (c.extra > 0) {
            text += std::string(static_cast<size_t>(c.extra), 'w') + " ";
        }
        text += "tail";
        f.scan(text);
        int total = static_cast<int>(text.size());
        if (c.handed == 0) {
            EXPECT_EQ(f.page(), "") << c.words << "/" << c.extra;
        } else {
            ASSERT_EQ(f.r().displayList.count, 1);
            EXPECT_EQ(std::string(f.r().displayList.items[0].text),
                      text.substr(0, static_cast<size_t>(c.handed)));
        }
        EXPECT_EQ(f.r().scanner.wordLength, total - c.handed) << c.words << "/" << c.extra;
        EXPECT_EQ(std::string(f.r().scanner.wordBuffer),
                  text.substr(static_cast<size_t>(c.handed)));
    }
}

// The long-run rule does not apply to a heading: it collects whole.
TEST_F(ScannerTest, HeadingsAreNotCutAt150) {
    std::string words;
    for (int i = 0; i < 20; ++i) {
        words += "abcdefghi ";
    }
    scan("<H>" + words + "<J><G>");
    EXPECT_EQ(page(), "H[" + words + "]");
}

TEST_F(ScannerTest, WordBufferHolds299Characters) {
    struct Case {
        std::string before, after;
        int letters;
        Messages messages;
        std::string page;
    };
    const std::string w298(298, 'q'), w300(300, 'q'), w450(450, 'q'), w600(600, 'q');
    const Case cases[] = {
        {"", " <G>", 298, {}, "T[" + w298 + " ]"}, // with its blank, 299 characters
        {"", " <G>", 300, {"300 is Too many letters in word"}, "T[" + w300 + " ]"},
        {"",
         " <G>",
         600,
         {"300 is Too many letters in word", "300 is Too many letters in word"},
         "T[" + w600 + " ]"},
        // While a heading is captured, the text goes to the heading.
        {"<H>", "<J><G>", 450, {"300 is Too many letters in word"}, "H[" + w450 + "]"},
    };
    for (const Case& c : cases) {
        test::InterpreterFixture f;
        f.scan(c.before + std::string(static_cast<size_t>(c.letters), 'q') + c.after);
        EXPECT_EQ(f.messages(), c.messages) << c.letters;
        EXPECT_EQ(f.page(), c.page) << c.letters;
        // Nothing was written past the buffer: its length field is intact.
        EXPECT_EQ(f.r().scanner.wordLength,
                  static_cast<int16_t>(std::strlen(f.r().scanner.wordBuffer)));
    }
}

TEST_F(ScannerTest, CommandBufferHolds399Characters) {
    struct Case {
        int zeros; // 'A', the zeros, then '3': 2 + zeros characters
        Messages messages;
        const char* sound;
    };
    const Case cases[] = {
        {397, {}, "FOURTH_SOUND"},
        // The 400th character does not fit and is dropped: '3' is lost.
        {398, {"400 is Too many letters in command"}, "FIRST_SOUND"},
        // Shown once for the command, however long it is.
        {450, {"400 is Too many letters in command"}, "FIRST_SOUND"},
    };
    for (const Case& c : cases) {
        test::InterpreterFixture f;
        f.scan("<A" + std::string(static_cast<size_t>(c.zeros), '0') + "3>after <G>");
        EXPECT_EQ(f.messages(), c.messages) << c.zeros;
        EXPECT_EQ(f.sounds(), test::Messages{c.sound}) << c.zeros;
        EXPECT_EQ(f.page(), "T[after ]") << c.zeros;
        EXPECT_LE(f.r().scanner.commandLength, kCommandBufferSize - 1);
    }
}

TEST_F(ScannerTest, ElseIfChains) {
    const char* chain = "<O (%0 = 2)>{ A <U>} <o (%0 = 1)>{ B <U>} <E>{ C <U>} <G>";
    struct Case {
        const char* text;
        int value;
        const char* page;
        int lastCondition;
    };
    const Case cases[] = {
        {chain, 2, "T[A ]|U", 1},
        {chain, 1, "T[B ]|U", 1},
        {chain, 0, "T[C ]|U", 0},
        // Before any O, an o or an E is false.
        {"<E>{ e } <o (%0 = 0)>{ o } x <G>", 0, "T[x ]", 1},
        // A condition without parentheses is its last number: true, and kept as it is.
        {"<O %0 = 2>{ t } <E>{ e } <G>", 0, "T[t ]", 2},
        {"<O>{ t } <E>{ e } <G>", 0, "T[e ]", 0},
    };
    for (const Case& c : cases) {
        test::InterpreterFixture f;
        f.setItem(0, c.value, 0);
        f.scan(c.text);
        EXPECT_EQ(f.page(), c.page) << c.text << " with " << c.value;
        EXPECT_EQ(f.r().scanner.lastCondition, c.lastCondition) << c.text;
    }
}

TEST_F(ScannerTest, AnOAfterATrueOIsNotEvaluated) {
    // The o's condition names an item that does not exist: evaluating it would say so.
    scan("<O (%0 = 0)> <o (X %9)>{ o } x <G>");
    EXPECT_EQ(page(), "T[x ]");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(r().scanner.lastCondition, 1);
}

TEST_F(ScannerTest, RestartPointHotwordShowsItsTextOnlyWhenRecorded) {
    const char* text = "<u *0 \"Again\">{ text } <G>";
    scan(text);
    EXPECT_EQ(page(), "");
    EXPECT_EQ(r().hotwords.hotwordCount, 0);

    test::InterpreterFixture f;
    f.r().story.restartPoints[0].saved = 1;
    f.scan(text);
    EXPECT_EQ(f.page(), "Btn[Again]|T[ text ]");
    EXPECT_EQ(f.r().hotwords.hotwordCount, 1);
    EXPECT_TRUE(f.messages().empty());
}

TEST_F(ScannerTest, TheHundredthHotwordAndAfter) {
    std::string text;
    for (int i = 0; i < kMaxHotwords; ++i) {
        text += "<M \"b\" 1>";
    }
    // U reaches the end of the dispatch; the 101st M makes nothing; O returns early.
    text += "<U><M \"c\" 2><O (X %0)>{ x } <G>";
    scan(text);
    const std::string overflow = "Hotwords structure array overflow";
    EXPECT_EQ(messages(), (Messages{overflow, overflow, overflow, overflow}));
    EXPECT_EQ(r().hotwords.hotwordCount, kMaxHotwords);
    EXPECT_EQ(r().controls.buttonCount, kMaxButtons);
    EXPECT_EQ(r().hotwords.records[kMaxHotwords - 1].target, 1);
}

} // namespace
} // namespace qm
