// The live preview: a book source compiled in memory and read by the reader in its real
// window (the SDL backend); whenever the source changes, it is compiled again and the page
// on show is built again from it. On a compile error the last good book stays.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_platform.h"
#include "shell/reader.h"
#include "tools/bookc/compiler.h"

namespace bookc {

class LivePreview {
  public:
    static constexpr uint32_t kPollMs = 500; // how often the source's time is looked at

    // `log` receives the compiler's and the check's findings.
    LivePreview(std::string path, qm::SdlPlatform& platform, std::ostream& log);
    ~LivePreview();
    LivePreview(const LivePreview&) = delete;
    LivePreview& operator=(const LivePreview&) = delete;

    // Compiles the book and opens the window on paragraph p, as a page of the story. False
    // when the book has errors (there is nothing to show yet) or the window cannot be made.
    bool start(int16_t p);

    enum class Reload { Unchanged, Reloaded, Failed };
    // Compiles the source again if its time or size changed since the last look.
    Reload poll();
    // Compiles the source again now: on success the reader reads the new book and the page
    // on show is built again; on errors they are shown once and the last good book stays.
    Reload reload();

    // The event loop: the window's events, and a look at the source every kPollMs, until
    // the window is closed. The exit code.
    int32_t run();

    qm::Reader& reader() { return *reader_; }
    const CompiledBook& book() const { return book_; }
    int reloads() const { return reloads_; }
    // The window's title as last set: the book's title and the source's path, and while the
    // source has errors, how many.
    const std::string& title() const { return title_; }

  private:
    void showTitle(const std::string& note);
    // The errors among the findings in the title, in a banner on the page and in a message
    // box (once for the same errors); none clears the title and the banner. `lastGoodShown`:
    // the source was not taken and the last good book stays.
    void showErrors(const std::vector<Diagnostic>& findings, bool lastGoodShown);

    std::string path_;
    qm::SdlPlatform& platform_;
    std::ostream& log_;
    CompiledBook book_; // the reader holds a reference to its tables: it never moves
    std::unique_ptr<qm::Reader> reader_;
    std::filesystem::file_time_type time_{};
    uintmax_t size_ = 0;
    std::string lastErrors_; // the errors last shown, not shown again while they stand
    std::string title_;
    int reloads_ = 0;
};

} // namespace bookc
