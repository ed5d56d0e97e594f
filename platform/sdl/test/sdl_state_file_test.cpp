// The SDL backend's saved-state file and running copy: the file created, locked and
// written in place, the tools' file in memory, a second copy raising the first, and a
// failed write's reason.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/test/sdl_backend_fixture.h"

namespace qm {
namespace {

// ---- The saved-state file and the running copy -------------------------------------------------

class StateFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillmoor-state-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(folder.c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(previous), 0);
        std::remove((folder + "/Tav.dat").c_str());
        rmdir(folder.c_str());
    }
    std::string folder;
    char previous[4096];
};

TEST_F(StateFile, CreateNewLocksAndWritesInPlace) {
    SdlPlatform a(testOptions());
    SdlPlatform b(testOptions());
    ASSERT_TRUE(a.ready());
    EXPECT_FALSE(a.stateFileExists("Tav.dat"));
    EXPECT_FALSE(a.openStateFile("Tav.dat", false)); // nothing to open
    ASSERT_TRUE(a.openStateFile("Tav.dat", true));
    EXPECT_TRUE(b.stateFileExists("Tav.dat"));
    EXPECT_FALSE(b.openStateFile("Tav.dat", true));  // it exists
    EXPECT_FALSE(b.openStateFile("Tav.dat", false)); // it is held
    uint8_t record[100];
    for (int i = 0; i < 100; ++i) {
        record[i] = static_cast<uint8_t>(i);
    }
    ASSERT_TRUE(a.writeStateFile(record, 100));
    uint8_t shorter[72];
    std::memset(shorter, 0xAB, sizeof shorter);
    ASSERT_TRUE(a.writeStateFile(shorter, 72)); // at offset 0, not truncated
    uint8_t back[128] = {};
    EXPECT_EQ(a.readStateFile(back, 128), 100);
    EXPECT_EQ(back[0], 0xAB);
    EXPECT_EQ(back[71], 0xAB);
    EXPECT_EQ(back[72], 72);
    EXPECT_EQ(back[99], 99);
    a.closeStateFile();
    ASSERT_TRUE(b.openStateFile("Tav.dat", false)); // released with the close
    EXPECT_EQ(b.readStateFile(back, 72), 72);
    EXPECT_EQ(back[5], 0xAB);
    b.closeStateFile();
}

TEST_F(StateFile, MemoryStateFileForTheTools) {
    SdlOptions options = testOptions();
    options.memoryStateFile = true;
    SdlPlatform p(options);
    EXPECT_FALSE(p.stateFileExists("Tav.dat"));
    ASSERT_TRUE(p.openStateFile("Tav.dat", true));
    const uint8_t data[3] = {1, 2, 3};
    EXPECT_TRUE(p.writeStateFile(data, 3));
    uint8_t back[8] = {};
    EXPECT_EQ(p.readStateFile(back, 8), 3);
    p.closeStateFile();
    struct stat info;
    EXPECT_NE(stat("Tav.dat", &info), 0); // nothing on disk
}

TEST_F(StateFile, SecondCopyRaisesTheRunningWindow) {
    Events events;
    SdlOptions options = testOptions();
    options.raiseRetryMs = 100;
    SdlPlatform first(options);
    ASSERT_TRUE(first.ready());
    SdlPlatform second(options);
    EXPECT_FALSE(second.raiseRunningCopy("QuillmoorBackendTest")); // nobody holds the file
    // The copy that holds the file answers at once, before its window exists.
    ASSERT_TRUE(first.openStateFile("Tav.dat", true));
    EXPECT_TRUE(second.raiseRunningCopy("QuillmoorBackendTest"));
    first.pump();
    EXPECT_EQ(first.raiseCount(), 0); // nothing to raise yet
    first.setEventSink(&events);
    ASSERT_TRUE(first.createMainWindow("T", Rect{0, 0, 300, 320}, "&Menu", kMenu, 4));
    first.showMainWindow();
    first.pump();
    EXPECT_FALSE(second.raiseRunningCopy("SomeOtherClass"));
    // The first copy answers from its own thread; its loop then raises the window.
    int32_t paints = events.paints;
    EXPECT_TRUE(second.raiseRunningCopy("QuillmoorBackendTest"));
    first.pump();
    EXPECT_EQ(first.raiseCount(), 1);
    EXPECT_GT(events.paints, paints); // and it was painted afresh
    first.postClose();
    first.pump();
    EXPECT_TRUE(second.raiseRunningCopy("QuillmoorBackendTest")); // the file is still held
    first.closeStateFile();
    EXPECT_FALSE(second.raiseRunningCopy("QuillmoorBackendTest")); // gone with the file
}

TEST_F(StateFile, ACopyThatLosesTheRaceWaitsForTheWinnerToListen) {
    // The winner holds the file but is not yet listening when the loser asks.
    SdlOptions options = testOptions();
    SdlPlatform first(options);
    SdlPlatform second(options);
    ASSERT_TRUE(first.ready());
    uint32_t start = SDL_GetTicks();
    std::thread winner([&] {
        SDL_Delay(300);
        first.openStateFile("Tav.dat", true);
    });
    EXPECT_TRUE(second.raiseRunningCopy("QuillmoorBackendTest"));
    uint32_t waited = SDL_GetTicks() - start;
    winner.join();
    EXPECT_GE(waited, 250u);
    EXPECT_LT(waited, 2000u);
    first.closeStateFile();
    // Nobody there: it gives up after raiseRetryMs.
    options.raiseRetryMs = 200;
    SdlPlatform third(options);
    start = SDL_GetTicks();
    EXPECT_FALSE(third.raiseRunningCopy("QuillmoorBackendTest"));
    waited = SDL_GetTicks() - start;
    EXPECT_GE(waited, 200u);
    EXPECT_LT(waited, 1000u);
}

TEST_F(StateFile, AFailedWriteSaysWhy) {
    SdlPlatform p(testOptions());
    ASSERT_TRUE(p.ready());
    const uint8_t record[72] = {};
    EXPECT_FALSE(p.writeStateFile(record, 72)); // not open
    EXPECT_STREQ(p.stateFileError(), "the file is not open");
    ASSERT_TRUE(p.openStateFile("Tav.dat", true));
    EXPECT_TRUE(p.writeStateFile(record, 72));
    EXPECT_STREQ(p.stateFileError(), "");
    p.closeStateFile();
    // A device that is always full: the system's own reason.
    ASSERT_TRUE(p.openStateFile("/dev/full", false));
    EXPECT_FALSE(p.writeStateFile(record, 72));
    EXPECT_STREQ(p.stateFileError(), std::strerror(ENOSPC));
    p.closeStateFile();
}

} // namespace
} // namespace qm
