// The C++ source that bookc writes, the placeholder book compiled into the program, and
// the bookc program itself.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bookc_run.h"
#include "platform/headless/headless.h"
#include "tools/bookc/book_symbol.h"
#include "tools/bookc/compiler.h"

#ifdef QM_HAVE_PLACEHOLDER_BOOK
// Exercises bookc at three levels: compileBook and writeBookSource called in process, the tables
// built into this test binary, and the finished executable run through a shell. A compile fills a
// CompiledBook and a list of Diagnostics, which joined turns into text for failure messages. The
// writer tests decode the generated C++ back to bytes, while the placeholder tests compare or
// inspect tables freshly compiled from the book's source. Tests of the executable share a fixture
// that gives them an output path of their own and removes the file before and after. The
// comparison with the built-in tables depends on the same build condition as this declaration.
QM_DECLARE_BOOK(kPlaceholderBook)
#endif

namespace {

using bookc::CompiledBook;
using bookc::Diagnostic;

// In-process reads need this prefix. Commands given to run() do not, because it changes to the
// source directory first.
const std::string kSourceDir = QM_SOURCE_DIR;
const std::string kBinaryDir = QM_BINARY_DIR;

// Puts one message on a line, in the order reported. No messages give an empty string, which
// PlaceholderBook::SetUp relies on to detect warnings.
std::string joined(const std::vector<Diagnostic>& diags) {
    std::string s;
    for (const Diagnostic& d : diags) {
        s += d.toString() + "\n";
    }
    return s;
}

// Decodes the C++ string literals that stand one after the other from `at` up to the
// next ';' or ',' outside a literal, as a compiler would join them: with the NUL that
// ends the joined literal.
std::string decodeLiterals(const std::string& source, size_t at) {
    std::string out;
    size_t i = at;
    // A ';' or ',' ends the scan only here, between literals. One inside quotes is consumed by the
    // inner loop and kept as text.
    while (i < source.size() && source[i] != ';' && source[i] != ',') {
        // Names, brackets, spaces and line breaks between literals are passed over, so `at` may
        // point at the declaration's name rather than at its first quote.
        if (source[i] != '"') {
            ++i;
            continue;
        }
        ++i;
        while (i < source.size() && source[i] != '"') {
            char c = source[i++];
            if (c != '\\') {
                out += c;
                continue;
            }
            char e = source[i++];
            if (e >= '0' && e <= '7') {
                int value = e - '0';
                // An octal escape takes at most three digits, so \0011 decodes to byte 1 followed
                // by the character '1'. Taking more digits would swallow text that follows the
                // escape.
                for (int n = 1; n < 3 && source[i] >= '0' && source[i] <= '7'; ++n) {
                    value = value * 8 + (source[i++] - '0');
                }
                // For \303 the value is 3 * 64 + 0 * 8 + 3 = 195, the byte 0xC3. The cast keeps
                // its bit pattern even where char is signed.
                out += static_cast<char>(value);
            } else if (e == 'n') {
                out += '\n';
            } else {
                out += e; // \" \\ \? \'
            }
        }
        // Steps over the closing quote. Left in place, it would be taken for the opening quote of
        // another literal.
        ++i;
    }
    // The count constructor is needed for the NUL: appending "\0" as a C string would add nothing.
    return out + std::string(1, '\0');
}

TEST(BookcWriter, LiteralsDecodeToTheExactBytes) {
    // The source below mixes the bytes that are hard to carry through a literal: quotes,
    // backslashes, pairs of question marks, UTF-8 and a control byte. Words that begin with digits
    // are there too, since a digit after an octal escape could be read as part of it.
    CompiledBook book;
    std::vector<Diagnostic> diags;
    const std::string source =
        "@title Say \"hi\" \\ ?\?= now\n@copyright C\n@language English\n@author A\n@logo 0\n"
        "@description caf\xc3\xa9 \x01 tab\n@title-picture 0\n@website W\n@contact X\n"
        "@support Y\n@picture 0 1100 160 130 \"picture\"\n@item 0 \"Lamp\" 1 1 \"a\\b\"\n"
        "@paragraph 2\n"
        "a 1 2 07 8 \"q\" \\ ?\?( ?\? ? caf\xc3\xa9 <G>\n";
    ASSERT_TRUE(bookc::compileBook("odd.book", source, book, diags)) << joined(diags);
    std::ostringstream out;
    bookc::writeBookSource(book, "kOddBook", out);
    std::string cpp = out.str();

    size_t dictionary = cpp.find("kDictionary0[] =");
    ASSERT_NE(dictionary, std::string::npos);
    // The dictionary, and the NUL that ends every literal.
    EXPECT_EQ(decodeLiterals(cpp, dictionary), book.dictionaries[0] + std::string(1, '\0'));
    // A compiler that honours trigraphs replaces them even inside literals, so the whole generated
    // text is searched, not just the dictionary.
    EXPECT_EQ(cpp.find("??"), std::string::npos) << "no trigraph can form";

    size_t title = cpp.find("const Book kOddBook = {");
    ASSERT_NE(title, std::string::npos);
    // Moves on to the first quote of the initialiser, which opens the title. The comma after that
    // literal then stops the decoder before the next header field.
    title = cpp.find("\"", title);
    EXPECT_EQ(decodeLiterals(cpp, title), "Say \"hi\" \\ ?\?= now" + std::string(1, '\0'));
    // The opening quote is part of the search text, so decoding starts at the beginning of the
    // description and not in the middle of a literal.
    size_t description = cpp.find("\"caf", title);
    ASSERT_NE(description, std::string::npos);
    EXPECT_EQ(decodeLiterals(cpp, description), "caf\xc3\xa9 \x01 tab" + std::string(1, '\0'));
    size_t state = cpp.find("kItem0States[] = {");
    ASSERT_NE(state, std::string::npos);
    // The state name holds a single backslash between a and b. It has to be doubled in the
    // generated source, or the C++ compiler would read \b as a backspace.
    EXPECT_EQ(decodeLiterals(cpp, state), "a\\b" + std::string(1, '\0'));

    EXPECT_NE(cpp.find("extern const Book kOddBook;"), std::string::npos);
    EXPECT_NE(cpp.find("namespace qm {"), std::string::npos);
}

TEST(BookcWriter, EmptyTablesBecomeNullPointers) {
    CompiledBook book;
    std::vector<Diagnostic> diags;
    ASSERT_TRUE(bookc::compileBook("bare.book",
                                   "@title T\n@copyright C\n@language L\n@author A\n@logo 0\n"
                                   "@description D\n@title-picture 0\n@website W\n@contact X\n"
                                   "@support Y\n@picture 0 1 2 3 \"picture\"\n@paragraph 8\n",
                                   book, diags))
        << joined(diags);
    std::ostringstream out;
    bookc::writeBookSource(book, "kBare", out);
    std::string cpp = out.str();
    // No zero-sized arrays: there are no sounds, items, restart points or words.
    EXPECT_EQ(cpp.find("kSounds"), std::string::npos);
    EXPECT_EQ(cpp.find("kItems"), std::string::npos);
    EXPECT_EQ(cpp.find("kRestartPoints"), std::string::npos);
    EXPECT_EQ(cpp.find("kWords0"), std::string::npos);
    // The segment has a null word pointer with count 0, yet still names a dictionary, whose size
    // is 0.
    EXPECT_NE(cpp.find("{nullptr, 0, kDictionary0, 0}"), std::string::npos);
    EXPECT_EQ(book.book.soundCount, 0);
    // Paragraph 8 was given without any words, so it belongs to segment 0 with an empty range. A
    // paragraph that has no text at all is marked with segment -1 instead.
    EXPECT_EQ(book.book.text.paragraphs[8].segment, 0);
}

TEST(BookcWriter, SymbolsMustBeNames) {
    // A name starts with a letter or underscore and goes on with letters, digits or underscores.
    // Qualified names are refused; the writer puts the symbol inside namespace qm itself.
    EXPECT_TRUE(bookc::isValidSymbol("kQuillmoorBook"));
    EXPECT_TRUE(bookc::isValidSymbol("_b2"));
    EXPECT_FALSE(bookc::isValidSymbol(""));
    EXPECT_FALSE(bookc::isValidSymbol("2b"));
    EXPECT_FALSE(bookc::isValidSymbol("qm::kBook"));
    EXPECT_FALSE(bookc::isValidSymbol("k Book"));
}

// ---- The placeholder book ---------------------------------------------------------------

void expectSameBook(const qm::Book& a, const qm::Book& b) {
    // Counts are asserted before the loops that use them. A mismatch leaves this function at once,
    // so no loop runs past the end of the shorter table in b.
    ASSERT_EQ(a.text.segmentCount, b.text.segmentCount);
    for (int s = 0; s < a.text.segmentCount; ++s) {
        const qm::Segment& x = a.text.segments[s];
        const qm::Segment& y = b.text.segments[s];
        ASSERT_EQ(x.wordCount, y.wordCount);
        ASSERT_EQ(x.dictionarySize, y.dictionarySize);
        // Compares raw bytes, two for a word. The dictionary holds NULs between its words, so a
        // string comparison would stop after the first one.
        EXPECT_EQ(
            std::memcmp(x.words, y.words, sizeof(uint16_t) * static_cast<size_t>(x.wordCount)), 0);
        EXPECT_EQ(std::memcmp(x.dictionary, y.dictionary, static_cast<size_t>(x.dictionarySize)),
                  0);
    }
    ASSERT_EQ(a.text.paragraphCount, b.text.paragraphCount);
    // The bound is inclusive because paragraphs count from 1 and row 0 is an unused extra row: a
    // count of 7 means 8 rows.
    for (int p = 0; p <= a.text.paragraphCount; ++p) {
        EXPECT_EQ(a.text.paragraphs[p].segment, b.text.paragraphs[p].segment) << p;
        EXPECT_EQ(a.text.paragraphs[p].firstWord, b.text.paragraphs[p].firstWord) << p;
        EXPECT_EQ(a.text.paragraphs[p].endWord, b.text.paragraphs[p].endWord) << p;
    }
    // The two books hold separate copies of their strings, so contents are compared, not pointers.
    EXPECT_STREQ(a.header.title, b.header.title);
    EXPECT_STREQ(a.header.copyrightHolder, b.header.copyrightHolder);
    EXPECT_STREQ(a.header.language, b.header.language);
    EXPECT_STREQ(a.header.author, b.header.author);
    EXPECT_EQ(a.header.logoPicture, b.header.logoPicture);
    EXPECT_STREQ(a.header.description, b.header.description);
    EXPECT_EQ(a.header.titlePicture, b.header.titlePicture);
    EXPECT_STREQ(a.header.webSite, b.header.webSite);
    EXPECT_STREQ(a.header.contact, b.header.contact);
    EXPECT_STREQ(a.header.support, b.header.support);
    ASSERT_EQ(a.pictureCount, b.pictureCount);
    for (int i = 0; i < a.pictureCount; ++i) {
        EXPECT_EQ(a.pictures[i].bitmapId, b.pictures[i].bitmapId);
        EXPECT_EQ(a.pictures[i].extra1, b.pictures[i].extra1);
        EXPECT_EQ(a.pictures[i].extra2, b.pictures[i].extra2);
    }
    ASSERT_EQ(a.soundCount, b.soundCount);
    for (int i = 0; i < a.soundCount; ++i) {
        EXPECT_STREQ(a.sounds[i], b.sounds[i]);
    }
    ASSERT_EQ(a.itemCount, b.itemCount);
    for (int i = 0; i < a.itemCount; ++i) {
        EXPECT_STREQ(a.items[i].name, b.items[i].name);
        EXPECT_EQ(a.items[i].paragraphIndex, b.items[i].paragraphIndex);
        ASSERT_EQ(a.items[i].stateCount, b.items[i].stateCount);
        // An item may have states without names, and then its name table is null. Both sides must
        // agree on that before the loop reads either table.
        ASSERT_EQ(a.items[i].stateNames == nullptr, b.items[i].stateNames == nullptr);
        for (int s = 0; a.items[i].stateNames != nullptr && s < a.items[i].stateCount; ++s) {
            EXPECT_STREQ(a.items[i].stateNames[s], b.items[i].stateNames[s]);
        }
    }
    ASSERT_EQ(a.restartPointCount, b.restartPointCount);
    for (int i = 0; i < a.restartPointCount; ++i) {
        EXPECT_STREQ(a.restartPoints[i].title, b.restartPoints[i].title);
        EXPECT_EQ(a.restartPoints[i].paragraphIndex, b.restartPoints[i].paragraphIndex);
    }
}

// Compiles the placeholder source afresh for each test, so the tests see what the compiler makes
// of the file as it stands now.
struct PlaceholderBook : ::testing::Test {
    CompiledBook book;
    void SetUp() override {
        std::vector<Diagnostic> diags;
        // A fatal failure in SetUp keeps the test body from running, so no test reads tables from
        // a failed compile.
        ASSERT_TRUE(bookc::compileBookFile(kSourceDir + "/book/placeholder.book", book, diags))
            << joined(diags);
        // A successful compile can still leave warnings in the list, hence the separate check.
        EXPECT_EQ(joined(diags), "") << "the placeholder book has no warnings";
    }
};

#ifdef QM_HAVE_PLACEHOLDER_BOOK
// One side went through the writer and the C++ compiler, the other comes straight from the book
// compiler. A value lost or altered on that way shows up here, and so do built-in tables that are
// out of date.
TEST_F(PlaceholderBook, TheCompiledInTablesAreTheSourcesTables) {
    expectSameBook(qm::kPlaceholderBook, book.book);
}
#endif

TEST_F(PlaceholderBook, HasTheFixedPagesAndTheBiblesRows) {
    const qm::Book& b = book.book;
    // Guards the fixed paragraph numbers below, the highest of which is 12.
    ASSERT_GE(b.text.paragraphCount, 12);
    for (int16_t p : {2, 3, 4, 5, 11, 12}) {
        EXPECT_TRUE(qm::paragraphHasText(b, p)) << p;
    }
    // Paragraph 6 is the inventory, which the reader composes itself, so the book must not supply
    // text for it.
    for (int16_t p : {6, 7}) {
        EXPECT_FALSE(qm::paragraphHasText(b, p)) << p;
    }
    // These paragraphs count as having text although they hold no words: their range starts and
    // ends at the same word. That differs from 6 and 7, which have no text.
    for (int16_t p : {8, 9, 10}) {
        ASSERT_TRUE(qm::paragraphHasText(b, p)) << p;
        EXPECT_EQ(b.text.paragraphs[p].firstWord, b.text.paragraphs[p].endWord) << p;
    }
    // Every paragraph with text assembles without a message.
    qm::HeadlessPlatform platform;
    char text[qm::kParagraphTextSize];
    for (int16_t p = 1; p <= b.text.paragraphCount; ++p) {
        if (qm::paragraphHasText(b, p)) {
            qm::assembleParagraph(b, platform, p, text);
        }
    }
    EXPECT_EQ(platform.countCalls(qm::CallKind::MessageBox), 0);

    // Fatal, because the lines below index up to row 50.
    ASSERT_EQ(b.pictureCount, 51);
    EXPECT_EQ(b.pictures[0].bitmapId, 1100);
    EXPECT_EQ(b.pictures[1].bitmapId, 1705);
    EXPECT_EQ(b.pictures[2].bitmapId, 1706);
    EXPECT_EQ(b.pictures[5].bitmapId, 1729);
    EXPECT_EQ(b.pictures[50].bitmapId, 1727);
    // Indexed directly by bitmap identifier, so 1753 entries are needed to reach 1752.
    std::vector<bool> seen(1753, false);
    // Row 0 is left out because its identifier, 1100, lies outside the range. The other 50 rows
    // must fall within the 50 identifiers from 1703 to 1752 without repeats, so together they
    // prove that each identifier is used exactly once.
    for (int i = 1; i < 51; ++i) {
        uint16_t id = b.pictures[i].bitmapId;
        // Must be fatal: an identifier beyond 1752 would index past the end of `seen`.
        ASSERT_TRUE(id >= 1703 && id <= 1752) << i;
        EXPECT_FALSE(seen[id]) << id;
        seen[id] = true;
        EXPECT_EQ(b.pictures[i].extra1, 160);
        EXPECT_EQ(b.pictures[i].extra2, 130);
    }
    ASSERT_EQ(b.soundCount, 31);
    EXPECT_STREQ(b.sounds[0], "THEME_OPENING");
    EXPECT_STREQ(b.sounds[13], "RIDDLE_CHIME");
    EXPECT_STREQ(b.sounds[30], "LAMENT_BAD");

    ASSERT_EQ(b.itemCount, 2);
    EXPECT_EQ(b.items[0].stateCount, 4);
    EXPECT_EQ(b.items[0].paragraphIndex, 10);
    EXPECT_EQ(b.items[1].stateCount, 3);
    EXPECT_EQ(b.items[1].paragraphIndex, 11);
    ASSERT_EQ(b.restartPointCount, 1);
    EXPECT_EQ(b.restartPoints[0].paragraphIndex, 1);
    EXPECT_EQ(b.header.logoPicture, 1);
    EXPECT_EQ(b.header.titlePicture, 2);
}

// ---- The program ------------------------------------------------------------------------

using bookc_test::run;
using bookc_test::RunResult;

// Tells whether the file can be opened for reading, so an unreadable file counts as absent.
bool exists(const std::string& path) {
    return std::ifstream(path).good();
}

// Binary mode keeps line ends as they are, so comparisons are byte for byte. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The output path contains the name of the running test, so different tests can run at the same
// time without overwriting each other's file.
struct BookcProgram : ::testing::Test {
    std::string out;
    void SetUp() override {
        if (!exists(kBinaryDir + "/tools/bookc/bookc")) {
            // Skipping in SetUp also skips the test body, so a build without the tool does not
            // fail.
            GTEST_SKIP() << "bookc is not built";
        }
        out = kBinaryDir + "/bookc_program_test_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".cpp";
        // A file left by an interrupted run would make the checks that nothing was written fail.
        std::remove(out.c_str());
    }
    void TearDown() override { std::remove(out.c_str()); }
};

TEST_F(BookcProgram, CompileWritesTheSourceTheLibraryWrites) {
    // The path stands in single quotes because the shell splits the command, and a build directory
    // may contain spaces.
    RunResult r = run("compile book/placeholder.book '" + out + "' kSomeBook");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    CompiledBook book;
    std::vector<Diagnostic> diags;
    // The program names the book as it was given, relative to the source tree.
    ASSERT_TRUE(bookc::compileBook("book/placeholder.book",
                                   readFile(kSourceDir + "/book/placeholder.book"), book, diags));
    std::ostringstream expected;
    bookc::writeBookSource(book, "kSomeBook", expected);
    EXPECT_EQ(readFile(out), expected.str());
    // Checks that a successful run leaves no temporary file beside the output.
    EXPECT_FALSE(exists(out + ".tmp"));
}

TEST_F(BookcProgram, ErrorsAreListedWithTheirLinesAndNothingIsWritten) {
    RunResult r = run("compile tests/books/errors.book '" + out + "' kErrors");
    EXPECT_EQ(r.status, 1);
    const std::string f = "tests/books/errors.book:";
    // The whole output is compared, so an extra, missing or reordered message fails the test.
    // Errors come in line order, and a repeated directive is reported at its second place with a
    // pointer to the first.
    EXPECT_EQ(
        r.output,
        f + "12: @title is given twice (first on line 2)\n" + f +
            "14: picture row 1 is missing (rows run from 0 to the last with no gap)\n" + f +
            "15: malformed @sound: bad sound name \"lowercase\" (A-Z and _, 7 to 18 "
            "characters)\n" +
            f +
            "16: malformed @item: the item has 3 states but 2 state names (give none "
            "or all of them)\n" +
            f + "17: unknown directive @chapter\n" + f +
            "19: paragraph 2: unterminated quoted argument: the command ends before the closing "
            "'\"'\n" +
            f + "20: paragraph 2 is given twice (first on line 18)\n" + f +
            "22: paragraph 6 is the inventory, which the reader composes itself: it "
            "cannot be given\n" +
            f + "25: paragraph 3: unterminated command: the paragraph ends before its '>'\n" +
            // The check looks at what compiled, and its warnings come after every error.
            "tests/books/errors.book: warning: paragraph 4, the objective, which the menu "
            "opens, has no text\n"
            "tests/books/errors.book: warning: paragraph 5, the credits, which the menu opens, "
            "has no text\n");
    EXPECT_FALSE(exists(out));
    EXPECT_FALSE(exists(out + ".tmp"));
}

// A source over 16 MiB is refused before it is compiled, on the first line of the output;
// an endless one (a device) is read no further than that. Exactly 16 MiB is read.
TEST_F(BookcProgram, ASourceOverSixteenMebibytesIsRefusedAtOnce) {
    const std::string big = out + ".book";
    const std::string message =
        ": the source is larger than 16 MiB (16777216 bytes), the most a book source may hold";
    // Tests both sides of the limit: 16777217 bytes must be refused for size, 16777216 must not.
    for (long size : {16L * 1024 * 1024 + 1, 16L * 1024 * 1024}) {
        {
            // The enclosing block closes the stream, so the file is complete before the program
            // opens it.
            std::ofstream file(big, std::ios::binary | std::ios::trunc);
            // Seeking to size - 1 and writing one byte makes the file exactly `size` bytes long.
            file.seekp(size - 1);
            file.put('\n'); // the bytes before it are zeros: a hole in the file
        }
        RunResult r = run("check '" + big + "'");
        std::string first = r.output.substr(0, r.output.find('\n'));
        // Both sizes end with status 1, since a file of zeros is no valid book either. What tells
        // them apart is whether the size message appears.
        EXPECT_EQ(r.status, 1) << size;
        if (size > 16L * 1024 * 1024) {
            // rfind with position 0 can match only at the start, so this is a test for a prefix.
            EXPECT_EQ(first.rfind(big + message, 0), 0u) << first;
        } else {
            EXPECT_EQ(r.output.find(message), std::string::npos) << first;
        }
    }
    std::remove(big.c_str());
    // The device has no end and no useful size to ask for, so the limit has to apply while
    // reading. Four commands are tried because each of them loads a book.
    for (const std::string& command :
         {std::string("compile /dev/zero '") + out + "' kZero", std::string("check /dev/zero"),
          std::string("map /dev/zero"), std::string("play /dev/zero next")}) {
        RunResult r = run(command);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.output.rfind("/dev/zero" + message, 0), 0u) << command << "\n" << r.output;
        // This text would mean that the program ran out of memory instead of stopping at the
        // limit.
        EXPECT_EQ(r.output.find("bad_alloc"), std::string::npos);
        EXPECT_FALSE(exists(out));
    }
}

// Memory that runs out is told in one line with exit status 3; no exception escapes.
TEST_F(BookcProgram, RunningOutOfMemoryIsToldAndEndsTheProgram) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#else
    const std::string big = out + ".book";
    {
        std::ofstream file(big, std::ios::binary | std::ios::trunc);
        file << "@paragraphs 3\n@paragraph 2\n";
        // 900000 lines of 16 bytes make 14400000 bytes. That stays below the 16 MiB limit, so the
        // size check does not refuse the file before memory runs out.
        for (int i = 0; i < 900000; ++i) {
            file << "abc def ghi jkl\n"; // 14 MB: some hundred megabytes to compile
        }
    }
    // The limit, in units of 1024 bytes, is set inside the shell that popen starts, so the test
    // process keeps its own. The order of the redirections matters: standard error goes to the
    // pipe first, then standard output is discarded, so just the error text is captured.
    std::string command = "ulimit -v 150000; '" + kBinaryDir + "/tools/bookc/bookc' check '" + big +
                          "' 2>&1 >/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, n);
    }
    int status = pclose(pipe);
    std::remove(big.c_str());
    // A program ended by an uncaught exception shows up as a signal, or as a status above 128
    // passed on by the shell. Neither can be mistaken for the 3 expected below.
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 3) << output;
    EXPECT_EQ(output, "bookc: out of memory\n");
#endif
}

TEST_F(BookcProgram, BadArgumentsAreUsageErrors) {
    struct Case {
        const char* arguments;
        // 2 stands for a command line that cannot be carried out, 1 for a book that cannot be read
        // or has errors.
        int status;
        const char* output; // the start of it
    };
    // Some cases depend on the placeholder book's own tables: item 1 has 3 states, so value 3 is
    // just past the last, and paragraph 99 lies beyond its 20 paragraphs.
    const Case cases[] = {
        {"", 2, "usage:"},
        {"frobnicate", 2, "bookc: unknown command \"frobnicate\""},
        {"compile book/placeholder.book", 2, "usage:"},
        {"compile book/placeholder.book x.cpp 9lives", 2, "bookc: \"9lives\" is not a C++ name"},
        {"compile no/such.book x.cpp kBook", 1, "no/such.book: cannot read the file"},
        {"page book/placeholder.book", 2, "usage:"},
        {"page book/placeholder.book two", 2, "bookc: \"two\" is not a paragraph number"},
        {"page book/placeholder.book 2 --item", 2, "bookc: --item needs a value"},
        {"page book/placeholder.book 2 --item 0", 2, "bookc: --item takes I=VALUE"},
        {"page book/placeholder.book 2 --item 0=1,hold", 2, "bookc: --item takes I=VALUE"},
        {"page book/placeholder.book 2 --item 5=1", 2, "bookc: the book has no item 5"},
        {"page book/placeholder.book 2 --item 1=3", 2, "bookc: item 1 has 3 states (0 to 2)"},
        {"page book/placeholder.book 2 --restart 1", 2, "bookc: the book has no restart point 1"},
        {"page book/placeholder.book 99", 2,
         "bookc: paragraph 99 is outside the paragraph table (1 to 20)"},
        {"page book/placeholder.book 2 --loud", 2, "bookc: unknown option \"--loud\""},
        {"page tests/books/errors.book 2", 1, "tests/books/errors.book:12:"},
    };
    for (const Case& c : cases) {
        RunResult r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.output;
        // Compares just the start of the output. Output shorter than expected gives a shorter
        // string, which simply fails to match.
        EXPECT_EQ(r.output.substr(0, std::strlen(c.output)), c.output) << c.arguments;
    }
}

// The random generator's state is 32 bits: every seed of 0 to 4294967295 is taken, and the
// message for anything else names that range.
TEST_F(BookcProgram, TheSeedIsAnyThirtyTwoBitNumber) {
    // The last form puts an option before the book, so the seed is also tried after arguments in a
    // different order.
    for (const char* command : {"page book/placeholder.book 2", "play book/placeholder.book",
                                "play --random 2 book/placeholder.book"}) {
        // 999999999 and 1000000000 lie on either side of the step from nine to ten digits, and
        // 4294967295 is 2^32 - 1. The value with leading zeros has 13 digits, so a limit on length
        // alone would wrongly refuse it.
        for (const char* seed : {"0", "999999999", "1000000000", "4294967295", "0004294967295"}) {
            RunResult r = run(std::string(command) + " --seed " + seed);
            EXPECT_EQ(r.status, 0) << command << " --seed " << seed << "\n" << r.output;
        }
        // 4294967296 is the first value too large, and the string of twenty nines does not fit in
        // 64 bits either. The rest show that nothing but plain decimal digits is taken: no sign,
        // exponent, hexadecimal prefix or empty value.
        for (const char* seed :
             {"4294967296", "-1", "99999999999999999999", "x", "1e3", "+5", "0x10", ""}) {
            // The quotes keep the empty seed as an argument of its own. Without them the shell
            // would drop it and the option would have no value at all.
            RunResult r = run(std::string(command) + " --seed '" + seed + "'");
            EXPECT_EQ(r.status, 2) << command << " --seed " << seed;
            EXPECT_EQ(r.output, "bookc: --seed takes a number from 0 to 4294967295, not \"" +
                                    std::string(seed) + "\"\n")
                << command << " --seed " << seed;
        }
    }
}

TEST_F(BookcProgram, CheckSummarisesTheBook) {
    RunResult r = run("check book/placeholder.book");
    EXPECT_EQ(r.status, 0) << r.output;
    // Searches for parts of the summary, so other lines may be added to it without breaking the
    // test.
    EXPECT_NE(r.output.find("paragraphs: 20 in the table, 17 with text (3 empty)"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("pictures: 51, sounds: 31, items: 2, restart points: 1"),
              std::string::npos)
        << r.output;
}

// The build compiles the book with `bookc compile`: a fault that the check finds stops it
// and writes nothing, a warning is shown and does not.
TEST_F(BookcProgram, CheckErrorsStopTheCompilationAndWarningsDoNot) {
    struct Case {
        const char* book;
        int status;
        const char* firstLine; // of the output
    };
    const Case cases[] = {
        {"tests/books/faults/targets.book", 1,
         "tests/books/faults/targets.book:18: paragraph 2: <M \"Far\" 99> leads to paragraph 100"},
        {"tests/books/faults/states.book", 1,
         "tests/books/faults/states.book:20: paragraph 2: <R %0 4>: sets item 0"},
        {"tests/books/faults/reach.book", 0,
         "tests/books/faults/reach.book:33: paragraph 12: warning: nothing leads here"},
    };
    for (const Case& c : cases) {
        // Both commands must give the same status and the same first line for a book.
        for (const char* command : {"check", "compile"}) {
            std::string args = std::string(command) + " " + c.book;
            if (std::string(command) == "compile") {
                args += " '" + out + "' kBook";
            }
            RunResult r = run(args);
            EXPECT_EQ(r.status, c.status) << args << "\n" << r.output;
            EXPECT_EQ(r.output.substr(0, std::strlen(c.firstLine)), c.firstLine) << args;
            if (std::string(command) == "compile") {
                // The output file must exist exactly when the status is 0, so the book that has a
                // mere warning is still written.
                EXPECT_EQ(exists(out), c.status == 0) << args;
                // Clears the file so that the next case cannot find the output of this one.
                std::remove(out.c_str());
            }
        }
    }
    // --no-check leaves the check out: the tables are written whatever it would find.
    RunResult r = run("compile --no-check tests/books/faults/targets.book '" + out + "' kBook");
    // The same book ended with status 1 in the loop above. Here it succeeds without a message,
    // which shows that its fault is found by the check and not by the compiler.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    EXPECT_TRUE(exists(out));
}

} // namespace
