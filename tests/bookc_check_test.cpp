// `bookc check`: one small book per fault in tests/books/faults, and what is said about it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/bookc/check.h"
#include "tools/bookc/compiler.h"

namespace {

using bookc::CompiledBook;
using bookc::Diagnostic;

const std::string kSourceDir = QM_SOURCE_DIR;

// Puts a newline after each diagnostic, so an empty list gives "" and a whole list can be compared
// as one string. A diagnostic too many, too few or out of order then fails the test.
std::string joined(const std::vector<Diagnostic>& diags) {
    std::string s;
    for (const Diagnostic& d : diags) {
        s += d.toString() + "\n";
    }
    return s;
}

// What the compiler and then the check say about a book, the book named as given.
struct Verdict {
    std::string text;
    bool errors;
};

// Runs the two stages in order. When the compiler fails, its diagnostics are the whole verdict and
// checkBook never sees the unfinished book, so a book meant to show a fault of the check has to
// compile first. Otherwise the compiler's warnings come first and the check's findings after them,
// and hasErrors looks at both together.
Verdict diagnose(const std::string& path) {
    CompiledBook book;
    std::vector<Diagnostic> diags;
    if (!bookc::compileBookFile(path, book, diags)) {
        return Verdict{joined(diags), true};
    }
    std::vector<Diagnostic> found = bookc::checkBook(book);
    diags.insert(diags.end(), found.begin(), found.end());
    return Verdict{joined(diags), bookc::hasErrors(diags)};
}

struct FaultCase {
    // The bare name, without folder or extension: "targets" stands for
    // tests/books/faults/targets.book.
    const char* book; // in tests/books/faults
    // True as soon as one of the lines is an error. The cases with false hold nothing but lines
    // marked "warning:".
    bool errors;
    // Each text begins with the line number in the book. Together they must be the complete output
    // in its order, so a new warning in the compiler or the check can make lines necessary in
    // several cases.
    std::vector<std::string> lines; // after "FILE:"
};

// A target in a command is an index, one less than the paragraph's number: <M "Far" 99> leads to
// paragraph 100, and a table of 1 to 12 takes the indexes 0 to 11. Long texts are split into
// adjacent literals, which the language joins, so the commas alone part one diagnostic from the
// next: a comma lost between two of them would merge both into one expected line. A change to a
// fault book that moves its lines has to be followed here.
const FaultCase kFaults[] = {
    {"targets",
     true,
     {"18: paragraph 2: <M \"Far\" 99> leads to paragraph 100 (index 99), outside the paragraph "
      "table (1 to 12)",
      "18: paragraph 2: <M \"Nowhere\" 8> leads to paragraph 9 (index 8), which has no text",
      "18: paragraph 2: warning: <M \"Empty\" 9> leads to paragraph 10 (index 9), which is an "
      "empty page",
      "18: paragraph 2: <n 30> leads to paragraph 31 (index 30), outside the paragraph table (1 "
      "to 12)",
      "19: paragraph 2: <S (a) 10 (b) 11> (anything else) leads to paragraph 1 (index 0), which "
      "has no text"}},
    {"table-paragraphs",
     true,
     {"15: item 0 \"Lantern\" (its page in the inventory) leads to paragraph 11 (index 10), which "
      "has no text",
      "17: restart point 0 (before it is recorded) leads to paragraph 8 (index 7), which has no "
      "text"}},
    {"indexes",
     true,
     {"20: paragraph 2: <V 9>: the reader shows \"Picture 9 does not exist\"",
      "20: paragraph 2: <v 7>: the reader shows \"Picture 7 does not exist\"",
      "20: paragraph 2: <A 5>: the reader shows \"Sound 5 does not exist\"",
      "20: paragraph 2: <M $9 1>: the reader shows \"Picture 9 does not exist\"",
      "20: paragraph 2: <N %5>: the reader shows \"Item 5 does not exist\"",
      "20: paragraph 2: <Q %6 \"Drop\" 1>: the reader shows \"Item 6 does not exist\"",
      "21: paragraph 2: <O (%7 = 1)>: the reader shows \"Item 7 does not exist\"",
      "21: paragraph 2: <s *3>: the reader shows \"Restart point 3 does not exist\"",
      "21: paragraph 2: <u *4 \"Again\">: the reader shows \"Restart point 4 does not exist\"",
      "21: paragraph 2: <l %1>: the reader shows \"Item 1 has no name for its state\"",
      "21: paragraph 2: <W 3>: the reader shows \"Alignment 3 does not exist\""}},
    {"states",
     true,
     {"20: paragraph 2: <R %0 4>: sets item 0 \"Lantern\" to state 4, but its states are 0 to 3 "
      "(the reader stores 3)",
      "20: paragraph 2: <R %0 -1>: sets item 0 \"Lantern\" to state -1, but its states are 0 to 3 "
      "(the reader stores 255)",
      "20: paragraph 2: <R %0 9 \"Set it\" 1>: sets item 0 \"Lantern\" to state 9, but its states "
      "are 0 to 3 (the reader stores 3)",
      "20: paragraph 2: <R %1 2>: item 1 \"Pebble\" has no states to set (the reader stores 255)",
      "20: paragraph 2: <R %1 z>: item 1 \"Pebble\" has no states to set (the reader stores 255)",
      "21: paragraph 2: warning: <R %2 %0>: item 0 \"Lantern\" has 4 states and item 2 \"Quill\" "
      "only 2: its higher states become item 2 \"Quill\"'s last"}},
    {"sizes",
     true,
     {"16: paragraph 2: the label holds 112 characters (at most 99)",
      "17: paragraph 2: the answer \"an answer far too long\" holds 22 characters (at most 19)",
      "20: paragraph 3: the command holds 450 characters (at most 399)"}},
    {"hotwords",
     true,
     {"20: paragraph 3: the page makes 100 hotwords or more: the reader has room for 99 and "
      "shows \"Hotwords structure array overflow\"",
      "32: paragraph 4: the page makes 100 hotwords or more (with Lantern not held, in state 1 "
      "\"lit\"): the reader has room for 99 and shows \"Hotwords structure array overflow\""}},
    {"unclosed",
     true,
     {"16: paragraph 2: the command \"<U \" is never closed: a '<' starts another command before "
      "its '>' (the reader drops it)",
      "16: paragraph 2: the command \"<M \"Go\" 1 \" is never closed: a '}' ends it before its "
      "'>' (the reader drops it)",
      "19: paragraph 3: unterminated command: the paragraph ends before its '>'"}},
    {"parentheses",
     true,
     {"18: paragraph 2: the condition \"(%0 = 1) ( \" has unbalanced parentheses: 1 '(' not "
      "closed",
      "18: paragraph 2: the condition \"(%0 = 1))\" has unbalanced parentheses: a ')' closes no "
      "'('",
      "18: paragraph 2: the condition \"%0 = 1\" is no test: every test stands in its own "
      "parentheses, as in (%0 = 2)",
      "18: paragraph 2: warning: <O> has no condition: it is always false",
      "19: paragraph 2: <L \"Try\" (10 2 2>: a '(' is not closed before the next group or the end "
      "of the command",
      "19: paragraph 2: <d \"Roll\" (20) 2 30) 2 2>: a ')' closes no '('",
      "19: paragraph 2: <S (yes 2 2>: a '(' is not closed before the next group or the end of "
      "the command"}},
    {"reach",
     false,
     {"33: paragraph 12: warning: nothing leads here: the page cannot be reached from paragraph 2 "
      "through any choice, Next or Prev, the inventory or the menu",
      "48: paragraph 17: warning: nothing leads here: the page cannot be reached from paragraph 2 "
      "through any choice, Next or Prev, the inventory or the menu",
      "57: paragraph 20: warning: nothing leads here: the page cannot be reached from paragraph 2 "
      "through any choice, Next or Prev, the inventory or the menu"}},
    {"unused",
     false,
     {"15: warning: picture row 2 (bitmap 1706) is not used: no page shows it (end its row with "
      "`unused` to keep it)",
      "16: warning: picture row 3 (bitmap 1729) is marked unused, but it is shown",
      "18: warning: sound row 1 (JACKDAW_CALL) is not used: no page plays it (end its row with "
      "`unused` to keep it)",
      "19: warning: sound row 2 (MOOR_WIND) is marked unused, but it is played",
      "20: warning: sound row 3 (BELL_TOLL) is not used: no page plays it (end its row with "
      "`unused` to keep it)"}},
    {"letters",
     false,
     {"16: paragraph 2: warning: <Z 3>: the reader knows no command Z and does nothing here",
      "16: paragraph 2: warning: <F>: the reader knows no command F and does nothing here",
      "16: paragraph 2: warning: < M \"Go\" 4>: a command's letter comes right after its '<'; "
      "the reader does nothing here"}},
    {"unshipped",
     false,
     {"14: warning: picture row 1 (bitmap 1507) is no picture the reader ships: the page shows "
      "nothing in its place (docs/book-format.md lists the pictures)",
      "16: warning: sound row 1 (MOOR_WINDS) is no sound the reader ships: nothing is heard "
      "(docs/book-format.md lists the sounds)"}},
    {"else",
     false,
     {"18: paragraph 2: warning: <o (%0 = 1)>: no <O> comes before it in the paragraph, so it is "
      "never true and the text up to the next '}' is never shown",
      "18: paragraph 2: warning: <E>: no <O> comes before it in the paragraph, so it is never "
      "true and the text up to the next '}' is never shown"}},
    {"dead-end",
     false,
     {"21: paragraph 8: warning: no way leads on from this page: a reader who comes here along "
      "the story can only use the menu"}},
};

TEST(BookcCheck, EachFaultIsReportedWhereItStands) {
    for (const FaultCase& c : kFaults) {
        // Diagnostics begin with the path exactly as it was given to the compiler, so the same
        // string serves to open the book and to build the expected text.
        std::string path = kSourceDir + "/tests/books/faults/" + c.book + ".book";
        std::string expected;
        for (const std::string& line : c.lines) {
            expected += path + ":" + line + "\n";
        }
        Verdict v = diagnose(path);
        // EXPECT and not ASSERT, so that one differing book does not keep the later ones from
        // being tried.
        EXPECT_EQ(v.text, expected) << c.book;
        EXPECT_EQ(v.errors, c.errors) << c.book;
    }
}

// The book gives text to paragraph 4 alone. Its table ends there, so paragraph 5 is not even in
// the table, while 2 and 3 have rows without text. The compiler accepts all this, and the check
// has to notice it.
TEST(BookcCheck, TheMenusPagesMustHaveText) {
    CompiledBook book;
    std::vector<Diagnostic> diags;
    ASSERT_TRUE(bookc::compileBook(
        "t.book",
        "@title T\n@copyright C\n@language L\n@author A\n@logo 0\n@description D\n"
        "@title-picture 0\n@website W\n@contact X\n@support Y\n@picture 0 1100 2 3 \"picture\"\n"
        "@paragraph 4\nThe task. <G>\n",
        book, diags))
        << joined(diags);
    std::vector<Diagnostic> found = bookc::checkBook(book);
    // The missing pages have no line in the source, so these diagnostics carry the file name
    // without a number. A story without its first page is an error; the restart page and the
    // credits merely give warnings.
    EXPECT_EQ(joined(found), "t.book: paragraph 2, where the story begins, has no text\n"
                             "t.book: warning: paragraph 3, the restart page, which the menu and "
                             "the icon bar open, has no text\n"
                             "t.book: warning: paragraph 5, the credits, which the menu opens, has "
                             "no text\n");
    EXPECT_TRUE(bookc::hasErrors(found));
}

TEST(BookcCheck, ALongCommandIsShortenedInTheDiagnostic) {
    CompiledBook book;
    std::vector<Diagnostic> diags;
    ASSERT_TRUE(bookc::compileBook(
        "t.book",
        "@title T\n@copyright C\n@language L\n@author A\n@logo 0\n@description D\n"
        "@title-picture 0\n@website W\n@contact X\n@support Y\n@picture 0 1100 2 3 \"picture\"\n"
        "@paragraphs 5\n@paragraph 3\nR <G>\n@paragraph 4\nO <G>\n@paragraph 5\nC <G>\n"
        "@paragraph 2\n<M \"A label that is rather long, much longer than sixty characters\" 40> "
        "<G>\n",
        book, diags))
        << joined(diags);
    // The shortened command is 60 characters long: the first 56 of the original, then "...>". Its
    // target no longer shows in the quotation, but the message still names it: index 40 is
    // paragraph 41, and the table ends at 5.
    EXPECT_EQ(joined(bookc::checkBook(book)),
              "t.book:20: paragraph 2: <M \"A label that is rather long, much longer than sixty "
              "...> leads to paragraph 41 (index 40), outside the paragraph table (1 to 5)\n");
}

TEST(BookcCheck, TheBooksOfTheProjectAreClean) {
    for (const char* path : {"/book/placeholder.book", "/book/quillmoor.book"}) {
        // An empty text means no warnings either, so a book with a mere warning fails here.
        EXPECT_EQ(diagnose(kSourceDir + path).text, "") << path;
    }
    // The preview book keeps a missing sound and two targets without text on purpose.
    Verdict preview = diagnose(kSourceDir + "/tests/books/preview.book");
    // Here the messages are searched for one by one, not compared as a whole, so the preview book
    // may give others beside them.
    EXPECT_NE(preview.text.find("paragraph 13: <A 9>: the reader shows \"Sound 9 does not exist\""),
              std::string::npos)
        << preview.text;
    // The chances add up along the command: (20) covers the rolls 1 to 20, (30) covers 21 to 50,
    // and (50) covers 51 to 100. The third group's target is index 3, which is paragraph 4.
    EXPECT_NE(preview.text.find("paragraph 12: <d \"Roll\" (20) 1 (30) 2 (50) 3 4> (51-100 of 100) "
                                "leads to paragraph 4 (index 3), which has no text"),
              std::string::npos)
        << preview.text;
    // The last number of an <S> has no answer before it and serves for anything else typed: index
    // 8, so paragraph 9. The answer itself, "blue sky", leads to index 7.
    EXPECT_NE(preview.text.find("paragraph 12: <S (blue sky) 7 8> (anything else) leads to "
                                "paragraph 9 (index 8), which has no text"),
              std::string::npos)
        << preview.text;
}

} // namespace

// A picture row's description is the book's own words for it, read aloud: kept in the
// compiled table, and its absence warned of on every row a page may show.
TEST(BookcCheck, APictureWithoutADescriptionIsWarnedOf) {
    // The four rows cover the combinations: row 0 has a description and is shown as logo and title
    // picture, row 1 is shown by <V 1> without one, and rows 2 and 3 are marked unused, one
    // without a description and one with it.
    CompiledBook book;
    std::vector<Diagnostic> diags;
    ASSERT_TRUE(bookc::compileBook(
        "t.book",
        "@title T\n@copyright C\n@language L\n@author A\n@logo 0\n@description D\n"
        "@title-picture 0\n@website W\n@contact X\n@support Y\n"
        "@picture 0 1100 2 3 \"the logo, a quill\"\n" // line 11
        "@picture 1 1705 2 3\n"                       // line 12: shown, no description
        "@picture 2 1706 2 3 unused\n"                // kept, never shown: nothing to say
        "@picture 3 1725 2 3 \"a kept one\" unused\n"
        "@paragraphs 5\n@paragraph 3\nR <G>\n@paragraph 4\nO <G>\n@paragraph 5\nC <G>\n"
        "@paragraph 2\n<V 1> <G>\n",
        book, diags))
        << joined(diags);
    // The comparison is of the whole output, so it also proves that rows 0, 2 and 3 give no
    // message.
    EXPECT_EQ(joined(bookc::checkBook(book)),
              "t.book:12: warning: picture row 1 (bitmap 1705) has no description: \"Read to me\" "
              "says nothing of it (give what it shows in double quotes after its numbers)\n");
    // Rows marked unused keep their places in the table, so the row numbers in commands still fit.
    // A description not given is a null pointer and not an empty string, so code that reads it
    // must test for null first.
    ASSERT_EQ(book.book.pictureCount, 4);
    EXPECT_STREQ(book.book.pictures[0].description, "the logo, a quill");
    EXPECT_EQ(book.book.pictures[1].description, nullptr);
    EXPECT_EQ(book.book.pictures[2].description, nullptr);
    EXPECT_STREQ(book.book.pictures[3].description, "a kept one");

    // A second quoted text is no description but a malformed row.
    CompiledBook bad;
    std::vector<Diagnostic> errors;
    // This source has no header fields, which is an error of its own. The message about the row is
    // therefore searched for among the others and not compared with the whole text.
    EXPECT_FALSE(bookc::compileBook("b.book", "@picture 0 1 2 3 \"one\" \"two\"\n", bad, errors));
    EXPECT_NE(joined(errors).find("1: malformed @picture: it takes ROW BITMAP_ID N1 N2 "
                                  "[\"DESCRIPTION\"] [unused]"),
              std::string::npos)
        << joined(errors);
}
