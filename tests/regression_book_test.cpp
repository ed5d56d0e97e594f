// Book sources that the book fuzz target (fuzz/book_fuzzer.cpp) found wrong, fed through
// the same path (qm::fuzz::runBookSource), with the behaviour they must have.

#include <gtest/gtest.h>

#if defined(QM_HAVE_BOOKC)

#include <string>
#include <vector>

#include "fuzz/drivers.h"

namespace {

// The smallest header and tables: 11 lines, so a body starts on line 12.
const std::string kHeader = "@title T\n"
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

std::string run(const std::string& source) {
    return qm::fuzz::runBookSource(reinterpret_cast<const uint8_t*>(source.data()), source.size());
}

// A NUL byte in the source used to compile: the reader's texts end at a NUL, so the words
// after it were lost from the page (and a header text or a name was cut short). The
// compiler now refuses the line that holds it.
TEST(RegressionBook, ANulByteInTheSourceIsAnErrorOnItsLine) {
    struct Case {
        const char* name;
        std::string source; // with one NUL, written as '@'
        int line;           // the NUL's line
    };
    const Case cases[] = {
        {"in running text", kHeader + "@paragraph 2\nThe Quill@moor authors <G>\n",
         kHeaderLines + 2},
        {"in a later line of a paragraph", kHeader + "@paragraph 2\none\ntwo@ three\n<G>\n",
         kHeaderLines + 3},
        {"in a label", kHeader + "@paragraph 2\n<M \"Go @on\" 1> <G>\n", kHeaderLines + 2},
        {"in a header value",
         "@title Qu@ill\n" + kHeader.substr(kHeader.find('\n') + 1) + "@paragraph 2\n<G>\n", 1},
        {"in an item's name",
         kHeader + "@item 0 \"La@mp\" 1 2 \"unlit\" \"lit\"\n@paragraph 2\n<G>\n",
         kHeaderLines + 1},
        {"in a comment is harmless", kHeader + "# a NUL@ here\n@paragraph 2\n<G>\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string withNul = c.source;
        std::string without = c.source;
        // The marker is the one '@' that does not start a line.
        size_t at = 1;
        for (; at < withNul.size(); ++at) {
            if (withNul[at] == '@' && withNul[at - 1] != '\n') {
                break;
            }
        }
        ASSERT_LT(at, withNul.size());
        withNul[at] = '\0';
        without.erase(at, 1);

        // Without the NUL the source is a good book.
        bookc::CompiledBook good;
        std::vector<bookc::Diagnostic> goodDiagnostics;
        ASSERT_TRUE(bookc::compileBook("t.book", without, good, goodDiagnostics));

        bookc::CompiledBook book;
        std::vector<bookc::Diagnostic> diagnostics;
        bool compiled = bookc::compileBook("t.book", withNul, book, diagnostics);
        if (c.line == 0) {
            EXPECT_TRUE(compiled);
        } else {
            EXPECT_FALSE(compiled);
            ASSERT_EQ(diagnostics.size(), 1u);
            EXPECT_EQ(diagnostics[0].toString(),
                      "t.book:" + std::to_string(c.line) +
                          ": a NUL character: the reader's texts cannot hold one");
        }
        EXPECT_EQ(run(withNul), "");
    }
}

} // namespace

#endif
