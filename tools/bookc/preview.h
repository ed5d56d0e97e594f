// The page preview: runs the reader's core on a compiled book, on the headless platform,
// and prints a page as text (the format is described in docs/page-preview.md).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "book/book.h"
#include "tools/bookc/compiler.h"
#include "tools/bookc/preview_text.h"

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
    bool seeded = false; // the random generator starts from `seed`
    uint32_t seed = 0;
};

// Reads "--item I=VALUE[,held]", "--restart R[=P]", "--seed N" and "--sound-off"
// options. False with a message in `error` for anything else.
bool parsePreviewOptions(const std::vector<std::string>& args, PreviewOptions& options,
                         std::string& error);
bool parseParagraphNumber(const std::string& text, int16_t& paragraph);
// A seed of the reader's random generator, whose state is 32 bits: 0 to 4294967295 in
// decimal digits. False for anything else; seedError(text) is then the message.
bool parseSeed(const std::string& text, uint32_t& seed);
std::string seedError(const std::string& text);
// False with a message when an option names something the book does not have.
bool checkPreviewOptions(const CompiledBook& book, const PreviewOptions& options,
                         std::string& error);

// One choice of `bookc play`: a control identifier (a hotword button 5000 and up, an
// answer field 4000 and up with the typed answer, an icon-bar button or menu command),
// the name of a command, or else the label of a button on the page (or the start of one).
struct Choice {
    std::string text; // as written
    uint32_t id = 0;
    bool typed = false;
    std::string answer;
    bool wait = false;  // "wait": two seconds pass (the opening sequence's timer)
    bool label = false; // `text` names a button by its label
};

bool parseChoice(const std::string& text, Choice& choice, std::string& error);

// The hotword button on the page on show that `label` names: the one labelled so exactly,
// else the one whose label begins with it, case aside. False, with a message that lists
// the page's labels, when no button or more than one fits.
bool findLabelledButton(const qm::Reader& reader, const qm::HeadlessPlatform& platform,
                        const std::string& label, uint32_t& id, std::string& error);

// A reader with its main window on the headless platform, reading a compiled book that
// must outlive it. Pages are built by the reader's own page rebuild.
class PreviewSession {
  public:
    explicit PreviewSession(const CompiledBook& book);
    ~PreviewSession();
    PreviewSession(const PreviewSession&) = delete;
    PreviewSession& operator=(const PreviewSession&) = delete;

    // Sets the items, the recorded restart points, the sound setting and the seed; before
    // open().
    void apply(const PreviewOptions& options);
    // Makes the main window, whose first paint builds paragraph p as a page of the story,
    // and returns that page as text.
    std::string open(int16_t p);
    // Starts the whole reader as the program does, on a reader made afresh (apply() does
    // not count): start-up reads the saved-state file (`file`, or none when null), makes
    // the main window and paints the first page (the opening sequence when the saved
    // paragraph is 2). Returns that page as text, or the reason the reader did not start.
    std::string start(const std::vector<uint8_t>* file, bool& started);
    // Closes the window if it is still open and shuts the reader down, which writes the
    // saved state; `file` receives the file's bytes as they are then (the record written
    // over the start of what start() was given).
    void finish(std::vector<uint8_t>& file);
    bool windowOpen() const;
    // Makes a choice on the page on show as the main window would take it, and returns
    // the page that follows. False, with a message, when the page has no such control.
    bool choose(const Choice& choice, std::string& page, std::string& error);
    // Makes the choice as choose() does, without describing the page that follows.
    bool act(const Choice& choice, std::string& error);

    // How many pages have been rebuilt since open(), and where in the platform's log the
    // last rebuild began.
    int rebuilds() const { return watch_ ? watch_->rebuilds : 0; }
    int32_t lastRebuildCall() const { return watch_ ? watch_->rebuildCall : 0; }

    qm::HeadlessPlatform& platform() { return *platform_; }
    qm::Reader& reader() { return *reader_; }

  private:
    // Stands between the platform and the reader to see what each page rebuild composes.
    class Watch final : public qm::WindowEvents {
      public:
        Watch(qm::Reader& r, const qm::HeadlessPlatform& platform) : r_(r), platform_(platform) {}
        void onCreate() override;
        void onSize(int32_t clientWidth, int32_t clientHeight) override;
        void onPaint() override;
        void onCommand(uint32_t id, uint32_t notification) override;
        bool onKeyDown(int32_t key) override;
        bool onEditKey(int32_t fieldId, int32_t key) override;
        void onTimer(int32_t id) override;
        void onVScroll(int32_t request) override;
        void onDrawItem(int32_t id, qm::Surface surface, qm::Rect area) override;
        void onSizing(qm::Rect* proposed) override;
        void onDpiChanged(int32_t dpi) override;
        void onDestroy() override;

        int rebuilds = 0;
        int32_t rebuildCall = 0; // the platform's log when the last rebuild began
        std::string title;       // of the last page rebuilt

      private:
        qm::Reader& r_;
        const qm::HeadlessPlatform& platform_;
    };

    const CompiledBook& book_;
    std::vector<qm::BitmapResource> catalog_; // outlives the platform that reads it
    std::unique_ptr<qm::HeadlessPlatform> platform_;
    std::unique_ptr<qm::Reader> reader_;
    std::unique_ptr<Watch> watch_;
    std::string title_; // of the page on show
};

// The whole `bookc page`: a fresh session, the options, and the page.
std::string previewPage(const CompiledBook& book, const PreviewOptions& options);

} // namespace bookc
