// The page preview: its options and choices, and a reader on the headless platform that
// makes them (the page as text is in preview_text.cpp).

#include "tools/bookc/preview.h"

#include "platform/headless/headless.h"
#include "shell/reader.h"

namespace bookc {

namespace {

// The sizes the bitmaps load at: the book's pictures and the icon-bar faces.
constexpr int32_t kStoryBitmapWidth = 320;
constexpr int32_t kStoryBitmapHeight = 260;
constexpr int32_t kIconWidth = 40;
constexpr int32_t kIconHeight = 22;

// Accepts plain decimal digits only, so a sign, a space or an empty string fails. The
// nine-character limit keeps the sum at 999999999 or less, which fits even a 32-bit long, so the
// loop cannot overflow. Leading zeros count towards the nine. On failure `out` keeps its old
// value.
bool parseInt(const std::string& s, long min, long max, long& out) {
    if (s.empty() || s.size() > 9) {
        return false;
    }
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    if (v < min || v > max) {
        return false;
    }
    out = v;
    return true;
}

} // namespace

// ---- Options ----------------------------------------------------------------------------

bool parseParagraphNumber(const std::string& text, int16_t& paragraph) {
    long n = 0;
    // The upper bound is the largest int16_t, so the cast below loses nothing; "0" and "32768" are
    // both refused.
    if (!parseInt(text, 1, 32767, n)) {
        return false;
    }
    paragraph = static_cast<int16_t>(n);
    return true;
}

// parseInt will not do here: the largest seed, 4294967295, has ten digits and parseInt stops at
// nine.
bool parseSeed(const std::string& text, uint32_t& seed) {
    // Leading zeros are allowed; more than 19 digits could not be read into 64 bits.
    if (text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    // std::stoull cannot throw at this point: the text is known to be one to 19 digits, and 19
    // nines still fit in 64 bits.
    uint64_t value = std::stoull(text);
    // Tested before the narrowing, since 4294967296 would otherwise wrap to seed 0.
    if (value > UINT32_MAX) {
        return false;
    }
    seed = static_cast<uint32_t>(value);
    return true;
}

std::string seedError(const std::string& text) {
    return "--seed takes a number from 0 to 4294967295, not \"" + text + "\"";
}

// Checks only the form of the arguments; whether the book has such items and restart points is for
// checkPreviewOptions. Options are filled in as they are read, so after a false return they may
// hold the arguments before the bad one. A repeated --seed replaces the earlier one, while --item
// and --restart add to their lists and apply makes them in order, the last one winning.
bool parsePreviewOptions(const std::vector<std::string>& args, PreviewOptions& options,
                         std::string& error) {
    for (size_t a = 0; a < args.size(); ++a) {
        const std::string& arg = args[a];
        if (arg == "--sound-off") {
            options.soundOn = false;
            continue;
        }
        // Unknown names are refused before a value is looked for, so a misspelt last argument is
        // reported as unknown and not as lacking a value.
        if (arg != "--item" && arg != "--restart" && arg != "--seed") {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
        if (a + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        // The value is consumed whatever it looks like: in "--seed --item" the second word is read
        // as the seed and refused.
        const std::string& value = args[++a];
        size_t equals = value.find('=');
        if (arg == "--seed") {
            if (!parseSeed(value, options.seed)) {
                error = seedError(value);
                return false;
            }
            options.seeded = true;
        } else if (arg == "--item") {
            // I=VALUE or I=VALUE,held
            ItemSetting item;
            long index = 0;
            long state = 0;
            // For "3=2,held" the index is "3", `rest` is "2,held", the state is "2" and the flag
            // is "held". Without a comma, substr(0, npos) takes all of `rest` as the state. "3=2,"
            // is refused, because a comma must be followed by exactly "held".
            std::string rest = equals == std::string::npos ? "" : value.substr(equals + 1);
            size_t comma = rest.find(',');
            std::string flag = comma == std::string::npos ? "" : rest.substr(comma + 1);
            if (equals == std::string::npos ||
                !parseInt(value.substr(0, equals), 0, 32767, index) ||
                !parseInt(rest.substr(0, comma), 0, 255, state) ||
                (comma != std::string::npos && flag != "held")) {
                error = "--item takes I=VALUE or I=VALUE,held, not \"" + value + "\"";
                return false;
            }
            item.index = static_cast<int16_t>(index);
            item.value = static_cast<uint8_t>(state);
            item.held = flag == "held";
            options.items.push_back(item);
        } else {
            RestartSetting restart;
            long index = 0;
            long paragraph = 0;
            // With no '=' the whole value is the index, and the paragraph stays at its default for
            // apply to fill in from the book. "3=" is refused, since an empty paragraph does not
            // parse.
            bool ok = parseInt(value.substr(0, equals), 0, 32767, index);
            if (ok && equals != std::string::npos) {
                ok = parseInt(value.substr(equals + 1), 1, 32767, paragraph);
                restart.paragraph = static_cast<int16_t>(paragraph);
            }
            if (!ok) {
                error = "--restart takes R or R=P (P a paragraph number), not \"" + value + "\"";
                return false;
            }
            restart.index = static_cast<int16_t>(index);
            options.restarts.push_back(restart);
        }
    }
    return true;
}

bool checkPreviewOptions(const CompiledBook& book, const PreviewOptions& options,
                         std::string& error) {
    const qm::Book& b = book.book;
    if (options.paragraph > b.text.paragraphCount) {
        error = "paragraph " + std::to_string(options.paragraph) +
                " is outside the paragraph table (1 to " + std::to_string(b.text.paragraphCount) +
                ")";
        return false;
    }
    for (const ItemSetting& item : options.items) {
        // The index must be below both the book's count and the reader's fixed maximum, because it
        // is used unchecked afterwards, on b.items here and on the story's items in apply.
        if (item.index >= b.itemCount || item.index >= qm::kMaxItems) {
            error = "the book has no item " + std::to_string(item.index);
            return false;
        }
        int states = b.items[item.index].stateCount;
        // An item with a state count of 0 takes any value from 0 to 255; one with 3 states takes 0
        // to 2.
        if (states > 0 && item.value >= states) {
            error = "item " + std::to_string(item.index) + " has " + std::to_string(states) +
                    " states (0 to " + std::to_string(states - 1) + ")";
            return false;
        }
    }
    for (const RestartSetting& restart : options.restarts) {
        if (restart.index >= b.restartPointCount || restart.index >= qm::kMaxRestartPoints) {
            error = "the book has no restart point " + std::to_string(restart.index);
            return false;
        }
    }
    return true;
}

// ---- The session ------------------------------------------------------------------------

PreviewSession::PreviewSession(const CompiledBook& book)
    : book_(book), platform_(std::make_unique<qm::HeadlessPlatform>()) {
    // Every bitmap of the picture table loads, at the size of a story picture, and so do
    // the icon-bar pictures.
    for (int i = 0; i < book.book.pictureCount; ++i) {
        catalog_.push_back(qm::BitmapResource{book.book.pictures[i].bitmapId, kStoryBitmapWidth,
                                              kStoryBitmapHeight});
    }
    // Relies on the icon identifiers running without a gap from kIconRestart to kIconNextDisabled,
    // both included.
    for (uint16_t id = qm::kIconRestart; id <= qm::kIconNextDisabled; ++id) {
        catalog_.push_back(qm::BitmapResource{id, kIconWidth, kIconHeight});
    }
    // The platform gets a pointer and a count, so the catalog has to be complete by now; a later
    // push_back could move the entries and would not be in the count.
    platform_->setBitmapCatalog(catalog_.data(), static_cast<int32_t>(catalog_.size()));
    reader_ = std::make_unique<qm::Reader>(book.book, *platform_);
    // Sound on, as in a new saved-state file.
    reader_->saved.bytes[qm::kSavedSound] = 1;
}

// Defaulted here, where the reader and platform types are complete, as a unique_ptr needs in order
// to delete what it owns.
PreviewSession::~PreviewSession() = default;

// Indexes the story's arrays without checks, so the options must have passed checkPreviewOptions.
// Call it before open, which copies the story state and builds the page from it; start makes a new
// reader and so drops these settings.
void PreviewSession::apply(const PreviewOptions& options) {
    qm::Reader& r = *reader_;
    for (const ItemSetting& item : options.items) {
        r.story.items[item.index].value = item.value;
        r.story.items[item.index].held = item.held ? 1 : 0;
    }
    for (const RestartSetting& restart : options.restarts) {
        // A restart point given without a paragraph takes the one in the story's own table. That
        // table counts from 0 and paragraph numbers from 1, so a paragraphIndex of 41 is saved as
        // paragraph 42.
        int16_t paragraph =
            restart.paragraph > 0
                ? restart.paragraph
                : static_cast<int16_t>(r.story.restartPoints[restart.index].paragraphIndex + 1);
        qm::saveRestartPoint(r.story, restart.index, paragraph);
    }
    r.saved.bytes[qm::kSavedSound] = options.soundOn ? 1 : 0;
    // A separate flag decides, because 0 is itself a valid seed.
    if (options.seeded) {
        r.random.state = options.seed;
        r.random.randomSeeded = 1;
    }
}

std::string PreviewSession::open(int16_t p) {
    qm::Reader& r = *reader_;
    // The reader's place, as start-up leaves it for a saved paragraph: no opening
    // sequence, on the story path. The window's first paint builds the page.
    r.state.currentParagraph = p;
    r.state.returnParagraph = p;
    r.state.inStory = 1;
    r.state.pendingScreen = qm::kScreenNone;
    r.state.rebuildRequested = 1;
    // A full copy made before the window exists, so that describePage gets the story as it was
    // before the page was built.
    qm::StoryState before = r.story;
    platform_->clearLog();
    watch_ = std::make_unique<Watch>(r, *platform_);
    if (!qm::createMainWindow(r)) {
        return "bookc: the main window could not be made\n";
    }
    // From now on every paint passes the watch first.
    platform_->setEventSink(watch_.get());
    // The first paint went straight to the reader, so the watch has no title for it and it is
    // composed from the reader's state.
    title_ = composedTitle(r);
    return describePage(book_, r, *platform_, 0, before, title_);
}

// A null `file` means no saved state at all, which differs from a file of zero length. When
// `started` comes back false, the returned text is the error message and not a page.
std::string PreviewSession::start(const std::vector<uint8_t>* file, bool& started) {
    // A reader as the program makes it, with none of the preview's settings (its record
    // starts as zero bytes, sound off): start-up alone decides what the file gives it.
    reader_ = std::make_unique<qm::Reader>(book_.book, *platform_);
    qm::Reader& r = *reader_;
    if (file != nullptr) {
        platform_->setStateFile(file->data(), static_cast<int32_t>(file->size()));
    } else {
        // Clears away a state file that an earlier session on this platform may have left, so
        // start-up finds none.
        platform_->removeStateFile();
    }
    qm::StoryState before = r.story;
    platform_->clearLog();
    watch_ = std::make_unique<Watch>(r, *platform_);
    // The first paint happens inside start-up, through the reader itself; the title says
    // what it composed.
    int32_t code = 0;
    started = qm::startUp(r, &code);
    if (!started) {
        return "bookc: the reader did not start (exit status " + std::to_string(code) + ")\n";
    }
    platform_->setEventSink(watch_.get());
    // While the title screen is pending there is no story page to compose a title from, so a fixed
    // one is used.
    title_ = r.state.pendingScreen == qm::kScreenTitle ? "screen presents" : composedTitle(r);
    return describePage(book_, r, *platform_, 0, before, title_);
}

bool PreviewSession::windowOpen() const {
    return platform_->windowExists();
}

// The order matters: the bytes are copied out only after the window has closed and the reader has
// shut down, so they include whatever those two steps save. Earlier contents of `file` are
// replaced.
void PreviewSession::finish(std::vector<uint8_t>& file) {
    platform_->closeWindow();
    qm::shutDown(*reader_);
    const uint8_t* data = platform_->stateFileData();
    file.assign(data, data + platform_->stateFileSize());
}

namespace {

struct CommandName {
    const char* name;
    uint32_t id;
};

// Used in two directions: parseChoice turns a name into its identifier, and act looks an
// identifier up to tell whether it is a command, so a command's number works as well as its name.
const CommandName kCommandNames[] = {
    {"beginning", qm::IDM_BEGINNING}, {"information", qm::IDM_INFORMATION},
    {"restart", qm::IDM_RESTART},     {"objective", qm::IDM_OBJECTIVE},
    {"sounds", qm::IDM_SOUNDS},       {"hints", qm::IDM_HINTS},
    {"about", qm::IDM_ABOUT},         {"credits", qm::IDM_CREDITS},
    {"return", qm::IDC_RETURN},       {"next", qm::IDC_NEXT},
    {"prev", qm::IDC_PREV},           {"help", qm::IDC_HELP},
    {"ok", qm::IDC_SOUND_OK},         {"exit", qm::IDM_EXIT},
};

} // namespace

// The flag is read before the paint is passed on, while the request still stands. Paints without a
// request are plain repaints and are not counted, which lets choose compare `rebuilds` before and
// after a choice to see whether a new page was built. `rebuildCall` keeps how many platform calls
// had been made when the latest build began.
void PreviewSession::Watch::onPaint() {
    if (r_.state.rebuildRequested != 0) {
        ++rebuilds;
        rebuildCall = platform_.callCount();
        title = composedTitle(r_);
    }
    r_.onPaint();
}
// This handler and those below pass the event on unchanged. The watch takes the reader's place as
// event sink, so an event not forwarded here would never reach the reader, and the key handlers
// must hand back the reader's own answer.
void PreviewSession::Watch::onCreate() {
    r_.onCreate();
}
void PreviewSession::Watch::onSize(int32_t w, int32_t h) {
    r_.onSize(w, h);
}
void PreviewSession::Watch::onCommand(uint32_t id, uint32_t n) {
    r_.onCommand(id, n);
}
bool PreviewSession::Watch::onKeyDown(int32_t key) {
    return r_.onKeyDown(key);
}
bool PreviewSession::Watch::onEditKey(int32_t id, int32_t key) {
    return r_.onEditKey(id, key);
}
void PreviewSession::Watch::onTimer(int32_t id) {
    r_.onTimer(id);
}
void PreviewSession::Watch::onVScroll(int32_t request) {
    r_.onVScroll(request);
}
void PreviewSession::Watch::onDrawItem(int32_t id, qm::Surface surface, qm::Rect area) {
    r_.onDrawItem(id, surface, area);
}
void PreviewSession::Watch::onSizing(qm::Rect* proposed) {
    r_.onSizing(proposed);
}
void PreviewSession::Watch::onDpiChanged(int32_t dpi) {
    r_.onDpiChanged(dpi);
}
void PreviewSession::Watch::onDestroy() {
    r_.onDestroy();
}

// Tries "wait", then a command name, then a control number, and takes whatever is left as a
// button's label. "4000=Paris" gives identifier 4000 with the typed answer "Paris". Nothing is
// checked against the page until act runs.
bool parseChoice(const std::string& text, Choice& choice, std::string& error) {
    choice = Choice{};
    choice.text = text;
    if (text == "wait") {
        choice.wait = true;
        return true;
    }
    // Only the first '=' splits the text, so an answer may itself contain one.
    size_t equals = text.find('=');
    std::string id = text.substr(0, equals);
    for (const CommandName& c : kCommandNames) {
        if (id == c.name) {
            choice.id = c.id;
            break;
        }
    }
    long n = 0;
    // An identifier of 0 means that no command name matched; parseInt starts at 1, so a number
    // cannot give 0 either.
    if (choice.id == 0) {
        if (!parseInt(id, 1, 65535, n)) {
            // Digits that are out of range, such as "70000", are an error rather than a label, and
            // so is an empty identifier, as in "=Paris".
            if (text.empty() || id.find_first_not_of("0123456789") == std::string::npos) {
                error = "\"" + text +
                        "\" is not a choice (a button's label, a control identifier such as "
                        "5001, 4000=answer, or a command name such as next)";
                return false;
            }
            // Returns before '=' is looked at, so a label containing one is kept whole in `text`.
            choice.label = true; // found on the page when it is made
            return true;
        }
        choice.id = static_cast<uint32_t>(n);
    }
    if (equals != std::string::npos) {
        // Command names reach this test too, so "next=Paris" is refused. "4000=" passes and
        // commits an empty answer.
        if (choice.id < static_cast<uint32_t>(qm::kEditFieldIdBase) ||
            choice.id >= static_cast<uint32_t>(qm::kHotwordButtonIdBase)) {
            error = "\"" + text + "\": only an answer field (4000 and up) takes a typed answer";
            return false;
        }
        choice.typed = true;
        choice.answer = text.substr(equals + 1);
    }
    return true;
}

// Makes one choice and describes what is then on show. When act refuses the choice, `page` is left
// alone and `error` says why. The story and the rebuild count are taken before act, since both are
// compared or reported against what it changes.
bool PreviewSession::choose(const Choice& choice, std::string& page, std::string& error) {
    qm::Reader& r = *reader_;
    qm::StoryState before = r.story;
    platform_->clearLog();
    int rebuilds = watch_->rebuilds;
    if (!act(choice, error)) {
        return false;
    }
    // Once the window has closed there is no page to describe, yet the choice itself succeeded.
    if (!platform_->windowExists()) {
        page = "window closed\n";
        return true;
    }
    // A choice that builds no new page leaves the page on show.
    title_ = watch_->rebuilds != rebuilds ? watch_->title : title_ + " unchanged";
    page = describePage(book_, r, *platform_, 0, before, title_);
    return true;
}

namespace {

// The control with an identifier: the page's own buttons and fields and the icon bar first,
// which the reader's tables name at once, then any other (a built-in screen's button).
qm::Handle findControl(const qm::Reader& r, const qm::HeadlessPlatform& platform, int32_t id) {
    // A handle in the reader's tables may belong to a control that has gone or has another
    // identifier, so each one is confirmed with the platform before use.
    auto is = [&](qm::Handle h) {
        const qm::HeadlessControl* c = platform.control(h);
        return c != nullptr && c->alive && c->id == id;
    };
    // Identifiers run upward from their base, so field 4003 is entry 3 of the field table. Both
    // offsets are computed for any identifier, and the range tests below discard the one that does
    // not apply.
    int32_t button = id - qm::kHotwordButtonIdBase;
    int32_t field = id - qm::kEditFieldIdBase;
    if (button >= 0 && button < r.controls.buttonCount && is(r.controls.buttonWindows[button])) {
        return r.controls.buttonWindows[button];
    }
    if (field >= 0 && id < qm::kHotwordButtonIdBase && field < r.controls.fieldCount &&
        is(r.controls.fieldWindows[field])) {
        return r.controls.fieldWindows[field];
    }
    for (qm::Handle h : r.window.iconButtons) {
        if (is(h)) {
            return h;
        }
    }
    return platform.controlById(id);
}

} // namespace

// Carries out the choice the way a person at the window would: typing, clicking or picking a menu
// item. The order of the branches sets the meaning of an identifier: answer fields first, then the
// page's buttons, then any other control present, and menu commands last.
bool PreviewSession::act(const Choice& asWritten, std::string& error) {
    qm::Reader& r = *reader_;
    if (!platform_->windowExists()) {
        error = "the window is closed";
        return false;
    }
    // Worked on as a copy, because finding a label writes the button's identifier into it.
    Choice choice = asWritten;
    if (choice.label && !findLabelledButton(r, *platform_, choice.text, choice.id, error)) {
        return false;
    }
    if (choice.wait) {
        platform_->advanceTime(static_cast<uint32_t>(qm::kOpeningDelayMs));
        return true;
    }
    bool command = false;
    for (const CommandName& c : kCommandNames) {
        command = command || c.id == choice.id;
    }
    // The lookup may find nothing; `c` is then null, and each branch tests `onPage` before it
    // reads through `c`.
    qm::Handle control = findControl(r, *platform_, static_cast<int32_t>(choice.id));
    const qm::HeadlessControl* c = platform_->control(control);
    // A control below the window is hidden until the reader scrolls to it; it counts.
    bool onPage = c != nullptr;
    bool isField = choice.id >= static_cast<uint32_t>(qm::kEditFieldIdBase) &&
                   choice.id < static_cast<uint32_t>(qm::kHotwordButtonIdBase);
    // A bare "4000" also comes here and commits the field with an empty answer.
    if (choice.typed || isField) {
        if (!onPage || c->kind != qm::ControlKind::EditField) {
            error = "there is no answer field " + std::to_string(choice.id) + " on this page";
            return false;
        }
        // The reader types into the field and commits with Return.
        platform_->typeText(control, choice.answer.c_str());
        r.onEditKey(static_cast<int32_t>(choice.id), qm::kKeyReturn);
    } else if (choice.id >= static_cast<uint32_t>(qm::kHotwordButtonIdBase)) {
        if (!onPage) {
            error = "there is no button " + std::to_string(choice.id) + " on this page";
            return false;
        }
        platform_->click(control);
    } else if (onPage) {
        // An icon-bar button, or a button of a built-in screen: a click, as the reader
        // would make it.
        if (!c->enabled) {
            error = "\"" + choice.text + "\" is disabled on this page";
            return false;
        }
        platform_->click(control);
    } else if (command && choice.id <= static_cast<uint32_t>(qm::IDM_EXIT)) {
        r.onCommand(choice.id, 0);   // a menu item
        platform_->dispatchPosted(); // Exit closes the window after the command
    } else {
        error = "there is no control " + std::to_string(choice.id) + " on this page";
        return false;
    }
    return true;
}

// Expects options that checkPreviewOptions has accepted. The settings go in before the page is
// opened, and the session, with its reader and platform, is gone on return, so one preview leaves
// nothing behind for the next.
std::string previewPage(const CompiledBook& book, const PreviewOptions& options) {
    PreviewSession session(book);
    session.apply(options);
    return session.open(options.paragraph);
}

} // namespace bookc
