// The live preview: the reader in its window on a book compiled in memory, compiled again
// whenever its source changes.

#include "tools/preview/live_preview.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <sstream>
#include <system_error>
#include <vector>

#include "tools/bookc/check.h"
#include "tools/bookc/findings.h"

namespace bookc {

namespace {

constexpr int kShownErrors = 12; // errors a message box lists; the log has them all
constexpr int kBannerErrors = 2; // errors the banner on the page lists

// The source's time and size, or false while it cannot be read (an editor saving it).
bool stamp(const std::string& path, std::filesystem::file_time_type& time, uintmax_t& size) {
    std::error_code error;
    time = std::filesystem::last_write_time(path, error);
    if (error) {
        return false;
    }
    size = std::filesystem::file_size(path, error);
    return !error;
}

int errorCount(const std::vector<Diagnostic>& findings) {
    int count = 0;
    for (const Diagnostic& d : findings) {
        count += d.warning ? 0 : 1;
    }
    return count;
}

std::string errorsText(int count) {
    return count == 1 ? "1 error" : std::to_string(count) + " errors";
}

} // namespace

LivePreview::LivePreview(std::string path, qm::SdlPlatform& platform, std::ostream& log)
    : path_(std::move(path)), platform_(platform), log_(log) {}

LivePreview::~LivePreview() = default;

bool LivePreview::start(int16_t p) {
    stamp(path_, time_, size_);
    std::vector<Diagnostic> findings = diagnoseBookFile(path_, book_, true);
    log_ << findingsText(findings);
    if (!book_.complete) {
        return false;
    }
    if (p < 1 || p > book_.book.text.paragraphCount) {
        log_ << path_ << ": paragraph " << p << " is outside the paragraph table (1 to "
             << book_.book.text.paragraphCount << ")\n";
        return false;
    }
    reader_ = std::make_unique<qm::Reader>(book_.book, platform_);
    qm::Reader& r = *reader_;
    // As a saved state at paragraph p leaves the reader: no opening screens, on the story
    // path, sound on.
    r.saved.bytes[qm::kSavedSound] = 1;
    r.state.currentParagraph = p;
    r.state.returnParagraph = p;
    r.state.inStory = 1;
    r.state.pendingScreen = qm::kScreenNone;
    r.state.rebuildRequested = 1;
    if (!qm::createMainWindow(r)) {
        log_ << path_ << ": the window cannot be made\n";
        return false;
    }
    showErrors(findings, false);
    return true;
}

LivePreview::Reload LivePreview::poll() {
    std::filesystem::file_time_type time;
    uintmax_t size = 0;
    if (!stamp(path_, time, size) || (time == time_ && size == size_)) {
        return Reload::Unchanged;
    }
    time_ = time;
    size_ = size;
    return reload();
}

LivePreview::Reload LivePreview::reload() {
    CompiledBook next;
    std::vector<Diagnostic> findings = diagnoseBookFile(path_, next, true);
    bool ok = next.complete;
    int errors = errorCount(findings);
    log_ << "-- " << path_;
    if (!ok) {
        log_ << " has errors: the last good book stays\n";
    } else if (errors > 0) {
        log_ << " compiled, with " << errorsText(errors) << " that the check found\n";
    } else {
        log_ << " compiled\n";
    }
    log_ << findingsText(findings);
    if (!ok) {
        showErrors(findings, true);
        return Reload::Failed;
    }

    // The reader reads the new book: the items and restart points take the new book's
    // names and states, and keep what the reader has done with them where they still exist.
    qm::Reader& r = *reader_;
    qm::StoryState before = r.story;
    book_.replaceWith(next);
    qm::initStoryState(r.story, book_.book);
    // Nothing the reader kept from the old book's texts is used again: the assembled texts,
    // the fits of the pages seen and the pictures of the pages ahead.
    qm::clearTextCache(r.textCache);
    qm::clearKeptFits(r.keptFits);
    std::memset(&r.lookAhead, 0, sizeof r.lookAhead);
    for (int16_t i = 0; i < r.story.itemCount && i < before.itemCount; ++i) {
        qm::Item& item = r.story.items[i];
        item.held = before.items[i].held;
        item.value = before.items[i].value;
        if (item.stateCount > 0 && item.value >= item.stateCount) {
            item.value = static_cast<uint8_t>(item.stateCount - 1);
        }
    }
    for (int16_t p = 0; p < r.story.restartPointCount && p < before.restartPointCount; ++p) {
        if (before.restartPoints[p].saved != 0) {
            r.story.restartPoints[p].saved = 1;
            r.story.restartPoints[p].paragraphIndex = before.restartPoints[p].paragraphIndex;
            std::memcpy(r.story.restartSnapshots[p], before.restartSnapshots[p],
                        sizeof r.story.restartSnapshots[p]);
        }
    }
    int16_t count = book_.book.text.paragraphCount;
    if (r.state.currentParagraph > count || r.state.returnParagraph > count) {
        r.state.currentParagraph = qm::kBeginningParagraph;
        r.state.returnParagraph = qm::kBeginningParagraph;
        r.state.inStory = 1;
    }
    // The page on show, built again from the new book.
    r.state.pendingScreen = qm::kScreenNone;
    r.state.rebuildRequested = 1;
    platform_.invalidate();
    platform_.update();
    ++reloads_;
    showErrors(findings, false);
    return Reload::Reloaded;
}

void LivePreview::showErrors(const std::vector<Diagnostic>& findings, bool lastGoodShown) {
    int count = errorCount(findings);
    if (count == 0) {
        lastErrors_.clear();
        platform_.setBanner("");
        showTitle("");
        return;
    }
    std::string errors = errorsText(count);
    showTitle(errors + (lastGoodShown ? ", the last good book is shown: " : ": "));
    // The banner: what is wrong, the first errors (the terminal has them all).
    std::ostringstream banner;
    banner << "The book has " << errors
           << (lastGoodShown ? "; the last good book is shown.\n"
                             : "; it is shown as it stands.\n");
    int shown = 0;
    std::ostringstream box;
    for (const Diagnostic& d : findings) {
        if (d.warning) {
            continue;
        }
        if (shown < kShownErrors) {
            box << d.toString() << '\n';
        }
        if (shown < kBannerErrors) {
            // The title names the file.
            banner << "line " << d.line << ": ";
            if (d.paragraph > 0) {
                banner << "paragraph " << d.paragraph << ": ";
            }
            banner << d.message << '\n';
        }
        ++shown;
    }
    if (count > kBannerErrors) {
        banner << "... and " << count - kBannerErrors << " more (see the terminal)\n";
    }
    if (count > kShownErrors) {
        box << "... and " << count - kShownErrors << " more (see the terminal)\n";
    }
    platform_.setBanner(banner.str());
    if (box.str() != lastErrors_) {
        lastErrors_ = box.str();
        platform_.messageBox(lastErrors_.c_str(), "The book has errors");
    }
}

int32_t LivePreview::run() {
    uint32_t nextPoll = SDL_GetTicks() + kPollMs;
    while (platform_.pump()) {
        uint32_t now = SDL_GetTicks();
        if (static_cast<int32_t>(now - nextPoll) >= 0) {
            poll();
            nextPoll = SDL_GetTicks() + kPollMs;
            continue;
        }
        // Until an event comes (without taking it), or the next look at the source; the
        // backend's own caret and scroll timing is checked at least every 50 ms.
        uint32_t wait = std::min<uint32_t>(50, nextPoll - now);
        SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
    }
    return platform_.exitCode();
}

void LivePreview::showTitle(const std::string& note) {
    // A plain hyphen: the window's old-style name (WM_NAME) has no em dash.
    title_ = note + book_.title + " - preview of " + path_;
    if (platform_.window() != nullptr) {
        SDL_SetWindowTitle(platform_.window(), title_.c_str());
    }
}

} // namespace bookc
