// The book compiler: word splitting, the text store it builds, and its diagnostics.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "tools/bookc/compiler.h"

namespace {

using bookc::CompiledBook;
using bookc::Diagnostic;

// The smallest valid header and tables: 11 lines, so a body starts on line 12.
const char kHeader[] = "@title T\n"
                       "@copyright C\n"
                       "@language English\n"
                       "@author A\n"
                       "@logo 0\n"
                       "@description D\n"
                       "@title-picture 0\n"
                       "@website W\n"
                       "@contact X\n"
                       "@support Y\n"
                       "@picture 0 1100 160 130 \"picture\"\n";
constexpr int kHeaderLines = 11;

// Gives every source the same file name, since the expected diagnostics below begin with
// "t.book:".
bool compile(const std::string& source, CompiledBook& book, std::vector<Diagnostic>& diags) {
    return bookc::compileBook("t.book", source, book, diags);
}

std::string joined(const std::vector<Diagnostic>& diags) {
    std::string s;
    for (const Diagnostic& d : diags) {
        s += d.toString() + "\n";
    }
    return s;
}

// The paragraph's assembled text, as the reader makes it.
std::string assembled(const CompiledBook& book, int16_t p) {
    // The buffer starts as "untouched" because assembleParagraph leaves it alone when a paragraph
    // has no text. Such a paragraph then comes back as that word and cannot be taken for an empty
    // page, which gives "". The message box count makes the same mistake visible on its own, with
    // the paragraph's number.
    qm::HeadlessPlatform platform;
    char text[qm::kParagraphTextSize] = "untouched";
    qm::assembleParagraph(book.book, platform, p, text);
    EXPECT_EQ(platform.countCalls(qm::CallKind::MessageBox), 0) << "paragraph " << p;
    return text;
}

// ---- Word splitting ---------------------------------------------------------------------

struct SplitCase {
    const char* name;
    const char* text;
    std::vector<std::string> words;
};

// Quotes hold a text together only while a command is open. A '<' opens one, a '>' closes it, and
// a '}' or another '<' abandons it. So in <B>"a b"<D> the quotes are prose, and the blank splits
// them into <B>"a and b"<D>. Within a label the blanks are kept, three in a row included, but a
// line break together with the blanks around it becomes a single blank, and a tab becomes a blank.
// Parentheses protect nothing: (blue sky) is two words.
TEST(BookcSplit, WordsFollowTheBlanksAndTheQuotedArgumentsOfCommands) {
    const SplitCase cases[] = {
        {"plain", "one two", {"one", "two"}},
        {"runs of blanks", "  lead \t and   trail  ", {"lead", "and", "trail"}},
        {"line breaks, tabs and CRs", "a\tb\r\nc\n\nd", {"a", "b", "c", "d"}},
        {"a label with blanks", "<M \"Go on\" 5>", {"<M", "\"Go on\"", "5>"}},
        {"a label keeps its inner blanks", "<M \"Go   on\" 5>", {"<M", "\"Go   on\"", "5>"}},
        {"a tab in a label is a blank", "<M \"Go\ton\" 5>", {"<M", "\"Go on\"", "5>"}},
        {"a line break in a label is one blank",
         "<M \"Go  \n   on\" 5>",
         {"<M", "\"Go on\"", "5>"}},
        {"a label at a line's end", "<M \"Go\non\"\n5>", {"<M", "\"Go on\"", "5>"}},
        {"blanks at a label's ends", "<M \" Go \" 5>", {"<M", "\" Go \"", "5>"}},
        {"an empty label", "<M \"\" 5>", {"<M", "\"\"", "5>"}},
        {"a label against the target", "<M \"Go on\"5>", {"<M", "\"Go on\"5>"}},
        {"quotes in prose",
         "He said \"hello there\" <G>",
         {"He", "said", "\"hello", "there\"", "<G>"}},
        {"prose quotes after a command's end", "<B>\"a b\"<D>", {"<B>\"a", "b\"<D>"}},
        {"prose quote, then a label",
         "\"x y\" <M \"c d\" 1>",
         {"\"x", "y\"", "<M", "\"c d\"", "1>"}},
        {"'<' restarts a command", "<A 1 <M \"x y\" 2>", {"<A", "1", "<M", "\"x y\"", "2>"}},
        {"'}' abandons a command", "<U } \"a b\" <G>", {"<U", "}", "\"a", "b\"", "<G>"}},
        {"markup and text run together",
         "word<U>next <H>My Title<J>",
         {"word<U>next", "<H>My", "Title<J>"}},
        {"a restart point's label",
         "<u *0 \"The grey morning\">{ in the fog <U>}",
         {"<u", "*0", "\"The grey morning\">{", "in", "the", "fog", "<U>}"}},
        {"two labels in one command", "<X \"a b\" \"c d\">", {"<X", "\"a b\"", "\"c d\">"}},
        {"answers split like prose", "<S (blue sky) 7 8>", {"<S", "(blue", "sky)", "7", "8>"}},
        {"a '>' outside a command", "a > b \"c d\" <G>", {"a", ">", "b", "\"c", "d\"", "<G>"}},
        {"nothing", " \n\t ", {}},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::string> words;
        std::vector<Diagnostic> diags;
        // Many of the cases have no command at their end, or none at all, which gives a warning.
        // The split must still succeed, so the loop below allows diagnostics as long as they are
        // warnings.
        EXPECT_TRUE(bookc::splitWords("t.book", 1, c.text, words, diags)) << c.name;
        EXPECT_EQ(words, c.words) << c.name;
        for (const Diagnostic& d : diags) {
            EXPECT_TRUE(d.warning) << c.name << ": " << d.toString();
        }
    }
}

struct SplitErrorCase {
    const char* name;
    const char* text;
    const char* diagnostic; // the first one, in full
};

TEST(BookcSplit, UnclosedQuotesAndCommandsAreReportedWhereTheyOpened) {
    const SplitErrorCase cases[] = {
        {"a label closed by '>'", "<M \"Go on 5> more <G>",
         "t.book:10: unterminated quoted argument: the command ends before the closing '\"'"},
        {"a label over lines, closed by '>'", "text\n<M \"Go\non 5>\n<G>",
         "t.book:11: unterminated quoted argument: the command ends before the closing '\"'"},
        {"a label cut by a new command", "<M \"Go <U> on\" 5> <G>",
         "t.book:10: unterminated quoted argument: the command ends before the closing '\"'"},
        {"a label cut by '}'", "<M \"Go } on\" 5> <G>",
         "t.book:10: unterminated quoted argument: the command ends before the closing '\"'"},
        {"a label at the paragraph's end", "a\nb <M \"Go on",
         "t.book:11: unterminated quoted argument: the command ends before the closing '\"'"},
        {"a command at the paragraph's end", "a <G>\nb <U\nc",
         "t.book:11: unterminated command: the paragraph ends before its '>'"},
    };
    for (const SplitErrorCase& c : cases) {
        std::vector<std::string> words;
        std::vector<Diagnostic> diags;
        EXPECT_FALSE(bookc::splitWords("t.book", 10, c.text, words, diags)) << c.name;
        ASSERT_FALSE(diags.empty()) << c.name;
        // Only the first diagnostic is compared. What follows from the same slip may add others,
        // and the test leaves that open.
        EXPECT_EQ(diags[0].toString(), c.diagnostic) << c.name;
    }
}

TEST(BookcSplit, TextAfterTheLastCommandIsAWarning) {
    struct Case {
        const char* text;
        int line; // 0: no warning
    };
    const Case cases[] = {
        {"a <G>", 0},           {"a <G> }", 0},      {"", 0},
        {"a <G> b", 1},         {"a <G>\n\nb c", 3}, {"only words", 1},
        {"<O (X %0)>{ a }", 1}, {"a <G> {", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        std::vector<Diagnostic> diags;
        EXPECT_TRUE(bookc::splitWords("t.book", 1, c.text, words, diags)) << c.text;
        if (c.line == 0) {
            EXPECT_TRUE(diags.empty()) << c.text;
        } else {
            // One warning for the whole loose text, even when it has two words as "b c" does.
            ASSERT_EQ(diags.size(), 1u) << c.text;
            EXPECT_TRUE(diags[0].warning);
            EXPECT_EQ(diags[0].line, c.line) << c.text;
        }
    }
}

// ---- The text store ---------------------------------------------------------------------

TEST(BookcTextStore, WordsAreSharedWithinASegmentAndTheDictionaryIsEven) {
    CompiledBook book;
    std::vector<Diagnostic> diags;
    ASSERT_TRUE(compile(std::string(kHeader) + "@paragraph 2\na bb a\n@paragraph 3\nbb ccc\n"
                                               "@paragraph 5\n",
                        book, diags))
        << joined(diags);
    ASSERT_EQ(book.book.text.segmentCount, 1);
    const qm::Segment& seg = book.book.text.segments[0];
    // "a\0bb\0ccc\0" is 9 bytes: one more NUL makes it even.
    ASSERT_EQ(seg.dictionarySize, 10);
    EXPECT_EQ(std::string(seg.dictionary, 10), std::string("a\0bb\0ccc\0\0", 10));
    ASSERT_EQ(seg.wordCount, 5);
    // The numbers are byte offsets into the dictionary: a starts at 0, bb at 2 and ccc at 5. The
    // words of both paragraphs follow one another here, a bb a and then bb ccc, and the second bb
    // reuses the offset the first paragraph gave it.
    EXPECT_EQ(std::vector<uint16_t>(seg.words, seg.words + 5),
              (std::vector<uint16_t>{0, 2, 0, 2, 5}));

    ASSERT_EQ(book.book.text.paragraphCount, 5);
    // The table has one row more than paragraphCount, since row 0 is kept but unused. A
    // paragraph's number is thus its row, and rows[5] is still inside a table of 5.
    const qm::ParagraphEntry* rows = book.book.text.paragraphs;
    EXPECT_EQ(rows[0].segment, -1); // the unused row
    EXPECT_EQ(rows[1].segment, -1);
    EXPECT_EQ(rows[2].segment, 0);
    EXPECT_EQ(rows[2].firstWord, 0);
    // endWord is one past the last word: paragraph 2 has the words 0 to 2 and paragraph 3 begins
    // at 3.
    EXPECT_EQ(rows[2].endWord, 3);
    EXPECT_EQ(rows[3].firstWord, 3);
    EXPECT_EQ(rows[3].endWord, 5);
    // Paragraph 4 was never given, while paragraph 5 was given without words. Both have the empty
    // range 0 to 0, so the segment alone tells them apart: -1 means that there is no such text,
    // and 0 means an empty page, which assembles to "" without a message.
    EXPECT_EQ(rows[4].segment, -1);
    EXPECT_EQ(rows[4].firstWord, 0);
    EXPECT_EQ(rows[4].endWord, 0);
    EXPECT_EQ(rows[5].segment, 0); // given, but empty
    EXPECT_EQ(rows[5].firstWord, 0);
    EXPECT_EQ(rows[5].endWord, 0);

    EXPECT_EQ(assembled(book, 2), "a bb a ");
    EXPECT_EQ(assembled(book, 3), "bb ccc ");
    EXPECT_EQ(assembled(book, 5), "");

    // An even dictionary gets no padding.
    CompiledBook even;
    diags.clear();
    ASSERT_TRUE(compile(std::string(kHeader) + "@paragraph 2\nab cde\n", even, diags));
    // "ab\0cde\0" is 3 + 4 = 7 bytes and gets one NUL more. "ab\0cdef\0" below is 3 + 5 = 8 bytes
    // and stays as it is.
    EXPECT_EQ(even.book.text.segments[0].dictionarySize, 7 + 1);
    CompiledBook odd;
    ASSERT_TRUE(compile(std::string(kHeader) + "@paragraph 2\nab cdef\n", odd, diags));
    EXPECT_EQ(odd.book.text.segments[0].dictionarySize, 8);
}

// Each paragraph has two words, so in source order the runs of 9, 2 and 4 begin at 0, 2 and 4. The
// number of a paragraph decides its row and nothing about where its words lie. The count is 9, the
// highest number given, although just three paragraphs have text.
TEST(BookcTextStore, RunsFollowTheSourceOrderNotTheNumbers) {
    CompiledBook book;
    std::vector<Diagnostic> diags;
    ASSERT_TRUE(
        compile(std::string(kHeader) +
                    "@paragraph 9\nnine <G>\n@paragraph 2\ntwo <G>\n@paragraph 4\nfour <G>\n",
                book, diags));
    const qm::ParagraphEntry* rows = book.book.text.paragraphs;
    EXPECT_EQ(rows[9].firstWord, 0);
    EXPECT_EQ(rows[2].firstWord, 2);
    EXPECT_EQ(rows[4].firstWord, 4);
    EXPECT_EQ(book.book.text.paragraphCount, 9);
    EXPECT_EQ(assembled(book, 9), "nine <G> ");
    EXPECT_EQ(assembled(book, 2), "two <G> ");
}

// Paragraphs of 96 distinct 7-letter words, each taking 8 bytes of dictionary.
std::string distinctParagraph(int number, int& nextWord, int count) {
    // nextWord is the caller's counter and goes on from call to call. That keeps the words
    // distinct over all the paragraphs, so none is shared and the size of the dictionary can be
    // reckoned exactly.
    std::string s = "@paragraph " + std::to_string(number) + "\n";
    for (int i = 0; i < count; ++i) {
        char word[16];
        // A 'w' and six digits are 7 characters, with the NUL 8 bytes. This holds for counters
        // below 1,000,000; a seventh digit would upset the sums of the callers.
        std::snprintf(word, sizeof word, "w%06d", nextWord++);
        s += word;
        // A line break after every twelfth word, a blank after the others: both only part words.
        // Ninety-six words with a blank after each assemble to 96 * 8 = 768 characters, which
        // stays under the limit of 776 for a paragraph.
        s += (i % 12 == 11) ? '\n' : ' ';
    }
    return s + "\n";
}

TEST(BookcTextStore, ANewSegmentStartsWhenAParagraphsNewWordsWouldNotFit) {
    // 85 paragraphs of 96 words and one of 32 fill segment 0 to exactly 65,536 bytes.
    std::string source = kHeader;
    int nextWord = 0;
    // Numbering starts at 8 because the reader composes paragraphs 6 and 7 itself, and the
    // compiler refuses a book that gives them.
    int number = 8;
    for (int p = 0; p < 85; ++p) {
        source += distinctParagraph(number++, nextWord, 96);
    }
    // The sum behind the exact fit: 85 * 96 = 8,160 words take 65,280 bytes, and 32 more words
    // take the remaining 256. From here on not one new word fits into segment 0.
    source += distinctParagraph(number++, nextWord, 32);
    // Only words the segment has: it stays in segment 0.
    int reused = number++;
    source += "@paragraph " + std::to_string(reused) + "\nw000000 w000001 w000000\n";
    // One new word: segment 1, where the old words are stored again.
    int fresh = number++;
    source += "@paragraph " + std::to_string(fresh) + "\nw000001 brand-new\n";
    // Paragraphs that follow stay in the newest segment.
    int after = number++;
    source += "@paragraph " + std::to_string(after) + "\nw000002\n";

    CompiledBook book;
    std::vector<Diagnostic> diags;
    ASSERT_TRUE(compile(source, book, diags)) << joined(diags);
    ASSERT_EQ(book.book.text.segmentCount, 2);
    const qm::Segment* segs = book.book.text.segments;
    EXPECT_EQ(segs[0].dictionarySize, 65536);
    // The paragraph that reuses old words adds its three entries to the word list but nothing to
    // the dictionary. That is why it still finds room in a segment whose dictionary is full: 8,160
    // + 32 + 3 = 8,195 words.
    EXPECT_EQ(segs[0].wordCount, 85 * 96 + 32 + 3);
    EXPECT_EQ(segs[0].words[segs[0].wordCount - 1], 0); // w000000 at offset 0
    const qm::ParagraphEntry* rows = book.book.text.paragraphs;
    EXPECT_EQ(rows[reused].segment, 0);
    // A paragraph lies in one segment as a whole. A single new word that does not fit therefore
    // moves all of it, and w000001, which segment 0 already has, is stored a second time.
    EXPECT_EQ(rows[fresh].segment, 1);
    EXPECT_EQ(rows[fresh].firstWord, 0);
    EXPECT_EQ(rows[after].segment, 1);
    // The paragraph before it took the words 0 and 1 of segment 1. Its own word, w000002, is known
    // to segment 0, but the compiler does not go back to an older segment, so the word is stored
    // again here.
    EXPECT_EQ(rows[after].firstWord, 2);
    // "w000001\0brand-new\0w000002\0" is 26 bytes, even.
    EXPECT_EQ(segs[1].dictionarySize, 26);
    EXPECT_EQ(std::string(segs[1].dictionary, 8), std::string("w000001\0", 8));

    // Every paragraph assembles to its words, in every segment.
    for (int p = 8; p < number; ++p) {
        // Takes the words as the compiler split them, so this loop compares the store with the
        // compiler's own list. It covers both sides of the change of segment, where a wrong offset
        // or a wrong segment number would give other words.
        const bookc::SourceParagraph* src = book.sourceOf(static_cast<int16_t>(p));
        ASSERT_NE(src, nullptr);
        std::string expected;
        for (const std::string& w : src->words) {
            expected += w + " ";
        }
        ASSERT_EQ(assembled(book, static_cast<int16_t>(p)), expected) << p;
    }
    EXPECT_EQ(assembled(book, static_cast<int16_t>(fresh)), "w000001 brand-new ");
}

// Here segment 0 ends one byte short of full: 8,160 + 31 = 8,191 words of 8 bytes are 65,528, and
// "abcdef" with its NUL makes 65,535. The word z needs 2 bytes and would bring the sum to 65,537,
// one more than a segment holds.
TEST(BookcTextStore, OneByteMoreStartsTheNextSegment) {
    // 65,535 bytes in segment 0 (padded to 65,536), then a paragraph that would need 2.
    std::string source = kHeader;
    int nextWord = 0;
    int number = 8;
    for (int p = 0; p < 85; ++p) {
        source += distinctParagraph(number++, nextWord, 96);
    }
    source += distinctParagraph(number++, nextWord, 31);
    source += "@paragraph " + std::to_string(number++) + "\nabcdef\n"; // 7 bytes: 65,535
    source += "@paragraph " + std::to_string(number++) + "\nz\n";      // 2 more: too many
    CompiledBook book;
    std::vector<Diagnostic> diags;
    ASSERT_TRUE(compile(source, book, diags)) << joined(diags);
    ASSERT_EQ(book.book.text.segmentCount, 2);
    // The 65,535 bytes are odd, so the padding fills the last free byte. The padded size may reach
    // 65,536 but does not pass it.
    EXPECT_EQ(book.book.text.segments[0].dictionarySize, 65536);
    EXPECT_EQ(book.dictionaries[0].back(), '\0');
    EXPECT_EQ(book.book.text.segments[1].dictionarySize, 2);
    // number was raised once more after the last paragraph, so number - 1 is the paragraph with z
    // and number - 2 the one with abcdef.
    EXPECT_EQ(book.book.text.paragraphs[number - 1].segment, 1);
    EXPECT_EQ(assembled(book, static_cast<int16_t>(number - 2)), "abcdef ");
    EXPECT_EQ(assembled(book, static_cast<int16_t>(number - 1)), "z ");
}

// ---- Round trip: source to assembled text -----------------------------------------------

TEST(BookcRoundTrip, AssembledTextIsTheSourceWordsWithSingleBlanks) {
    struct Case {
        const char* source;
        const char* text;
    };
    // In each expected text a single blank stands after every word, the last one included, which
    // is why all of them end in a blank. The line break before 5> in the second case parts two
    // words, while the one in the third case falls inside the label and becomes its blank.
    const Case cases[] = {
        {"<H>The Fog<J> You wake\n   in the   fog. <U>\n<G>",
         "<H>The Fog<J> You wake in the fog. <U> <G> "},
        {"<M \"Go   on\"\n5> <G>", "<M \"Go   on\" 5> <G> "},
        {"<M \"Go\n  on\" 5> <G>", "<M \"Go on\" 5> <G> "},
        {"\t\"Quoted  prose\" stays <G>", "\"Quoted prose\" stays <G> "},
        {"<O (%0 = 2)>{ A <U>} <o (X %1)>{ B <U>}\n<E>{ C <U>} <G>",
         "<O (%0 = 2)>{ A <U>} <o (X %1)>{ B <U>} <E>{ C <U>} <G> "},
        {"<S (blue   sky) 7 8> <G>", "<S (blue sky) 7 8> <G> "},
        {"# not a comment\n<G>", "# not a comment <G> "},
    };
    for (const Case& c : cases) {
        CompiledBook book;
        std::vector<Diagnostic> diags;
        // The first line is indented: a leading '#' would start a comment.
        ASSERT_TRUE(
            compile(std::string(kHeader) + "@paragraph 2\n " + c.source + "\n", book, diags))
            << c.source << "\n"
            << joined(diags);
        EXPECT_EQ(assembled(book, 2), c.text) << c.source;
    }
}

// Drops the four characters that can part words, so that two texts can be compared without regard
// to how their blanks changed.
std::string withoutBlanks(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            out += c;
        }
    }
    return out;
}

TEST(BookcRoundTrip, RandomParagraphsKeepEveryCharacterAndOnlySingleBlanksOutsideLabels) {
    const char* const pieces[] = {
        "word",
        "Fog,",
        "\"quoted",
        "prose\"",
        "<U>",
        "<G>",
        "<M \"Go  on\" 5>",
        "<N %0 \"Take\nit\" 3>",
        "<O (X %0)>{",
        "}",
        "<A 3>",
        "{",
        ">",
        "<B>bold<D>",
        "x<U>y",
        "<S (yes) 1 (no) 2 3>",
        "<L \"Try\" (10) 5 6>",
        "(a)",
        "!",
    };
    const char* const gaps[] = {" ", "  ", "\n", "\t", " \n  ", "\r\n"};
    // The seed is fixed and the standard lays down the numbers mt19937 gives. The remainders below
    // are taken by hand, without a distribution whose results may differ between libraries, so a
    // failing round comes back the same everywhere.
    std::mt19937 rng(1234);
    for (int round = 0; round < 300; ++round) {
        std::string source;
        int n = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) {
            source += pieces[rng() % (sizeof pieces / sizeof pieces[0])];
            source += gaps[rng() % (sizeof gaps / sizeof gaps[0])];
        }
        // Ends the paragraph with a command, so that whatever piece came last is not loose text
        // after the last command.
        source += "<G>";
        CompiledBook book;
        std::vector<Diagnostic> diags;
        std::string full = std::string(kHeader) + "@paragraph 2\n " + source + "\n";
        // Forty pieces can be too much: <S (yes) 1 (no) 2 3> with its blank is 21 characters, and
        // 40 of them would be 840, over the limit of 776. Such a round is skipped once its message
        // is confirmed; any other failure stops the test and prints the source.
        if (!compile(full, book, diags)) {
            // Only a paragraph that grew too long may fail.
            ASSERT_NE(joined(diags).find("assembles to"), std::string::npos) << source << "\n"
                                                                             << joined(diags);
            continue;
        }
        std::string text = assembled(book, 2);
        std::string expected;
        for (const std::string& w : book.sourceOf(2)->words) {
            expected += w + " ";
        }
        // Two different comparisons: this one holds the store against the words the compiler
        // split, and the next holds the result against the source itself. A character lost in the
        // splitting would slip through the first but not through the second.
        ASSERT_EQ(text, expected);
        ASSERT_EQ(withoutBlanks(text), withoutBlanks(source)) << source;
        ASSERT_EQ(text.find_first_of("\t\r\n"), std::string::npos) << source;
        ASSERT_EQ(text.back(), ' ');
        // Double blanks only inside labels: here only "Go  on".
        std::string rest = text;
        // The search text is 8 characters with its quotes and two blanks. Its replacement holds no
        // quote, so each turn removes one label and the loop comes to an end. Afterwards any
        // double blank left over must be outside a label.
        for (size_t at; (at = rest.find("\"Go  on\"")) != std::string::npos;) {
            rest.replace(at, 8, "L");
        }
        ASSERT_EQ(rest.find("  "), std::string::npos) << text << "\n" << source;
    }
}

// ---- Diagnostics ------------------------------------------------------------------------

struct ErrorCase {
    const char* name;
    std::string body; // after the header; its first line is line 12
    int line;         // of the body
    const char* message;
};

TEST(BookcDiagnostics, EveryErrorNamesItsLine) {
    std::string long777;
    // Ends at 98 * 8 = 784 characters, since 97 words give 776 and that is still below 777.
    // Cutting to 776 then leaves 97 whole words and the last blank. The case below adds an "x", a
    // 98th word that takes 2 characters with its blank: 776 + 2 = 778, the number in its message.
    while (long777.size() < 777) {
        long777 += "abcdefg "; // 8 characters a word, blank included
    }
    long777.resize(776); // 97 words: "abcdefg" * 97 assembles to 776
    const std::string label100(100, 'x');
    // The '<' and the '>' are not counted: "Y " and 398 letters make 400, one over the limit. In
    // the same way the 100 characters of the label above are counted without its quotes.
    const std::string command400 = "<Y " + std::string(398, 'c') + ">";
    const ErrorCase cases[] = {
        {"an unknown directive", "@colour red", 1, "unknown directive @colour"},
        {"a header field twice", "@title Again", 1, "@title is given twice (first on line 1)"},
        {"a paragraph twice", "@paragraph 2\na <G>\n@paragraph 2\nb <G>", 3,
         "paragraph 2 is given twice (first on line 12)"},
        {"a paragraph outside the declared table", "@paragraphs 5\n@paragraph 9\nx <G>", 2,
         "paragraph 9 is outside the paragraph table (1 to 5)"},
        {"paragraph 0", "@paragraph 0\nx <G>", 1, "there is no paragraph 0"},
        {"@paragraphs twice", "@paragraphs 5\n@paragraphs 6", 2,
         "@paragraphs is given twice (first on line 12)"},
        {"a picture row twice", "@picture 0 1 2 3", 1,
         "picture row 0 is given twice (first on line 11)"},
        {"picture rows missing", "@picture 3 1 2 3", 1,
         "picture rows 1 to 2 are missing (rows run from 0 to the last with no gap)"},
        {"a sound row missing", "@sound 1 ABCDEFG", 1, "sound row 0 is missing"},
        {"a picture row that is not a number", "@picture x 1 2 3", 1,
         "malformed @picture: \"x\" is not a row number"},
        {"a bitmap id too large", "@picture 1 70000 0 0", 1,
         "malformed @picture: the bitmap id and the two numbers are 0 to 65535"},
        {"a picture row short of a number", "@picture 1 2 3", 1,
         "malformed @picture: it takes ROW BITMAP_ID N1 N2"},
        {"a short sound name", "@sound 0 ABCDEF", 1, "bad sound name \"ABCDEF\""},
        {"a long sound name", "@sound 0 ABCDEFGHIJKLMNOPQRS", 1, "bad sound name"},
        {"a sound name in lower case", "@sound 0 Abcdefgh", 1, "bad sound name"},
        {"a sound name with a digit", "@sound 0 ABCDEFG1", 1, "bad sound name"},
        {"state names that do not match", "@item 0 \"Lamp\" 1 3 \"a\" \"b\"", 1,
         "the item has 3 states but 2 state names"},
        {"an unquoted item name", "@item 0 Lamp 1 0", 1, "written in double quotes"},
        {"an item beyond the reader's table", "@item 16 \"Lamp\" 1 0", 1,
         "the reader holds at most 16 items"},
        {"an item twice", "@item 0 \"A\" 1 0\n@item 0 \"B\" 1 0\n@paragraph 2\n<G>", 2,
         "item 0 is given twice (first on line 12)"},
        {"an item's page outside the table", "@item 0 \"A\" 9 0\n@paragraph 2\n<G>", 1,
         "item 0: paragraph index 9 is outside the paragraph table"},
        {"a restart point without a quoted title", "@restart 0 Start 1", 1,
         "the title is written in double quotes"},
        {"a restart point beyond the reader's table", "@restart 8 \"\" 1", 1,
         "the reader holds at most 8 restart points"},
        {"text before any paragraph", "stray words", 1, "text outside a paragraph"},
        {"text on the @paragraph line", "@paragraph 2 hello\n<G>", 1,
         "malformed @paragraph: it takes one paragraph number"},
        {"an unterminated label", "@paragraph 2\nx <M \"Go on 5>\n<G>", 2,
         "unterminated quoted argument"},
        {"an unterminated command", "@paragraph 2\nx <G>\n<U", 3, "unterminated command"},
        {"an unterminated command before the next directive",
         "@paragraph 2\nx <U\n@paragraph 3\n<G>", 2, "unterminated command"},
        {"a paragraph too long", "@paragraph 2\n" + long777 + "x", 1,
         "paragraph 2: the text assembles to 778 characters (at most 776)"},
        {"the inventory given", "@paragraph 6\n<G>", 1,
         "paragraph 6 is the inventory, which the reader composes itself"},
        {"the hints page given, even empty", "@paragraph 7\n", 1,
         "paragraph 7 is the hints page, which the reader composes itself"},
        {"a label too long", "@paragraph 2\n<M \"" + label100 + "\" 1> <G>", 2,
         "the label holds 100 characters (at most 99)"},
        {"an answer too long", "@paragraph 2\n<S (abcdefghijklmnopqrst) 1 2> <G>", 2,
         "the answer \"abcdefghijklmnopqrst\" holds 20 characters (at most 19)"},
        {"a second answer too long", "@paragraph 2\n<S (a) 1\n(abcde fghij klmno pqrs) 1 2> <G>", 2,
         "holds 22 characters"},
        {"a command too long", "@paragraph 2\n" + command400 + " <G>", 2,
         "the command holds 400 characters (at most 399)"},
        {"a command that a '<' cuts short", "@paragraph 2\nx\n<U <B> y <G>", 3,
         "paragraph 2: the command \"<U \" is never closed: a '<' starts another command"},
        {"a command that a '}' cuts short", "@paragraph 2\n<O (%0 = 1)>{ <M \"a\" 1\n} <G>", 2,
         "the command \"<M \"a\" 1 \" is never closed: a '}' ends it on line 14 before its '>'"},
        {"a condition with a '(' too many", "@paragraph 2\n<O ((%0 = 1)>{ x } <G>", 2,
         "the condition \"((%0 = 1)\" has unbalanced parentheses: 1 '(' not closed"},
        {"a condition with a ')' too many", "@paragraph 2\n<o (%0 = 1))>{ x } <G>", 2,
         "the condition \"(%0 = 1))\" has unbalanced parentheses: a ')' closes no '('"},
        {"a ')' before its '('", "@paragraph 2\n<O )%0 = 1(>{ x } <G>", 2, "a ')' closes no '('"},
        {"a test without parentheses", "@paragraph 2\n<O X %0>{ x } <G>", 2,
         "the condition \"X %0\" is no test: every test stands in its own parentheses"},
        {"a chance group not closed", "@paragraph 2\n<d \"Roll\" (20 1 (30) 2 3> <G>", 2,
         "<d \"Roll\" (20 1 (30) 2 3>: a '(' is not closed before the next group"},
        {"an answer not closed", "@paragraph 2\n<S (yes) 1 (no 2 3> <G>", 2,
         "<S (yes) 1 (no 2 3>: a '(' is not closed"},
    };
    for (const ErrorCase& c : cases) {
        CompiledBook book;
        std::vector<Diagnostic> diags;
        // The bodies are mostly no complete books, so further errors may follow. Hence the first
        // diagnostic alone is examined, for its line and for a part of its message.
        EXPECT_FALSE(compile(kHeader + c.body, book, diags)) << c.name;
        ASSERT_FALSE(diags.empty()) << c.name;
        std::string first = diags[0].toString();
        std::string where = "t.book:" + std::to_string(kHeaderLines + c.line) + ": ";
        EXPECT_EQ(first.substr(0, where.size()), where) << c.name << ": " << first;
        EXPECT_NE(first.find(c.message), std::string::npos) << c.name << ": " << first;
        // The flag lets a caller tell a finished book from a half-built one without looking
        // through the diagnostics.
        EXPECT_FALSE(book.complete) << c.name << ": the book is incomplete on an error";
    }
}

// The counterparts of the errors above, each at its limit: sound names of 7 and of 18 characters,
// a paragraph of 776, a label of 99, an answer of 19 and a command of 2 + 397 = 399. An item may
// also have states without any names, and a declared table may be larger than the paragraphs
// given.
TEST(BookcDiagnostics, TheLimitsThemselvesAreAccepted) {
    std::string exactly776;
    for (int i = 0; i < 97; ++i) {
        exactly776 += "abcdefg ";
    }
    const std::string bodies[] = {
        "@sound 0 ABCDEFG\n@sound 1 ABCDEFGHIJKLMNOPQR\n@sound 2 A_B_C_D_\n",
        "@paragraph 2\n" + exactly776 + "\n",
        "@paragraph 2\n<M \"" + std::string(99, 'x') + "\" 1> <G>\n",
        "@paragraph 2\n<S (abcdefghijklmnopqrs) 1 2> <G>\n",
        "@paragraph 2\n<Y " + std::string(397, 'c') + "> <G>\n",
        "@item 0 \"Lamp\" 1 3\n@item 1 \"Quill\" 1 2 \"dry\" \"inked\"\n@restart 0 \"\" 1\n"
        "@paragraph 2\n<G>\n",
        "@paragraphs 30\n@paragraph 30\n<G>\n",
    };
    for (const std::string& body : bodies) {
        CompiledBook book;
        std::vector<Diagnostic> diags;
        // Warnings are allowed here: the paragraph of 776 characters has no command at all, so its
        // text gets one.
        EXPECT_TRUE(compile(kHeader + body, book, diags)) << body << joined(diags);
    }
}

TEST(BookcDiagnostics, AMissingHeaderFieldAndABadLogo) {
    std::string source = kHeader;
    source.erase(source.find("@support Y\n"), 11);
    source.replace(source.find("@logo 0"), 7, "@logo 3");
    source.replace(source.find("@title-picture 0"), 16, "@title-picture x");
    CompiledBook book;
    std::vector<Diagnostic> diags;
    EXPECT_FALSE(compile(source, book, diags));
    EXPECT_EQ(joined(diags), "t.book:1: @support is missing\n"
                             "t.book:5: @logo: picture row 3 does not exist\n"
                             "t.book:7: @title-picture takes a picture row, not \"x\"\n");
}

TEST(BookcDiagnostics, EveryErrorIsReportedInLineOrder) {
    std::string body = "@paragraph 2\n"   // 12
                       "a <M \"b> <G>\n"  // 13: label
                       "@paragraph 2\n"   // 14: twice
                       "<G>\n"            // 15
                       "@sound 0 lower\n" // 16: bad name
                       "@bogus\n"         // 17: unknown
                       "@paragraph 3\n"   // 18
                       "text <U\n";       // 19: command
    CompiledBook book;
    std::vector<Diagnostic> diags;
    EXPECT_FALSE(compile(kHeader + body, book, diags));
    std::vector<int> lines;
    for (const Diagnostic& d : diags) {
        lines.push_back(d.line);
        EXPECT_FALSE(d.warning) << d.toString();
    }
    EXPECT_EQ(lines, (std::vector<int>{13, 14, 16, 17, 19})) << joined(diags);
}

TEST(BookcDiagnostics, WarningsDoNotStopTheCompilation) {
    CompiledBook book;
    std::vector<Diagnostic> diags;
    // The item's page is index 4, paragraph 5, which lies in the table only because @paragraphs
    // declares five; the last paragraph given is 3. That it has no text is no matter for the
    // compiler: the check reports such a page.
    EXPECT_TRUE(compile(std::string(kHeader) +
                            "@paragraphs 5\n@item 0 \"A\" 4 0\n@paragraph 2\nno command here\n"
                            "@paragraph 3\n<O>{ x } <G>\n",
                        book, diags));
    EXPECT_EQ(joined(diags),
              "t.book:15: paragraph 2: warning: the text after the paragraph's last command is "
              "not shown (end the paragraph with <G>)\n"
              "t.book:17: paragraph 3: warning: <O> has no condition: it is always false\n");
    // The text that the warning calls not shown is still stored and assembled in full.
    EXPECT_EQ(assembled(book, 2), "no command here ");
}

// The blank after a command is dropped, so "Marra<D> went" would be read as "Marrawent". The
// warning quotes the command with the word on either side of it. Nothing is said when a blank
// stands before the command, when a punctuation mark or a quote touches it, or when the command
// itself breaks the line.
TEST(BookcDiagnostics, WordsThatACommandRunsTogetherAreAWarning) {
    struct Case {
        const char* text;
        const char* words; // quoted in the warning; null for none
    };
    const Case cases[] = {
        {"<B>Grandmother Marra<D> went <G>", "Marra<D> went"},
        {"a<A 3> b <G>", "a<A 3> b"},
        {"a<C>b <G>", "a<C>b"},
        {"<B>Marra <D>went <G>", nullptr}, // the blank stands before the command
        {"the <B>Quill<D>. <G>", nullptr}, // punctuation may touch
        {"a<U> b <G>", nullptr},           // a line break parts them anyway
        {"a<B> \"b\" <G>", nullptr},
        {"word<D> <U> <G>", nullptr},
    };
    for (const Case& c : cases) {
        CompiledBook book;
        std::vector<Diagnostic> diags;
        ASSERT_TRUE(compile(std::string(kHeader) + "@paragraph 2\n" + c.text + "\n", book, diags))
            << c.text;
        if (c.words == nullptr) {
            // A case without words expects no diagnostic of any kind, so its text also has to end
            // in a command.
            EXPECT_EQ(joined(diags), "") << c.text;
        } else {
            EXPECT_EQ(joined(diags), "t.book:13: paragraph 2: warning: \"" + std::string(c.words) +
                                         "\": the words run together, since the blank after "
                                         "a command is dropped (put the blank before the "
                                         "command)\n")
                << c.text;
        }
    }
}

// The '#' in the first column drops its whole line. The next line begins with blanks, so its '#'
// and its "@three" are ordinary words, and the '\r' before the line's end counts as a blank.
TEST(BookcDiagnostics, CommentsAndDirectivesOnlyAtTheLineStart) {
    CompiledBook book;
    std::vector<Diagnostic> diags;
    ASSERT_TRUE(compile(std::string(kHeader) + "@paragraph 2\n"
                                               "one\n"
                                               "# a comment between lines\n"
                                               "  # two @three\r\n"
                                               "<G>\n",
                        book, diags))
        << joined(diags);
    EXPECT_EQ(assembled(book, 2), "one # two @three <G> ");
}

TEST(BookcTables, TheBookPointsIntoItsOwnTables) {
    CompiledBook book;
    std::vector<Diagnostic> diags;
    // The rows of pictures, sounds and items are given in reverse, so the checks below show that a
    // row's number, not its place in the source, decides where it lands in the table. The blanks
    // around the title are there to be trimmed.
    ASSERT_TRUE(compile("@title  The Title  \n@copyright C\n@language English\n@author A\n"
                        "@logo 1\n@description D\n@title-picture 0\n@website W\n@contact X\n"
                        "@support Y\n"
                        "@picture 1 1705 160 130 \"picture\"\n@picture 0 1100 1 2 \"picture\"\n"
                        "@sound 1 SECOND_SOUND\n@sound 0 FIRST_SOUND\n"
                        "@item 1 \"Pebble\" 2 0\n"
                        "@item 0 \"Lantern\" 3 4 \"unlit\" \"burning bright\" \"low\" \"spent\"\n"
                        "@restart 0 \"Dawn\" 1\n"
                        "@paragraph 2\n<G>\n@paragraph 3\n<G>\n@paragraph 4\n<G>\n",
                        book, diags))
        << joined(diags);
    const qm::Book& b = book.book;
    EXPECT_STREQ(b.header.title, "The Title");
    EXPECT_EQ(b.header.logoPicture, 1);
    ASSERT_EQ(b.pictureCount, 2);
    EXPECT_EQ(b.pictures[0].bitmapId, 1100);
    EXPECT_EQ(b.pictures[0].extra2, 2);
    EXPECT_EQ(b.pictures[1].bitmapId, 1705);
    ASSERT_EQ(b.soundCount, 2);
    EXPECT_STREQ(b.sounds[0], "FIRST_SOUND");
    EXPECT_STREQ(b.sounds[1], "SECOND_SOUND");
    ASSERT_EQ(b.itemCount, 2);
    EXPECT_STREQ(b.items[0].name, "Lantern");
    // The item's page is kept as an index, just as the source gives it: 3 is paragraph 4, the last
    // one of this table.
    EXPECT_EQ(b.items[0].paragraphIndex, 3);
    EXPECT_EQ(b.items[0].stateCount, 4);
    EXPECT_STREQ(b.items[0].stateNames[1], "burning bright");
    EXPECT_STREQ(b.items[1].name, "Pebble");
    // An item without state names has a null pointer here and not an empty array, so its names
    // must not be read without a test.
    EXPECT_EQ(b.items[1].stateNames, nullptr);
    ASSERT_EQ(b.restartPointCount, 1);
    EXPECT_STREQ(b.restartPoints[0].title, "Dawn");
    EXPECT_EQ(b.restartPoints[0].paragraphIndex, 1);

    // Starts a story from the compiled book, as the reader would: the tables have to be usable
    // through the same functions as a book written directly in code. State 3 is "spent", the last
    // of the lantern's four.
    qm::StoryState story;
    qm::initStoryState(story, b);
    EXPECT_EQ(story.itemCount, 2);
    EXPECT_TRUE(qm::itemHasStateName(story, 0, 3));
}

} // namespace
