// bookc: the book compiler and the author's tools.
//
//   bookc compile BOOK OUT.cpp SYMBOL   the book's tables as C++ source
//   bookc check BOOK                    compiles the book and reports what it holds
//   bookc map BOOK [-o DOT] [--svg SVG]  the story map as a Graphviz graph
//   bookc page BOOK P [options]         paragraph P's page as text (docs/page-preview.md)
//   bookc play BOOK [options] CHOICE... plays the book without the window
//   bookc play --random N ... BOOK      plays N games at random and reports what they met
//   bookc lsp                           the language server, over standard input and output

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "shell/shell.h"
#include "tools/bookc/check.h"
#include "tools/bookc/compiler.h"
#include "tools/bookc/findings.h"
#include "tools/bookc/map.h"
#include "tools/bookc/playtest.h"
#include "tools/bookc/preview.h"
#include "tools/bookc/story.h"
#ifdef QM_HAVE_LSP
#include "tools/bookc/lsp/server.h"
#endif

namespace {

// Runs one subcommand per process: main guards run, which picks a handler by the first argument
// and passes it the rest. A handler that works on a book first parses its arguments, then fills a
// CompiledBook through diagnose, which prints the findings to the standard error, and goes on to
// the story model, a preview session or the generated source. Results go to the standard output or
// to the files named. The value a handler returns becomes the exit status, so a bad command line
// (2) must stay apart from a failing book or play (1).
const char kUsage[] =
    "usage:\n"
    "  bookc compile [--no-check] BOOK OUT.cpp SYMBOL\n"
    "      checks the book as check does and writes its tables as C++ source that\n"
    "      defines qm::SYMBOL; nothing is written when the book has errors\n"
    "  bookc check BOOK\n"
    "      compiles the book, runs each of its commands and builds each of its pages\n"
    "      on a reader, follows every way through the story, and reports every fault\n"
    "      (exit status 1 for an error) and what the book holds\n"
    "  bookc map BOOK [-o OUT.dot] [--svg OUT.svg]\n"
    "      the story map as a Graphviz graph (to the standard output without -o), and\n"
    "      as SVG through Graphviz's dot\n"
    "  bookc page BOOK P [OPTION]...\n"
    "      shows paragraph P's page as text (see docs/page-preview.md)\n"
    "  bookc play BOOK [--start P] [OPTION]... CHOICE...\n"
    "  bookc play BOOK --state FILE CHOICE...\n"
    "      starts at paragraph P (default 2), makes each choice in turn and shows every\n"
    "      page: a button's label (\"Go down\", or any start of it that no other label\n"
    "      on the page shares), a control identifier (5001), a typed answer\n"
    "      (4000=answer), or one of\n"
    "      next prev return help restart information objective hints credits about\n"
    "      sounds ok beginning exit, or wait (two seconds pass: the opening timer).\n"
    "      With --state the whole reader runs as the program does: start-up reads FILE\n"
    "      (a new one when it is missing), the opening sequence runs from paragraph 2,\n"
    "      and at the end the window closes and the saved state is written to FILE\n"
    "  bookc play --random N [--seed S] [--steps LIMIT] [--start P] [--side-trips K]\n"
    "             [--fail-on-message] [--fail-on-unreached] BOOK\n"
    "      plays N games at random from paragraph P (default 2), each until an ending or\n"
    "      LIMIT choices (default 500), once in K choices (default 10) a side trip to the\n"
    "      inventory or a menu page, and reports the pages reached, the endings, the\n"
    "      pages never reached and every message shown, with a play line to see each\n"
    "      again; exit status 1 on a message or a page never reached when asked\n"
    "  bookc lsp [--stdio]\n"
    "      the language server for editors: the Language Server Protocol over the\n"
    "      standard input and output (docs/book-format.md, \"Editing with a language\n"
    "      server\")\n"
    "options:\n"
    "  --item I=VALUE[,held]   item I starts in state VALUE (and held)\n"
    "  --restart R[=P]         restart point R is recorded (on paragraph P)\n"
    "  --seed N                the random generator starts from N, 0 to 4294967295\n"
    "                          (default 0)\n"
    "  --sound-off             the sound setting is off\n"
    "a BOOK source holds at most 16 MiB; exit status 1 for an error in the book or a failed\n"
    "play, 2 for a bad command line, 3 when bookc itself fails (out of memory)\n";

// Returns the status for a bad command line, so that a handler can end with "return usage()". The
// help command prints the same text to the standard output and returns 0 instead.
int usage() {
    std::cerr << kUsage;
    return 2;
}

// Compiles the book (and checks it, when asked) and prints every finding; false when
// any of them is an error.
bool diagnose(const std::string& path, bookc::CompiledBook& book, bool checked) {
    // Fills the caller's book as well as returning the findings; with `checked` false the book is
    // compiled without the checks of the check command.
    std::vector<bookc::Diagnostic> findings = bookc::diagnoseBookFile(path, book, checked);
    std::cerr << bookc::findingsText(findings);
    // Both tests count: a caller that stops on false may use the tables afterwards without looking
    // at `complete` itself.
    return !bookc::hasErrors(findings) && book.complete;
}

// Compiles the book and prints the compiler's findings; false when it has errors.
bool compile(const std::string& path, bookc::CompiledBook& book) {
    // The path of map, page and both forms of play, which need the tables but not the full check.
    return diagnose(path, book, false);
}

// Takes its arguments by value because the flag is erased from the list; what is left is then read
// by position.
int compileCommand(std::vector<std::string> args) {
    bool checked = true;
    // The flag may stand anywhere among the arguments. One occurrence is removed, so a second one
    // makes the count below 4 and ends in the usage text.
    auto noCheck = std::find(args.begin(), args.end(), "--no-check");
    if (noCheck != args.end()) {
        checked = false;
        args.erase(noCheck);
    }
    if (args.size() != 3) {
        return usage();
    }
    // These references must be taken after the erase, which moves later elements down and would
    // leave an earlier reference naming another argument.
    const std::string& out = args[1];
    const std::string& symbol = args[2];
    // The symbol becomes a name in the generated source, so it is tested before the book is
    // compiled: a bad one costs no work and counts as a command line error.
    if (!bookc::isValidSymbol(symbol)) {
        std::cerr << "bookc: \"" << symbol << "\" is not a C++ name\n";
        return 2;
    }
    bookc::CompiledBook book;
    if (!diagnose(args[0], book, checked)) {
        return 1;
    }
    // The whole source is built in memory first, so the output is not opened until there is a
    // complete text to write.
    std::ostringstream text;
    bookc::writeBookSource(book, symbol, text);
    // Written next to the target and renamed, so that a failed write leaves no half file.
    std::string temporary = out + ".tmp";
    {
        // Truncation discards a temporary left by an earlier run; binary mode keeps the line ends
        // as generated on every platform.
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << text.str();
        // Closing flushes the last buffered bytes, so a full disk may show up only here. The
        // stream is therefore tested after the close, not after the write.
        file.close();
        if (!file) {
            std::cerr << "bookc: cannot write " << temporary << '\n';
            std::remove(temporary.c_str());
            return 1;
        }
    }
    // The block above has closed the file before it is renamed. The temporary differs from the
    // target by a suffix alone, which keeps both in one directory; a rename across file systems
    // would fail.
    if (std::rename(temporary.c_str(), out.c_str()) != 0) {
        std::cerr << "bookc: cannot write " << out << '\n';
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

int checkCommand(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return usage();
    }
    bookc::CompiledBook book;
    bool clean = diagnose(args[0], book, true);
    // A book with errors is still described when its tables are complete; the exit status stays 1
    // in that case.
    if (book.complete) {
        std::cout << bookc::describeBook(book);
    }
    return clean ? 0 : 1;
}

// The text as one word of a POSIX shell.
std::string shellQuoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        // Inside single quotes a POSIX shell treats every character literally except the quote
        // itself. That one closes the quoting, adds an escaped quote and opens it again: it's
        // becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

int mapCommand(const std::vector<std::string>& args) {
    std::string path;
    std::string dotOut;
    std::string svgOut;
    for (size_t a = 0; a < args.size(); ++a) {
        // An option standing last has no value and fails this test; it then falls to the next
        // branch, where its leading dash leads to the usage text.
        if ((args[a] == "-o" || args[a] == "--svg") && a + 1 < args.size()) {
            (args[a] == "-o" ? dotOut : svgOut) = args[a + 1];
            ++a;
        } else if (args[a].rfind("-", 0) == 0 || !path.empty()) {
            // Also reached by a second book name, since `path` is already filled by then.
            return usage();
        } else {
            path = args[a];
        }
    }
    if (path.empty()) {
        return usage();
    }
    bookc::CompiledBook book;
    if (!compile(path, book)) {
        return 1;
    }
    // One copy of the graph serves the file, the standard output and the pipe to dot, so the
    // outputs of one run agree.
    std::ostringstream dot;
    bookc::writeStoryMap(book, bookc::analyseStory(book), dot);
    if (!dotOut.empty()) {
        std::ofstream file(dotOut, std::ios::binary | std::ios::trunc);
        file << dot.str();
        file.close();
        if (!file) {
            std::cerr << "bookc: cannot write " << dotOut << '\n';
            return 1;
        }
    } else if (svgOut.empty()) {
        // Printed only when neither output was asked for: --svg alone keeps the standard output
        // empty.
        std::cout << dot.str();
    }
    if (!svgOut.empty()) {
        // No input file is named, so dot reads the graph from its standard input, the pipe opened
        // below. The file name goes through a shell and has to be quoted as one word.
        std::string command = "dot -Tsvg -o " + shellQuoted(svgOut);
#ifdef _WIN32
        FILE* pipe = _popen(command.c_str(), "w");
#else
        FILE* pipe = popen(command.c_str(), "w");
#endif
        // Null means that the pipe or the process could not be made. The command runs through a
        // shell, so a missing dot does not by itself give null here.
        if (pipe == nullptr) {
            std::cerr << "bookc: cannot run Graphviz's dot (install the graphviz package)\n";
            return 1;
        }
        std::string text = dot.str();
        size_t written = std::fwrite(text.data(), 1, text.size(), pipe);
#ifdef _WIN32
        int status = _pclose(pipe);
#else
        // Closing ends dot's input, which it needs in order to finish, then waits for it and
        // returns its status. The result must be collected before success can be judged.
        int status = pclose(pipe);
#endif
        if (written != text.size() || status != 0) {
            std::cerr << "bookc: dot could not make " << svgOut
                      << " (is Graphviz installed? the graphviz package)\n";
            return 1;
        }
    }
    return 0;
}

int pageCommand(const std::vector<std::string>& args) {
    // Two arguments at least, or `args.begin() + 2` below would point past the end.
    if (args.size() < 2) {
        return usage();
    }
    bookc::PreviewOptions options;
    std::string error;
    // The options are parsed first, and a failure there skips the paragraph number. An `error`
    // still empty in the message below therefore means that P was the bad argument.
    if (!bookc::parsePreviewOptions(std::vector<std::string>(args.begin() + 2, args.end()), options,
                                    error) ||
        !bookc::parseParagraphNumber(args[1], options.paragraph)) {
        std::cerr << "bookc: "
                  << (error.empty() ? "\"" + args[1] + "\" is not a paragraph number" : error)
                  << '\n';
        return 2;
    }
    bookc::CompiledBook book;
    if (!compile(args[0], book)) {
        return 1;
    }
    // These checks need the compiled book, so they come after it; a failure still counts as a
    // command line error, status 2.
    if (!bookc::checkPreviewOptions(book, options, error)) {
        std::cerr << "bookc: " << error << '\n';
        return 2;
    }
    std::cout << bookc::previewPage(book, options);
    return 0;
}

// Accepts plain decimal digits: no sign, no spaces, not empty. Ten characters at most keep the
// value within 9999999999, so std::stoll cannot overflow or throw. `out` is set even when the
// range test fails: "0" with a minimum of 1 stores 0 and returns false.
bool parseCount(const std::string& text, long long min, long long max, long long& out) {
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    out = std::stoll(text);
    return out >= min && out <= max;
}

int randomPlayCommand(const std::vector<std::string>& args) {
    // The thread count set below stays within 1 to 16: hardware_concurrency may return 0 when it
    // cannot tell, which becomes 1, and 32 processors give 16.
    bookc::RandomPlayOptions options;
    // The games are the same however many readers share them: one a processor.
    options.threads =
        std::max(1, std::min(16, static_cast<int>(std::thread::hardware_concurrency())));
    std::string path;
    bool failOnMessage = false;
    bool failOnUnreached = false;
    for (size_t a = 0; a < args.size(); ++a) {
        const std::string& arg = args[a];
        long long n = 0;
        // Reads the value after the current option into `n` and steps over it; on failure `a`
        // stays and the message names the option. `arg` refers to the element itself, so it still
        // names the option after `a` moves on.
        auto value = [&](long long min, long long max, const char* what) {
            if (a + 1 >= args.size() || !parseCount(args[a + 1], min, max, n)) {
                std::cerr << "bookc: " << arg << " takes " << what << '\n';
                return false;
            }
            ++a;
            return true;
        };
        if (arg == "--random") {
            if (!value(1, 100000000, "the number of games")) {
                return 2;
            }
            // The upper limit of 100000000 fits an int, so the cast loses nothing; the limits for
            // --steps and --side-trips keep the same rule.
            options.games = static_cast<int>(n);
        } else if (arg == "--seed") {
            uint32_t seed = 0;
            if (a + 1 >= args.size() || !bookc::parseSeed(args[a + 1], seed)) {
                // A missing value is reported as an empty one, which avoids reading past the last
                // argument.
                std::cerr << "bookc: " << bookc::seedError(a + 1 < args.size() ? args[a + 1] : "")
                          << '\n';
                return 2;
            }
            ++a;
            options.seed = seed;
        } else if (arg == "--steps") {
            if (!value(1, 100000000, "the number of choices a game makes at most")) {
                return 2;
            }
            options.steps = static_cast<int>(n);
        } else if (arg == "--start") {
            if (!value(1, 32767, "a paragraph number")) {
                return 2;
            }
            // The range 1 to 32767 given above is what makes this narrowing to 16 bits exact;
            // raising the limit would need a wider field.
            options.start = static_cast<int16_t>(n);
        } else if (arg == "--side-trips") {
            if (!value(0, 1000000, "K: a side trip once in K choices (0: none)")) {
                return 2;
            }
            options.sideTripOneIn = static_cast<int>(n);
        } else if (arg == "--fail-on-message") {
            failOnMessage = true;
        } else if (arg == "--fail-on-unreached") {
            failOnUnreached = true;
        } else if (arg.rfind("--", 0) == 0 || !path.empty()) {
            // Reached by options that belong to the other form of play, such as --item, and by a
            // second plain word: this form takes a book and no choices.
            std::cerr << "bookc: play --random does not take \"" << arg << "\"\n";
            return 2;
        } else {
            path = arg;
        }
    }
    if (path.empty()) {
        return usage();
    }
    bookc::CompiledBook book;
    if (!compile(path, book)) {
        return 1;
    }
    // The size of the paragraph table is known only after compiling. The test also covers a start
    // that was not given, so a default beyond the table of a tiny book is refused.
    if (options.start > book.book.text.paragraphCount) {
        std::cerr << "bookc: paragraph " << options.start
                  << " is outside the paragraph table (1 to " << book.book.text.paragraphCount
                  << ")\n";
        return 2;
    }
    bookc::StoryModel model = bookc::analyseStory(book);
    bookc::RandomPlayReport report = bookc::playRandomly(book, model, options);
    std::cout << bookc::describeRandomPlay(book, model, report, options, path);
    // The report is printed whatever it holds; messages and unreached pages turn the status to 1
    // only under their own flags.
    bool failed = (failOnMessage && !report.messages.empty()) ||
                  (failOnUnreached && !report.neverReached.empty());
    return failed ? 1 : 0;
}

// The saved-state file of `play --state`, used as the program uses it: start-up reads the
// record from its start, and shutdown writes the record over its start. The bytes after
// the record are never read and stay as they are, however many there are.
enum class StateFile { Missing, Read, Unreadable };

// Returns up to SAVED_STATE_SIZE bytes from the start of the file. A shorter file is still Read,
// with `bytes` cut to what was there, so the receiver must be ready for a short or empty record.
StateFile readRecord(const std::string& path, std::vector<uint8_t>& bytes) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        return StateFile::Missing;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return StateFile::Unreadable;
    }
    bytes.resize(qm::SAVED_STATE_SIZE);
    in.read(reinterpret_cast<char*>(bytes.data()), qm::SAVED_STATE_SIZE);
    bytes.resize(static_cast<size_t>(in.gcount()));
    // Meeting the end of the file early sets the fail and end flags but not the bad flag, so a
    // short file is not mistaken for a read error.
    return in.bad() ? StateFile::Unreadable : StateFile::Read;
}

bool writeRecord(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Opening for both input and output keeps the existing contents but fails when the file does
    // not exist, hence the second attempt below.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out); // no truncation
    if (!out.is_open()) {
        // Output alone creates the file. A successful open also clears the failure left by the
        // first attempt, which would otherwise make the write do nothing.
        out.open(path, std::ios::binary | std::ios::out); // a first run makes the file
    }
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // One test after the close covers a failed open, a failed write and a failed flush, since the
    // fail flag stays set once raised.
    return !out.fail();
}

int playChoices(bookc::PreviewSession& session, const std::vector<bookc::Choice>& choices);

int playCommand(const std::vector<std::string>& args) {
    // Looked for in any position before anything else is interpreted, because the two forms read
    // their arguments differently: here the book must come first, there it may stand among the
    // options.
    if (std::find(args.begin(), args.end(), "--random") != args.end()) {
        return randomPlayCommand(args);
    }
    if (args.empty()) {
        return usage();
    }
    bookc::PreviewOptions options;
    // Options for the shared preview parser are gathered here with their values, while --state,
    // --start and the choices are taken out in this loop.
    std::vector<std::string> optionArgs;
    std::vector<bookc::Choice> choices;
    std::string error;
    std::string statePath;
    for (size_t a = 1; a < args.size(); ++a) {
        const std::string& arg = args[a];
        if (arg == "--state") {
            if (a + 1 >= args.size()) {
                std::cerr << "bookc: --state takes a file name\n";
                return 2;
            }
            statePath = args[++a];
        } else if (arg == "--start") {
            if (a + 1 >= args.size() ||
                !bookc::parseParagraphNumber(args[a + 1], options.paragraph)) {
                std::cerr << "bookc: --start takes a paragraph number\n";
                return 2;
            }
            ++a;
        } else if (arg == "--sound-off") {
            // Must be handled before the general case below, which also takes the next argument:
            // "--sound-off next" would otherwise lose the choice "next".
            optionArgs.push_back(arg);
        } else if (arg.rfind("--", 0) == 0) {
            optionArgs.push_back(arg);
            // An option at the very end is passed on alone, without a value, and left to
            // parsePreviewOptions.
            if (a + 1 < args.size()) {
                optionArgs.push_back(args[++a]);
            }
        } else {
            // Any argument without a leading "--" is a choice. All of them are parsed before the
            // book is compiled, so a malformed one stops the command before any page is shown.
            bookc::Choice choice;
            if (!bookc::parseChoice(arg, choice, error)) {
                std::cerr << "bookc: " << error << '\n';
                return 2;
            }
            choices.push_back(choice);
        }
    }
    if (!bookc::parsePreviewOptions(optionArgs, options, error)) {
        std::cerr << "bookc: " << error << '\n';
        return 2;
    }
    bookc::CompiledBook book;
    if (!compile(args[0], book)) {
        return 1;
    }
    if (!bookc::checkPreviewOptions(book, options, error)) {
        std::cerr << "bookc: " << error << '\n';
        return 2;
    }
    // A --start shows here as a paragraph other than the default 2, and the other options as a
    // non-empty `optionArgs`. They would compete with the state that start-up takes from the file.
    if (!statePath.empty() && (options.paragraph != 2 || !optionArgs.empty())) {
        std::cerr << "bookc: --state starts the reader from its saved state: it takes no "
                     "--start, --item, --restart, --seed or --sound-off\n";
        return 2;
    }
    // One session carries the reader's state through the opening page, every choice and the final
    // save.
    bookc::PreviewSession session(book);
    if (statePath.empty()) {
        session.apply(options);
        std::cout << session.open(options.paragraph);
    } else {
        // The whole reader, as the program runs: start-up reads the file (or makes a new
        // one), and at the end the window closes and the state is written back.
        std::vector<uint8_t> file;
        StateFile state = readRecord(statePath, file);
        if (state == StateFile::Unreadable) {
            std::cerr << "bookc: cannot read " << statePath << '\n';
            return 1;
        }
        bool started = false;
        // A missing file is passed as null, which is distinct from a file that exists but is
        // empty. The returned text is printed before `started` is tested, so it is seen even when
        // the start fails; the state file is then left unwritten.
        std::cout << session.start(state == StateFile::Read ? &file : nullptr, started);
        if (!started) {
            return 1;
        }
    }
    // The status is kept rather than returned at once: with --state the session must still be
    // finished and saved when a choice could not be made.
    int status = playChoices(session, choices);
    if (!statePath.empty()) {
        std::vector<uint8_t> file;
        session.finish(file);
        if (!writeRecord(statePath, file)) {
            // A failed save gives status 1 even when every choice succeeded.
            std::cerr << "bookc: cannot write " << statePath << '\n';
            return 1;
        }
    }
    return status;
}

// Makes the choices in order and stops at the first that fails, since the later ones assume the
// page it would have led to. Pages already shown stay in the output.
int playChoices(bookc::PreviewSession& session, const std::vector<bookc::Choice>& choices) {
    std::string error;
    for (const bookc::Choice& choice : choices) {
        std::cout << "\n> " << choice.text << "\n\n";
        std::string page;
        if (!session.choose(choice, page, error)) {
            // Flushed so that the pages come before the error message when both streams go to the
            // same terminal or file.
            std::cout.flush();
            std::cerr << "bookc: " << choice.text << ": " << error << '\n';
            return 1;
        }
        std::cout << page;
    }
    return 0;
}

int run(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    std::string command = argv[1];
    // Needs the argument count test above: with just a command name, `argv + 2` equals `argv +
    // argc` and the list is empty.
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "compile") {
        return compileCommand(args);
    }
    if (command == "check") {
        return checkCommand(args);
    }
    if (command == "map") {
        return mapCommand(args);
    }
    if (command == "page") {
        return pageCommand(args);
    }
    if (command == "play") {
        return playCommand(args);
    }
    if (command == "lsp") {
#ifdef QM_HAVE_LSP
        // Accepts no argument or exactly one --stdio; both mean the same, as the standard streams
        // are the one transport offered.
        if (!args.empty() && args != std::vector<std::string>{"--stdio"}) {
            return usage();
        }
        // Has to come before any input or output on the standard streams, so nothing may be
        // printed earlier on this path. The server's messages must then not be mixed with C stdio
        // output.
        std::ios::sync_with_stdio(false);
        return bookc::lsp::runServer(std::cin, std::cout);
#else
        std::cerr << "bookc: this bookc was built without its language server\n";
        return 2;
#endif
    }
    if (command == "--help" || command == "-h" || command == "help") {
        // Help that was asked for is a result, not an error: standard output and status 0, unlike
        // usage().
        std::cout << kUsage;
        return 0;
    }
    std::cerr << "bookc: unknown command \"" << command << "\"\n";
    return usage();
}

} // namespace

// No exception leaves the program: one that reaches here is a fault of bookc or of the
// machine (memory, a thread), told in one line, with exit status 3.
int main(int argc, char** argv) {
    // The handlers go from the particular to the general: bad_alloc and system_error both derive
    // from std::exception, so its handler placed first would hide their messages.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "bookc: out of memory\n";
    } catch (const std::system_error& e) {
        std::cerr << "bookc: the system refused: " << e.what() << '\n'; // a thread, a file
    } catch (const std::exception& e) {
        std::cerr << "bookc: internal error: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "bookc: internal error\n";
    }
    // Reached only after one of the handlers above has printed its line; a normal run returns from
    // inside the try block.
    return 3;
}
