// The page preview: runs the reader's core on a compiled book, on the headless platform,
// and prints a page as text (the format is described in docs/page-preview.md).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/book.h"
#include "tools/bookc/compiler.h"

#include "platform/headless/headless.h"

namespace qm {
struct Reader;
} // namespace qm

namespace bookc {

struct ItemSetting {
    int16_t index = 0;
    uint8_t value = 0;
    bool held = false;
};

struct RestartSetting {
    int16_t index = 0;
    int16_t paragraph = -1; // the paragraph number it was recorded on; -1: its table's
};

struct PreviewOptions {
    int16_t paragraph = 2;
    std::vector<ItemSetting> items;
    std::vector<RestartSetting> restarts;
    bool soundOn = true;
};

// Reads "--item I=VALUE[,held]", "--restart R[=P]" and "--sound-off" options. False with
// a message in `error` for anything else.
bool parsePreviewOptions(const std::vector<std::string>& args, PreviewOptions& options,
                         std::string& error);
bool parseParagraphNumber(const std::string& text, int16_t& paragraph);
// False with a message when an option names something the book does not have.
bool checkPreviewOptions(const CompiledBook& book, const PreviewOptions& options,
                         std::string& error);

// A reader on the headless platform, with a main window and fonts as the program has
// them, reading a compiled book that must outlive it.
class PreviewSession {
  public:
    explicit PreviewSession(const CompiledBook& book);
    ~PreviewSession();
    PreviewSession(const PreviewSession&) = delete;
    PreviewSession& operator=(const PreviewSession&) = delete;

    // Sets the items, the recorded restart points and the sound setting.
    void apply(const PreviewOptions& options);
    // Composes paragraph p as the page rebuild does and returns the page as text.
    std::string previewParagraph(int16_t p);

    qm::HeadlessPlatform& platform() { return *platform_; }
    qm::Reader& reader() { return *reader_; }

  private:
    void startRebuild(int16_t p);

    const CompiledBook& book_;
    std::vector<qm::BitmapResource> catalog_; // outlives the platform that reads it
    std::unique_ptr<qm::HeadlessPlatform> platform_;
    std::unique_ptr<qm::Reader> reader_;
};

// The page on show as text: its title line, then the display list, hotwords, Next and
// Prev, the sounds, story changes and messages since the platform's log call
// `firstCall`, the story changes measured against `before`.
std::string describePage(const CompiledBook& book, const qm::Reader& reader,
                         const qm::HeadlessPlatform& platform, int32_t firstCall,
                         const qm::StoryState& before, const std::string& title);

// The whole `bookc page`: a fresh session, the options, and the page.
std::string previewPage(const CompiledBook& book, const PreviewOptions& options);

// A summary of a compiled book, for `bookc check`.
std::string describeBook(const CompiledBook& book);

} // namespace bookc
