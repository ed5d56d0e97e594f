// `bookc play --state`: the whole reader from its saved state, the opening sequence on the
// clock, and the record written back at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bookc_run.h"
#include "shell/reader.h"
#include "tools/bookc/preview.h"

namespace bookc {
namespace {

struct PlayState : ::testing::Test {
    CompiledBook book;
    void SetUp() override {
        std::vector<Diagnostic> diagnostics;
        ASSERT_TRUE(compileBookFile(QM_SOURCE_DIR "/book/placeholder.book", book, diagnostics));
    }
    static std::string titleOf(const std::string& page) { return page.substr(0, page.find('\n')); }
    static Choice choice(const std::string& text) {
        Choice c;
        std::string error;
        EXPECT_TRUE(parseChoice(text, c, error)) << error;
        return c;
    }
    static int paragraphOf(const std::vector<uint8_t>& file) {
        return static_cast<int16_t>(file[0] | file[1] << 8);
    }
};

TEST_F(PlayState, AFirstRunGoesThroughTheOpeningAndWritesANewRecord) {
    PreviewSession session(book);
    bool started = false;
    EXPECT_EQ(titleOf(session.start(nullptr, started)), "screen presents");
    ASSERT_TRUE(started);
    std::string page, error;
    for (auto [text, title] :
         {std::pair{"wait", "screen title"}, std::pair{"wait", "screen book-information"},
          std::pair{"next", "page 2"}}) {
        ASSERT_TRUE(session.choose(choice(text), page, error)) << error;
        EXPECT_EQ(titleOf(page), title) << text;
    }
    ASSERT_TRUE(session.choose(choice("exit"), page, error)) << error;
    EXPECT_EQ(page, "window closed\n");
    EXPECT_FALSE(session.choose(choice("next"), page, error));
    std::vector<uint8_t> file;
    session.finish(file);
    ASSERT_EQ(file.size(), 72u);
    EXPECT_EQ(paragraphOf(file), 2);
    EXPECT_EQ(file[qm::kSavedSound], 1);
    EXPECT_EQ(file[qm::kSavedMarker], 84);
}

TEST_F(PlayState, ASavedPlaceIsResumedAndTheFilesTailKept) {
    std::vector<uint8_t> file(80, 0);
    file[0] = 13;
    file[qm::kSavedSound] = 0;
    file[qm::kSavedMarker] = 84;
    file[5] = 0x5a;  // a reserved byte
    file[79] = 0xa5; // past the record
    PreviewSession session(book);
    bool started = false;
    EXPECT_EQ(titleOf(session.start(&file, started)), "page 13");
    ASSERT_TRUE(started);
    std::vector<uint8_t> after;
    session.finish(after); // closing the window saves too
    ASSERT_EQ(after.size(), 80u);
    EXPECT_EQ(paragraphOf(after), 13);
    EXPECT_EQ(after[qm::kSavedSound], 0);
    EXPECT_EQ(after[5], 0x5a);
    EXPECT_EQ(after[79], 0xa5);
}

// The saved-state file as the program leaves it: start-up reads it, the window closes,
// shutdown writes the record back. On the headless platform, as the desktop program runs
// it on its own (start-up, the event loop, shutdown); no file: a first run.
std::vector<uint8_t> afterTheProgram(const qm::Book& book,
                                     const std::optional<std::vector<uint8_t>>& file) {
    qm::HeadlessPlatform platform;
    if (file) {
        platform.setStateFile(file->data(), static_cast<int32_t>(file->size()));
    }
    qm::Reader reader(book, platform);
    int32_t code = -1;
    EXPECT_TRUE(qm::startUp(reader, &code));
    platform.closeWindow();
    EXPECT_EQ(qm::shutDown(reader), 0);
    const uint8_t* data = platform.stateFileData();
    return std::vector<uint8_t>(data, data + platform.stateFileSize());
}

// The same file after `bookc play BOOK --state FILE`, on the disk.
std::vector<uint8_t> afterBookc(const std::string& book,
                                const std::optional<std::vector<uint8_t>>& file,
                                bookc_test::RunResult& result) {
    std::string path = QM_BINARY_DIR "/bookc_play_state_test.dat";
    std::remove(path.c_str());
    if (file) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file->data()),
                  static_cast<std::streamsize>(file->size()));
    }
    result = bookc_test::run("play " + book + " --state '" + path + "'");
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

// bookc runs the reader on a saved-state file exactly as the program does: the same bytes
// come out of both, for no file, files shorter than the record, the record itself with
// and without a saved state, and longer files.
TEST_F(PlayState, TheFileIsWrittenAsTheProgramWritesIt) {
#ifdef _WIN32
    GTEST_SKIP() << "runs the bookc program through a POSIX pipe";
#endif
    struct Case {
        const char* what;
        std::optional<size_t> size; // none: no file
        bool record;                // a saved state at paragraph 13 in the first 72 bytes
    };
    const Case cases[] = {
        {"no file", std::nullopt, false},
        {"empty", 0, false},
        {"1 byte", 1, false},
        {"2 bytes", 2, false},
        {"3 bytes", 3, false},
        {"71 bytes", 71, false},
        {"72 bytes", 72, false},
        {"72, saved", 72, true},
        {"73 bytes", 73, false},
        {"73, saved", 73, true},
        {"4097 bytes", 4097, true},
        {"5000 bytes", 5000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<std::vector<uint8_t>> file;
        if (c.size) {
            file.emplace(*c.size);
            for (size_t i = 0; i < *c.size; ++i) {
                (*file)[i] = static_cast<uint8_t>(i * 7 + 3); // byte 2 is 17: sound on
            }
            if (c.record) {
                (*file)[0] = 13;
                (*file)[1] = 0;
                for (int i = 0; i < 4; ++i) {
                    (*file)[qm::kSavedMarker + i] = i == 0 ? qm::SAVED_STATE_MARKER : 0;
                }
            }
        }
        std::vector<uint8_t> program = afterTheProgram(book.book, file);
        bookc_test::RunResult run{};
        std::vector<uint8_t> tool = afterBookc("book/placeholder.book", file, run);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(tool, program);

        // What both must have written.
        size_t size = c.size.value_or(0);
        ASSERT_EQ(program.size(), std::max<size_t>(size, qm::SAVED_STATE_SIZE));
        EXPECT_EQ(paragraphOf(program), c.record ? 13 : 2);
        EXPECT_EQ(program[qm::kSavedSound], !c.size ? 1 : size < 3 ? 0 : 17);
        for (size_t i = qm::SAVED_STATE_SIZE; i < size; ++i) {
            ASSERT_EQ(program[i], (*file)[i]) << "byte " << i << " past the record";
        }
    }
}

} // namespace
} // namespace bookc
