// Every fault of a book in one run: the compiler goes on after an error, the check looks
// at everything that compiled, errors come before warnings, and at most 100 errors are
// reported.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "bookc_run.h"
#include "tools/bookc/findings.h"

namespace {

using bookc::CompiledBook;
using bookc::Diagnostic;

#ifndef _WIN32

// tests/books/every-fault.book plants ten faults of ten kinds, the compiler's and the
// check's mixed, and one warning before most of them.
TEST(EveryFault, BookcCheckReportsAllTenInOneRunInLineOrderThenTheWarnings) {
    bookc_test::RunResult r = bookc_test::run("check tests/books/every-fault.book");
    EXPECT_EQ(r.status, 1);
    const std::string f = "tests/books/every-fault.book:";
    EXPECT_EQ(
        r.output,
        f + "14: malformed @picture: it takes ROW BITMAP_ID N1 N2 [\"DESCRIPTION\"] [unused]\n" +
            f + "17: unknown directive @chapter\n" + f +
            "19: paragraph 2: <M \"Climb the wall\" 19> leads to paragraph 20 (index 19), "
            "outside the paragraph table (1 to 12)\n" +
            f +
            "24: paragraph 4: <R %0 5>: sets item 0 \"Lamp\" to state 5, but its states "
            "are 0 to 1 (the reader stores 1)\n" +
            f + "26: paragraph 5: <V 7>: the reader shows \"Picture 7 does not exist\"\n" + f +
            "27: paragraph 3 is given twice (first on line 21)\n" + f +
            "30: paragraph 8: unterminated quoted argument: the command ends before the "
            "closing '\"'\n" +
            f +
            "32: paragraph 9: the condition \"((X %0)\" has unbalanced parentheses: 1 '(' "
            "not closed\n" +
            f + "34: paragraph 10: <N %3>: the reader shows \"Item 3 does not exist\"\n" + f +
            "36: paragraph 11: the label holds 103 characters (at most 99)\n" + f +
            "20: paragraph 2: warning: the text after the paragraph's last command is not "
            "shown (end the paragraph with <G>)\n");
}

// bookc compile says the same, and writes nothing.
TEST(EveryFault, BookcCompileReportsTheSameFindings) {
    bookc_test::RunResult check = bookc_test::run("check tests/books/every-fault.book");
    bookc_test::RunResult compile = bookc_test::run(
        "compile tests/books/every-fault.book '" QM_BINARY_DIR "/every-fault.cpp' kFaults");
    EXPECT_EQ(compile.status, 1);
    EXPECT_EQ(compile.output, check.output);
    EXPECT_FALSE(std::ifstream(QM_BINARY_DIR "/every-fault.cpp").good());
}

#endif

// A book of 130 faulty paragraphs, the first of them with a warning too.
std::string manyFaults(int count) {
    std::string s =
        "@title T\n@copyright C\n@language E\n@author A\n@logo 0\n@description D\n"
        "@title-picture 0\n@website W\n@contact X\n@support Y\n"
        "@picture 0 1100 160 130 \"picture\"\n@paragraph 2\n<M \"On\" 2> <G> lost words\n";
    for (int p = 3; p < 3 + count; ++p) {
        s += "@paragraph " + std::to_string(p) + "\n<M \"Broken " + std::to_string(p) + " 1>\n";
    }
    return s;
}

TEST(EveryFault, ReportingStopsAfter100ErrorsAndSaysHowManyWereLeft) {
    CompiledBook book;
    std::vector<Diagnostic> found = bookc::diagnoseBook("many.book", manyFaults(130), book, true);
    int errors = 0;
    for (const Diagnostic& d : found) {
        errors += d.warning ? 0 : 1;
    }
    ASSERT_EQ(errors, 130); // each paragraph's unterminated label, nothing else
    std::string text = bookc::findingsText(found);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(text.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 101u) << text;
    EXPECT_EQ(lines[0].rfind("many.book:15: paragraph 3: unterminated quoted argument", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[99].rfind("many.book:213: paragraph 102: ", 0), 0u) << lines[99];
    EXPECT_EQ(lines[100], "many.book: stopped after 100 errors: 30 more errors and 1 warning "
                          "not reported");
    // Up to the limit, everything is said, warnings last.
    std::string few = bookc::findingsText(found, 200);
    EXPECT_EQ(few.find("stopped"), std::string::npos);
    EXPECT_NE(few.find("many.book:13: paragraph 2: warning: the text after"), std::string::npos);
    EXPECT_GT(few.find("warning"), few.find("paragraph 132: unterminated"));
}

// A fault in a table row or a paragraph does not bring others about the same row or
// paragraph, nor about the rows after it.
TEST(EveryFault, AFaultyRowOrParagraphBringsNoFurtherFindings) {
    const std::string header = "@title T\n@copyright C\n@language E\n@author A\n@logo 0\n"
                               "@description D\n@title-picture 0\n@website W\n@contact X\n"
                               "@support Y\n@picture 0 1100 160 130 \"picture\"\n";
    struct Case {
        const char* name;
        std::string body;
        std::string only; // the one finding
    };
    const Case cases[] = {
        {"a malformed picture row in the middle",
         "@picture 1 x 1 2\n@picture 2 1705 1 2 \"picture\"\n@paragraph 2\n<V 1> <V 2> <M \"On\" "
         "1> <G>\n",
         "b.book:12: malformed @picture: the bitmap id and the two numbers are 0 to 65535\n"},
        {"a malformed last item, used on a page",
         "@item 0 Lamp 1 2\n@paragraph 2\n<l %0> <R %0 1> <M \"On\" 1> <G>\n",
         "b.book:12: malformed @item: the item's name is written in double quotes\n"},
        {"a missing sound row", "@sound 1 MOOR_WIND\n@paragraph 2\n<A 1> <M \"On\" 1> <G>\n",
         "b.book:12: sound row 0 is missing (rows run from 0 to the last with no gap)\n"},
        {"an unclosed command whose target has no text",
         "@paragraph 2\n<M \"On\" 1> <G>\n@paragraph 3\n<M \"Nowhere\" 30 <G>\n",
         "b.book:15: paragraph 3: the command \"<M \"Nowhere\" 30 \" is never closed: a '<' "
         "starts another command before its '>' (the reader drops it)\n"},
    };
    for (const Case& c : cases) {
        CompiledBook book;
        std::vector<Diagnostic> found = bookc::diagnoseBook("b.book", header + c.body, book, true);
        std::string errors;
        for (const Diagnostic& d : found) {
            if (!d.warning) {
                errors += d.toString() + "\n";
            }
        }
        EXPECT_EQ(errors, c.only) << c.name;
        EXPECT_FALSE(book.complete) << c.name;
    }
}

} // namespace

namespace {

// A source past the limit is one error, and there is nothing to check.
TEST(EveryFault, ASourceTooLargeIsOneErrorAndNotChecked) {
    CompiledBook book;
    std::vector<Diagnostic> found =
        bookc::diagnoseBook("big.book", std::string(bookc::kMaxSourceBytes + 1, ' '), book, true);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].message.find("larger than 16 MiB"), std::string::npos);
    EXPECT_FALSE(book.complete);
}

} // namespace
