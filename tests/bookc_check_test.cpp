// `bookc check`: every command of a book run alone on a reader, and where its targets lead.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/bookc/check.h"
#include "tools/bookc/compiler.h"

namespace {

using bookc::CompiledBook;
using bookc::Diagnostic;

const std::string kSourceDir = QM_SOURCE_DIR;

std::string joined(const std::vector<Diagnostic>& diags) {
    std::string s;
    for (const Diagnostic& d : diags) {
        s += d.toString() + "\n";
    }
    return s;
}

TEST(BookcCheck, ReportsWhatTheReaderWouldShowAndTargetsThatLeadNowhere) {
    std::vector<Diagnostic> diags;
    CompiledBook checked;
    ASSERT_TRUE(bookc::compileBookFile(kSourceDir + "/tests/books/check.book", checked, diags))
        << joined(diags);
    EXPECT_EQ(joined(diags), "");
    const std::string f = kSourceDir + "/tests/books/check.book:";
    EXPECT_EQ(joined(bookc::checkBook(checked)),
              f + "20: warning: <V 9>: the reader shows \"Picture 9 does not exist\"\n" + f +
                  "20: warning: <A 5>: the reader shows \"Sound 5 does not exist\"\n" + f +
                  "20: warning: <M $9 10>: the reader shows \"Picture 9 does not exist\"\n" + f +
                  "23: warning: <N %5>: the reader shows \"Item 5 does not exist\"\n" + f +
                  "23: warning: <O (%7 = 1)>: the reader shows \"Item 7 does not exist\"\n" + f +
                  "23: warning: <s *3>: the reader shows \"Restart point 3 does not exist\"\n" + f +
                  "23: warning: <l %1>: the reader shows \"Item 1 has no name for its state\"\n" +
                  f +
                  "26: warning: <M \"Far\" 99>: leads to paragraph 100 (index 99), outside the "
                  "paragraph table (1 to 12)\n" +
                  f +
                  "26: warning: <M \"Nowhere\" 8>: leads to paragraph 9 (index 8), which has no "
                  "text\n" +
                  f +
                  "26: warning: <n 30>: leads to paragraph 31 (index 30), outside the paragraph "
                  "table (1 to 12)\n" +
                  f +
                  "29: warning: <S (a) 10 (b) 10>: leads to paragraph 1 (index 0), which has no "
                  "text\n" +
                  f +
                  "34: warning: paragraph 12 is never reached: no hotword, icon, item or "
                  "restart point leads to it\n");
}

TEST(BookcCheck, TheBooksOfTheProjectAreClean) {
    for (const char* path : {"/book/placeholder.book", "/tests/books/preview.book"}) {
        CompiledBook book;
        std::vector<Diagnostic> diags;
        ASSERT_TRUE(bookc::compileBookFile(kSourceDir + path, book, diags)) << joined(diags);
        std::vector<Diagnostic> found = bookc::checkBook(book);
        if (std::string(path) == "/book/placeholder.book") {
            EXPECT_EQ(joined(found), "");
        } else {
            // The preview book keeps a missing sound and two targets without text on
            // purpose.
            EXPECT_EQ(found.size(), 3u) << joined(found);
        }
    }
}

TEST(BookcCheck, ALongCommandIsShortenedInTheWarning) {
    CompiledBook book;
    std::vector<Diagnostic> diags;
    ASSERT_TRUE(bookc::compileBook(
        "t.book",
        "@title T\n@copyright C\n@language L\n@author A\n@logo 0\n@description D\n"
        "@title-picture 0\n@website W\n@contact X\n@support Y\n@picture 0 1 2 3\n"
        "@paragraph 2\n<M \"A label that is rather long, much longer than sixty characters\" 40> "
        "<G>\n",
        book, diags))
        << joined(diags);
    EXPECT_EQ(joined(bookc::checkBook(book)),
              "t.book:13: warning: <M \"A label that is rather long, much longer than sixty ...>: "
              "leads to paragraph 41 (index 40), outside the paragraph table (1 to 2)\n");
}

} // namespace
