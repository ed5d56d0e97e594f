// The paths the fuzz targets drive through the reader, shared by the fuzz programs
// (fuzz/*_fuzzer.cpp) and by the regression tests (tests/regression_*_test.cpp), so that
// an input that once broke the reader is fed to it in exactly the same way.
//
// Each driver takes arbitrary bytes, runs one path on a fresh reader on the headless
// platform and returns what it found wrong: an empty text when every table, buffer and
// count stayed inside its limits, else one line per fault. Faults that the sanitizers see
// (a read or write outside an allocation, undefined behaviour) end the program instead.
//
//   runScanText        a paragraph text: scan, lay out, paint, scroll, resize, and choose
//                      one of its hotwords through the main window
//   runCondition       items in the states of the first bytes, then the rest as the
//                      condition of an O command
//   runSavedState      the bytes as the saved-state file: start-up, the opening sequence,
//                      the inventory and its items, the item state print, the restart page,
//                      and shutdown
//   runSession         the bytes as a reader's events on the Quillmoor book: clicks,
//                      answers, menu commands, icons, keys, time, sizes, scrolling,
//                      drawing and closing, over up to four runs of the program
//   runBookSource      the bytes as a book source: compile, and when it compiles, check the
//                      tables, then build every paragraph's page through navigation
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/reader.h"
#include "tools/bookc/check.h"
#include "tools/bookc/compiler.h"

namespace qm::fuzz {

// ---- The book and the reader ------------------------------------------------------------

// The Quillmoor book, compiled once from its source in the repository.
inline const bookc::CompiledBook& quillmoorBook() {
    static const bookc::CompiledBook* book = [] {
        auto* b = new bookc::CompiledBook;
        std::vector<bookc::Diagnostic> diagnostics;
        if (!bookc::compileBookFile(QM_SOURCE_DIR "/book/quillmoor.book", *b, diagnostics)) {
            std::fprintf(stderr, "fuzz: the Quillmoor book does not compile\n");
            for (const bookc::Diagnostic& d : diagnostics) {
                std::fprintf(stderr, "%s\n", d.toString().c_str());
            }
            std::abort();
        }
        return b;
    }();
    return *book;
}

// FNV-1a: the choices a driver makes (which hotword, which answer) follow from its input,
// so that every run of an input takes the same road.
inline uint32_t inputHash(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i) {
        h = (h ^ data[i]) * 16777619u;
    }
    return h;
}

// A fresh reader on a fresh headless platform. Every picture of the book's table loads,
// at the size of a story picture, and so do the icon-bar pictures.
class Session {
  public:
    explicit Session(const Book& book) : platform_(std::make_unique<HeadlessPlatform>()) {
        for (int32_t i = 0; i < book.pictureCount; ++i) {
            catalog_.push_back(BitmapResource{book.pictures[i].bitmapId, 320, 260});
        }
        for (uint16_t id = kIconRestart; id <= kIconNextDisabled; ++id) {
            catalog_.push_back(BitmapResource{id, 40, 22});
        }
        platform_->setBitmapCatalog(catalog_.data(), static_cast<int32_t>(catalog_.size()));
        reader_ = std::make_unique<Reader>(book, *platform_);
    }

    HeadlessPlatform& platform() { return *platform_; }
    Reader& reader() { return *reader_; }

    // The main window as the program makes it on a 768-pixel screen (a 520 by 700 frame),
    // with its two page fonts and its measured default font, but without the icon bar, and
    // with the reader as the window's event sink. No page is pending.
    void openPage() {
        HeadlessPlatform& p = *platform_;
        Reader& r = *reader_;
        p.createMainWindow("Quillmoor", Rect{20, 0, 540, 700}, "&Menu", nullptr, 0);
        Rect client = p.clientRect();
        r.window.clientRect = client;
        r.window.pageRect = Rect{0, 0, client.right, client.bottom - ICON_BAR_HEIGHT};
        r.window.lightFont = p.createFont(-21, 300);
        r.window.boldFont = p.createFont(-21, 700);
        TextMetrics metrics = p.defaultFontMetrics();
        r.layout.fontHeight = metrics.height;
        r.layout.averageCharWidth = metrics.averageCharWidth;
        r.layout.tabUnit = 2 * metrics.averageCharWidth;
        r.layout.lineHeight = metrics.height;
        r.layout.rightLimit = r.window.pageRect.right - kRightMargin;
        r.saved.bytes[kSavedSound] = 1;
        r.state.rebuildRequested = 0;
        r.state.pendingScreen = kScreenNone;
        p.setEventSink(&r);
        setPageHeight(r, client.bottom);
    }

  private:
    std::vector<BitmapResource> catalog_; // outlives the platform that reads it
    std::unique_ptr<HeadlessPlatform> platform_;
    std::unique_ptr<Reader> reader_;
};

// ---- What must always hold ---------------------------------------------------------------

namespace detail {

inline void fault(std::string& out, const std::string& where, const std::string& what) {
    out += where + ": " + what + "\n";
}

inline bool terminated(const char* buffer, size_t size) {
    return std::memchr(buffer, '\0', size) != nullptr;
}

inline bool inside(int32_t value, int32_t low, int32_t high) {
    return value >= low && value <= high;
}

// A text for a report: quoted, with every byte outside printable ASCII as \xNN.
inline std::string shown(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c >= 127 || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

} // namespace detail

// Every count inside its table, every buffer terminated inside itself, every page item
// pointing into the page, and the platform holding exactly the controls and bitmaps the
// page knows of (the icon bar's among them). `where` names the step for the report.
inline std::string checkReader(const Reader& r, const HeadlessPlatform& p,
                               const std::string& where) {
    using detail::fault;
    using detail::inside;
    using detail::terminated;
    std::string out;

    const MarkupScanner& s = r.scanner;
    if (!inside(s.state, kInText, kBetweenWords)) {
        fault(out, where, "scanner state " + std::to_string(s.state));
    }
    if (!inside(s.wordLength, 0, kWordBufferSize - 1)) {
        fault(out, where, "word buffer length " + std::to_string(s.wordLength));
    }
    if (!terminated(s.wordBuffer, kWordBufferSize)) {
        fault(out, where, "word buffer without its NUL");
    } else if (std::strlen(s.wordBuffer) != static_cast<size_t>(s.wordLength)) {
        fault(out, where,
              "word buffer holds " + std::to_string(std::strlen(s.wordBuffer)) +
                  " characters, its length says " + std::to_string(s.wordLength));
    }
    if (!inside(s.commandLength, 0, kCommandBufferSize - 1)) {
        fault(out, where, "command buffer length " + std::to_string(s.commandLength));
    }
    if (!terminated(s.commandBuffer, kCommandBufferSize)) {
        fault(out, where, "command buffer without its NUL");
    }
    if (!inside(s.argumentCursor, 0, kCommandBufferSize - 1)) {
        fault(out, where, "argument cursor " + std::to_string(s.argumentCursor));
    }

    const ConditionEvaluator& e = r.conditions;
    if (!inside(e.operandCount, 0, kStackSize)) {
        fault(out, where, "operand count " + std::to_string(e.operandCount));
    }
    if (!inside(e.operatorCount, 0, kStackSize)) {
        fault(out, where, "operator count " + std::to_string(e.operatorCount));
    }

    const HotwordTable& h = r.hotwords;
    if (!inside(h.hotwordCount, 0, kMaxHotwords)) {
        fault(out, where, "hotword count " + std::to_string(h.hotwordCount));
    }
    for (int32_t i = 0; i < std::min<int32_t>(h.hotwordCount, kMaxHotwords); ++i) {
        const Hotword& w = h.records[i];
        if (w.kind == 'S' &&
            (!terminated(w.answer1, kAnswerSize) || !terminated(w.answer2, kAnswerSize) ||
             !terminated(w.answer3, kAnswerSize))) {
            fault(out, where, "hotword " + std::to_string(i) + ": an answer without its NUL");
        }
    }

    const PageControls& c = r.controls;
    if (!inside(c.fieldCount, 0, kMaxFields)) {
        fault(out, where, "field count " + std::to_string(c.fieldCount));
    }
    if (!inside(c.buttonCount, 0, kMaxButtons)) {
        fault(out, where, "button count " + std::to_string(c.buttonCount));
    }
    int32_t fields = std::clamp<int32_t>(c.fieldCount, 0, kMaxFields);
    int32_t buttons = std::clamp<int32_t>(c.buttonCount, 0, kMaxButtons);
    int32_t buttonBitmaps = 0;
    for (int32_t i = 0; i < buttons; ++i) {
        const HotwordButton& b = c.buttons[i];
        if (!terminated(b.text, kButtonTextSize) || !inside(b.textLength, 0, kButtonTextSize - 1)) {
            fault(out, where, "button " + std::to_string(i) + ": label beyond its record");
        }
        buttonBitmaps += b.bitmap != 0 ? 1 : 0;
    }

    const DisplayList& list = r.displayList;
    if (!inside(list.count, 0, kDisplayListSize)) {
        fault(out, where, "display list count " + std::to_string(list.count));
    }
    if (!inside(r.textPool.count, 0, kPageTextPoolSize)) {
        fault(out, where, "page text pool count " + std::to_string(r.textPool.count));
    }
    const char* pool = r.textPool.chars;
    for (int32_t i = 0; i < std::clamp<int32_t>(list.count, 0, kDisplayListSize); ++i) {
        const PageItem& item = list.items[i];
        std::string which = "page item " + std::to_string(i);
        switch (item.kind) {
        case kItemText:
        case kItemHeading:
            if (item.text < pool || item.text >= pool + kPageTextPoolSize ||
                !terminated(item.text, static_cast<size_t>(pool + kPageTextPoolSize - item.text))) {
                fault(out, where, which + ": text outside the page text pool");
            }
            break;
        case kItemField:
            if (item.value >= fields) {
                fault(out, where, which + ": field " + std::to_string(item.value));
            }
            break;
        case kItemButton:
            if (item.value >= buttons) {
                fault(out, where, which + ": button " + std::to_string(item.value));
            }
            break;
        case kItemAlignLeft:
        case kItemAlignCentre:
        case kItemAlignRight:
        case kItemBoldOn:
        case kItemBoldOff:
        case kItemParagraphBreak:
        case kItemLineBreak:
        case kItemTab:
        case kItemPicture:
            break;
        default:
            fault(out, where, which + ": kind " + std::to_string(item.kind));
            break;
        }
    }

    const PendingLine& line = r.pending;
    if (!inside(line.count, 0, kPendingItems)) {
        fault(out, where, "pending line count " + std::to_string(line.count));
    }
    if (!inside(line.poolCount, 0, kLineTextPoolSize)) {
        fault(out, where, "pending line pool count " + std::to_string(line.poolCount));
    }
    if (!terminated(r.paragraphText, kParagraphTextSize)) {
        fault(out, where, "paragraph text without its NUL");
    }
    if (!terminated(r.window.typedAnswer, kTypedAnswerSize)) {
        fault(out, where, "typed answer without its NUL");
    }

    const StoryState& story = r.story;
    if (!inside(story.itemCount, 0, kMaxItems) ||
        !inside(story.restartPointCount, 0, kMaxRestartPoints)) {
        fault(out, where, "story state counts");
    }
    for (int32_t i = 0; i < std::clamp<int32_t>(story.itemCount, 0, kMaxItems); ++i) {
        if (story.items[i].held > 1) {
            fault(out, where,
                  "item " + std::to_string(i) + " held " + std::to_string(story.items[i].held));
        }
    }

    // The platform: nothing deleted twice, and no control or bitmap that the page has
    // lost track of (the icon bar's buttons and pictures live as long as the window).
    if (p.doubleDeletes() != 0) {
        fault(out, where, std::to_string(p.doubleDeletes()) + " deletes of dead handles");
    }
    int32_t iconControls = 0;
    int32_t iconBitmaps = 0;
    for (int32_t k = 0; k < kIconButtons; ++k) {
        iconControls += r.window.iconButtons[k] != 0 ? 1 : 0;
        iconBitmaps += r.window.iconPictures[k] != 0 ? 1 : 0;
        iconBitmaps += r.window.iconDisabledPictures[k] != 0 ? 1 : 0;
    }
    int32_t pageControls = 0;
    for (int32_t i = 0; i < fields; ++i) {
        pageControls += c.fieldWindows[i] != 0 ? 1 : 0;
    }
    for (int32_t i = 0; i < buttons; ++i) {
        pageControls += c.buttonWindows[i] != 0 ? 1 : 0;
    }
    if (p.windowExists() && p.aliveControls() != iconControls + pageControls) {
        fault(out, where,
              std::to_string(p.aliveControls()) + " controls alive, the page knows of " +
                  std::to_string(iconControls + pageControls));
    }
    if (p.windowExists() && p.aliveBitmaps() != iconBitmaps + buttonBitmaps) {
        fault(out, where,
              std::to_string(p.aliveBitmaps()) + " bitmaps alive, the page knows of " +
                  std::to_string(iconBitmaps + buttonBitmaps));
    }
    return out;
}

// A second reading of the condition language, from its description rather than as a
// stack machine: terms joined by '&' and '|' strictly from left to right, '!' before a
// term, and in each pair of parentheses either one test or a whole condition. It takes
// only well-formed conditions, with blanks between the tokens (and between '%' and its
// number) and numbers up to 32767; evaluate() gives -1 for anything else.
class ConditionModel {
  public:
    ConditionModel(const StoryState& story, const char* text, size_t length)
        : story_(story), text_(text, length) {}

    int evaluate() {
        int value = condition();
        blanks();
        return failed_ || at_ != text_.size() ? -1 : value;
    }

  private:
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void blanks() {
        while (peek() == ' ') {
            ++at_;
        }
    }
    bool take(char c) {
        blanks();
        if (peek() != c) {
            failed_ = true;
            return false;
        }
        ++at_;
        return true;
    }
    int32_t number() {
        blanks();
        int32_t value = 0;
        size_t digits = 0;
        while (peek() >= '0' && peek() <= '9') {
            value = value * 10 + (peek() - '0');
            ++at_;
            if (++digits > 5 || value > INT16_MAX) {
                failed_ = true;
                return 0;
            }
        }
        failed_ = failed_ || digits == 0;
        return value;
    }
    const Item* item(int32_t i) const { return i < story_.itemCount ? &story_.items[i] : nullptr; }
    int32_t valueOf(int32_t i) const { return item(i) != nullptr ? item(i)->value : 0; }
    int32_t heldOf(int32_t i) const { return item(i) != nullptr ? item(i)->held : 0; }

    int condition() {
        int value = term();
        for (;;) {
            blanks();
            char op = peek();
            if (failed_ || (op != '&' && op != '|')) {
                return value;
            }
            ++at_;
            int right = term();
            value = op == '&' ? (value != 0 && right != 0) : (value != 0 || right != 0);
        }
    }
    int term() {
        blanks();
        if (peek() == '!') {
            ++at_;
            return term() == 0 ? 1 : 0;
        }
        if (!take('(')) {
            return 0;
        }
        blanks();
        int value = peek() == '%' || peek() == 'X' ? test() : condition();
        take(')');
        return value;
    }
    int test() {
        if (peek() == 'X') {
            ++at_;
            take('%');
            return heldOf(number());
        }
        take('%');
        int32_t i = number();
        blanks();
        char op = peek();
        if (op == 'X') {
            ++at_;
            return heldOf(i);
        }
        if (op != '=' && op != 'x' && op != 'y') {
            failed_ = true;
            return 0;
        }
        ++at_;
        blanks();
        int32_t right;
        if (peek() == '%') {
            ++at_;
            right = valueOf(number());
        } else {
            right = number();
        }
        int32_t left = valueOf(i);
        return op == '=' ? left == right : op == 'x' ? left > right : left < right;
    }

    const StoryState& story_;
    std::string text_;
    size_t at_ = 0;
    bool failed_ = false;
};

// A second reading of the markup scanner, from its description, for paragraph texts
// whose commands change only the page's text and layout (U, P, T, B, D, H, J, a, W, V, v),
// the sound, the icons and the restart points (A, C, n, p, s), and conditions that are
// well formed (O, o, E), and that stay inside the word and command buffers. The page it
// expects is a list of tokens, as pageTokens() describes the display list: T:text,
// H:text, U, P, Tab, B, D, W0 to W2, V<bitmap> (the line ends after it) and v<bitmap>.
class ScanModel {
  public:
    ScanModel(const Book& book, const StoryState& story) : book_(book), story_(story) {}

    // False when the text holds anything this reading does not take.
    bool read(const char* text) {
        int32_t state = kBetweenWords;
        for (const char* c = text; *c != '\0' && taken_; ++c) {
            switch (*c) {
            case '<':
                if (state != kSkipping) {
                    if (!capture_) {
                        flushWords();
                    }
                    state = kInCommand;
                    command_.clear();
                }
                break;
            case '>':
                if (state == kInCommand) {
                    state = execute() ? kBetweenWords : kSkipping;
                }
                break;
            case '{':
                break;
            case '}':
                state = kBetweenWords;
                break;
            case ' ':
                if (state == kInText) {
                    addWord(' ');
                    if (!capture_ && word_.size() > static_cast<size_t>(kLongRunLimit)) {
                        add("T", word_);
                        word_.clear();
                    }
                } else if (state == kInCommand) {
                    addCommand(' ');
                }
                break;
            default:
                if (state == kBetweenWords) {
                    state = kInText;
                }
                if (state == kInText) {
                    addWord(*c);
                } else if (state == kInCommand) {
                    addCommand(*c);
                }
                break;
            }
        }
        return taken_;
    }

    const std::vector<std::string>& page() const { return page_; }

    // True when the page reached the display list's or the text pool's size, where the
    // page keeps what fitted and says so.
    bool full() const {
        size_t pool = 0;
        for (const std::string& t : page_) {
            pool += t.size(); // a text token's "T:" stands for its NUL and one character more
        }
        return page_.size() >= static_cast<size_t>(kDisplayListSize) ||
               pool + word_.size() + 2 >= static_cast<size_t>(kPageTextPoolSize);
    }

  private:
    void addWord(char c) {
        word_ += c;
        taken_ = taken_ && word_.size() < static_cast<size_t>(kWordBufferSize - 1);
    }
    void addCommand(char c) {
        command_ += c;
        taken_ = taken_ && command_.size() < static_cast<size_t>(kCommandBufferSize - 1);
    }
    // A text joins the text item before it when that is of the same kind.
    void add(const std::string& kind, const std::string& text) {
        if (!page_.empty() && page_.back().compare(0, kind.size() + 1, kind + ":") == 0) {
            page_.back() += text;
        } else {
            page_.push_back(kind + ":" + text);
        }
    }
    void flushWords() {
        if (!word_.empty()) {
            add("T", word_);
        }
        word_.clear();
    }
    // The argument readers: one optional blank, then a number.
    int16_t number(size_t at) const {
        if (at < command_.size() && command_[at] == ' ') {
            ++at;
        }
        uint32_t value = 0;
        bool negative = false;
        for (; at < command_.size(); ++at) {
            char c = command_[at];
            if (c >= '0' && c <= '9') {
                value = value * 10u + static_cast<uint32_t>(c - '0');
            } else if (c == '-') {
                negative = true;
            } else if (c != '+') {
                break;
            }
        }
        return static_cast<int16_t>(negative ? 0u - value : value);
    }
    bool condition() {
        std::string text = command_.substr(command_.empty() ? 0 : 1);
        if (text.find_first_not_of(' ') == std::string::npos && text.size() <= 1) {
            return false; // an empty condition is false
        }
        int value = ConditionModel(story_, text.c_str(), text.size()).evaluate();
        taken_ = taken_ && value >= 0;
        return value > 0;
    }
    bool execute() {
        char letter = command_.empty() ? '\0' : command_[0];
        switch (letter) {
        case 'U':
            page_.push_back("U");
            break;
        case 'P':
            page_.push_back("P");
            break;
        case 'T':
            page_.push_back("Tab");
            break;
        case 'B':
            page_.push_back("B");
            break;
        case 'D':
            page_.push_back("D");
            break;
        case 'H':
            capture_ = true;
            break;
        case 'J':
            capture_ = false;
            add("H", word_);
            word_.clear();
            break;
        case 'a':
            if (capture_) {
                addWord(' ');
            } else {
                add("T", " ");
            }
            break;
        case 'W': {
            int16_t mode = number(1);
            if (mode >= 0 && mode <= 2) {
                page_.push_back("W" + std::to_string(mode));
            }
            break;
        }
        case 'V':
        case 'v': {
            int16_t row = number(1);
            if (row >= 0 && row < book_.pictureCount) {
                page_.push_back(std::string(1, letter) +
                                std::to_string(book_.pictures[row].bitmapId));
            }
            break;
        }
        case 'E':
            return last_ == 0;
        case 'O':
            last_ = condition() ? 1 : 0;
            return last_ != 0;
        case 'o':
            if (last_ != 0) {
                return false;
            }
            last_ = condition() ? 1 : 0;
            return last_ != 0;
        case 'L':
        case 'd':
        case 'M':
        case 'g':
        case 'm':
        case 'N':
        case 'Q':
        case 'R':
        case 'r':
        case 'S':
        case 'u':
        case 'l':
            taken_ = false; // hotwords, items and their names: not read here
            break;
        default: // A, C, n, p, s and the letters without a meaning change nothing on the page
            break;
        }
        return true;
    }

    const Book& book_;
    const StoryState& story_;
    std::vector<std::string> page_;
    std::string word_;
    std::string command_;
    bool capture_ = false;
    int last_ = 1;
    bool taken_ = true;
};

// The display list as the tokens of ScanModel.
inline std::vector<std::string> pageTokens(const Reader& r) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < std::clamp<int32_t>(r.displayList.count, 0, kDisplayListSize); ++i) {
        const PageItem& item = r.displayList.items[i];
        switch (item.kind) {
        case kItemText:
            out.push_back(std::string("T:") + item.text);
            break;
        case kItemHeading:
            out.push_back(std::string("H:") + item.text);
            break;
        case kItemLineBreak:
            out.push_back("U");
            break;
        case kItemParagraphBreak:
            out.push_back("P");
            break;
        case kItemTab:
            out.push_back("Tab");
            break;
        case kItemBoldOn:
            out.push_back("B");
            break;
        case kItemBoldOff:
            out.push_back("D");
            break;
        case kItemAlignLeft:
        case kItemAlignCentre:
        case kItemAlignRight:
            out.push_back("W" + std::to_string(item.kind - kItemAlignLeft));
            break;
        case kItemPicture:
            out.push_back((item.staysOnLine != 0 ? "v" : "V") + std::to_string(item.value));
            break;
        default:
            out.push_back("?" + std::to_string(item.kind));
            break;
        }
    }
    return out;
}

// Where two pages first differ, with the tokens around it.
inline std::string pageDifference(const std::vector<std::string>& page,
                                  const std::vector<std::string>& expected) {
    size_t first = 0;
    while (first < page.size() && first < expected.size() && page[first] == expected[first]) {
        ++first;
    }
    auto around = [first](const std::vector<std::string>& tokens) {
        std::string out;
        size_t from = first > 2 ? first - 2 : 0;
        for (size_t i = from; i < tokens.size() && i < first + 3; ++i) {
            out += (i == from ? "" : " | ") + detail::shown(tokens[i]);
        }
        return out.empty() ? std::string("(nothing)") : out;
    };
    return "from item " + std::to_string(first) + " the page is " + around(page) +
           "; the text reads " + around(expected);
}

// ---- The drivers -------------------------------------------------------------------------

constexpr size_t kLongTextLimit = 4096; // longer inputs are cut to this for the long scan

namespace detail {

// Chooses one hotword of the page as the reader would: a button is clicked, an answer
// field gets a typed text and Return.
inline void chooseOneHotword(Session& s, uint32_t hash, const std::string& typed) {
    Reader& r = s.reader();
    HeadlessPlatform& p = s.platform();
    int32_t count = std::min<int32_t>(r.hotwords.hotwordCount, kMaxHotwords);
    if (count <= 0) {
        return;
    }
    const Hotword& h = r.hotwords.records[hash % static_cast<uint32_t>(count)];
    int32_t id = h.controlId;
    if (id >= kEditFieldIdBase && id < kHotwordButtonIdBase) {
        int32_t index = id - kEditFieldIdBase;
        if (index < r.controls.fieldCount) {
            std::string text;
            switch ((hash >> 8) % 3) {
            case 0:
                text.assign(h.answer1, strnlen(h.answer1, kAnswerSize));
                break;
            case 1:
                text.assign(h.answer2, strnlen(h.answer2, kAnswerSize));
                break;
            default:
                text = typed;
                break;
            }
            p.typeText(r.controls.fieldWindows[index], text.c_str());
        }
        r.onEditKey(id, kKeyReturn);
    } else {
        r.onCommand(static_cast<uint32_t>(id), 0);
    }
}

inline void scanOnePage(Session& s, const char* text, size_t length, uint32_t hash,
                        const std::string& typed, const std::string& label, std::string& out) {
    Reader& r = s.reader();
    HeadlessPlatform& p = s.platform();
    // The scanner reads an exact copy, so that a read past the text's NUL is seen; the
    // paragraph buffer holds the same text, as after an assembly.
    std::unique_ptr<char[]> copy(new char[length + 1]);
    std::memcpy(copy.get(), text, length);
    copy[length] = '\0';
    size_t kept = std::min<size_t>(length, kParagraphTextSize - 1);
    std::memcpy(r.paragraphText, text, kept);
    r.paragraphText[kept] = '\0';

    ScanModel model(r.book, r.story);
    bool modelled = r.scanner.headingCapture == 0 && model.read(copy.get()) && !model.full();
    scanParagraph(r, copy.get());
    out += checkReader(r, p, label + " scan");
    if (modelled && pageTokens(r) != model.page()) {
        detail::fault(out, label + " scan", pageDifference(pageTokens(r), model.page()));
    }
    paintPage(r);
    out += checkReader(r, p, label + " paint");
    r.onVScroll(kScrollPageDown);
    r.onVScroll(kScrollBottom);
    out += checkReader(r, p, label + " scroll");
    // Narrow, then a client area with no room for the page (minimized), then back.
    const int32_t sizes[][2] = {{176, 150}, {0, 0}, {496, 676}};
    for (const auto& size : sizes) {
        r.onSize(size[0], size[1]);
        p.invalidate();
        p.update();
        out += checkReader(r, p, label + " size " + std::to_string(size[0]));
    }
    chooseOneHotword(s, hash, typed);
    out += checkReader(r, p, label + " choice");
    p.dispatchPosted();
    out += checkReader(r, p, label + " posted");
}

} // namespace detail

inline std::string runScanText(const uint8_t* data, size_t size) {
    std::string out;
    uint32_t hash = inputHash(data, size);
    const auto* text = reinterpret_cast<const char*>(data);
    size_t length = strnlen(text, size);
    std::string typed(text + (length > 24 ? length - 24 : 0), text + length);

    {
        Session s(quillmoorBook().book);
        s.openPage();
        detail::scanOnePage(s, text, std::min<size_t>(length, kParagraphTextSize - 1), hash, typed,
                            "text", out);
    }
    if (length > kParagraphTextSize - 1) {
        // The scanner takes any text, not only what the paragraph buffer holds.
        Session s(quillmoorBook().book);
        s.openPage();
        detail::scanOnePage(s, text, std::min(length, kLongTextLimit), hash, typed, "long text",
                            out);
    }
    return out;
}

// The first bytes give every item of the book a value (any byte) and a held flag (the low
// bit of the next byte); the rest, up to its first NUL, is the condition after "O".
inline std::string runCondition(const uint8_t* data, size_t size) {
    std::string out;
    // Conditions draw nothing: one platform serves every input, and only its log of
    // messages is read, so a fresh reader on it is all an input needs.
    static HeadlessPlatform platform;
    platform.clearLog();
    auto reader = std::make_unique<Reader>(quillmoorBook().book, platform);
    Reader& r = *reader;
    size_t at = 0;
    for (int16_t i = 0; i < r.story.itemCount; ++i) {
        r.story.items[i].value = at < size ? data[at] : 0;
        ++at;
        r.story.items[i].held = at < size ? (data[at] & 1) : 0;
        ++at;
    }
    at = std::min(at, size);
    const auto* rest = reinterpret_cast<const char*>(data) + at;
    size_t length = std::min<size_t>(strnlen(rest, size - at), kCommandBufferSize - 2);

    // Runs the condition as an O or o command after a chain whose value so far is `before`;
    // true when the evaluation took an operand from an empty stack (it then reads what the
    // stack's bottom slot held, so its value may depend on the evaluation before it) or
    // filled a stack (what did not fit was dropped).
    auto run = [&](char letter, uint8_t before, bool* result) {
        MarkupScanner& sc = r.scanner;
        sc.commandBuffer[0] = letter;
        std::memcpy(sc.commandBuffer + 1, rest, length);
        sc.commandBuffer[length + 1] = '\0';
        sc.commandLength = static_cast<int16_t>(length + 1);
        sc.lastCondition = before;
        int32_t first = platform.callCount();
        *result = executeCommand(r);
        for (int32_t i = first; i < platform.callCount(); ++i) {
            const Call& c = platform.call(i);
            if (c.kind == CallKind::MessageBox &&
                (std::strcmp(c.text, "Can't remove an operand from an empty stack!") == 0 ||
                 std::strstr(c.text, "stack overflow") != nullptr)) {
                return true;
            }
        }
        return false;
    };
    StoryState story = r.story;

    bool result = false;
    bool stackTrouble = run('O', 1, &result);
    uint8_t value = r.scanner.lastCondition;
    out += checkReader(r, platform, "O");
    if (result != (value != 0)) {
        detail::fault(out, "O",
                      "answered " + std::to_string(result) + " for the value " +
                          std::to_string(value));
    }
    // A well-formed condition has the value that its reading as a formula gives.
    int expected = ConditionModel(r.story, rest, length).evaluate();
    if (expected >= 0 && !stackTrouble && value != expected) {
        detail::fault(out, "O",
                      "gave " + std::to_string(value) + " where the condition " +
                          detail::shown(std::string(rest, length)) + " reads " +
                          std::to_string(expected));
    }
    // Nothing else survives an evaluation: the same condition gives the same value again,
    // when it is tried as an o after a false chain.
    bool again = false;
    stackTrouble = run('o', 0, &again) || stackTrouble;
    if (!stackTrouble && (again != result || r.scanner.lastCondition != value)) {
        detail::fault(out, "o",
                      "gave " + std::to_string(r.scanner.lastCondition) + " where O gave " +
                          std::to_string(value));
    }
    out += checkReader(r, platform, "o");
    // An o after a true condition is false and reads nothing.
    int32_t before = platform.callCount();
    if (run('o', 1, &again) || again || r.scanner.lastCondition != 1 ||
        platform.callCount() != before) {
        detail::fault(out, "o after a true condition", "was tried");
    }
    // A condition reads the items and changes none of them.
    for (int16_t i = 0; i < r.story.itemCount; ++i) {
        if (r.story.items[i].value != story.items[i].value ||
            r.story.items[i].held != story.items[i].held) {
            detail::fault(out, "O", "item " + std::to_string(i) + " changed");
        }
    }
    return out;
}

// Offsets of the record that are written back as they were read.
inline bool savedByteIsReserved(int32_t offset) {
    if (offset >= 3 && offset < kSavedMarker) {
        return true;
    }
    if (offset >= kSavedItemSlots && offset < kSavedSnapshots) {
        int32_t inSlot = (offset - kSavedItemSlots) % kSavedItemSlotSize;
        return inSlot != 4 && inSlot != 5;
    }
    return offset > kSavedRestartSaved && offset < SAVED_STATE_SIZE;
}

constexpr size_t kSavedStateInputLimit = 200;

inline std::string runSavedState(const uint8_t* data, size_t size) {
    std::string out;
    size = std::min(size, kSavedStateInputLimit);
    Session s(quillmoorBook().book);
    Reader& r = s.reader();
    HeadlessPlatform& p = s.platform();
    p.setStateFile(data, static_cast<int32_t>(size));

    int32_t code = -1;
    if (!startUp(r, &code)) {
        detail::fault(out, "start-up", "refused to start, exit code " + std::to_string(code));
        return out;
    }
    out += checkReader(r, p, "first paint");

    // Where the reader starts: the record's paragraph when the record is whole, marked and
    // names a paragraph of the book, else the beginning; the sound setting is the file's
    // byte 2 (none: off).
    bool whole = size >= static_cast<size_t>(SAVED_STATE_SIZE);
    bool marked = whole && data[kSavedMarker] == SAVED_STATE_MARKER &&
                  data[kSavedMarker + 1] == 0 && data[kSavedMarker + 2] == 0 &&
                  data[kSavedMarker + 3] == 0;
    auto saved = static_cast<int16_t>(
        whole ? static_cast<uint16_t>(data[kSavedParagraph] | (data[kSavedParagraph + 1] << 8))
              : 0);
    int16_t starts =
        marked && saved >= 1 && saved <= r.book.text.paragraphCount ? saved : kBeginningParagraph;
    if (r.state.returnParagraph != starts) {
        detail::fault(out, "start-up",
                      "returns to paragraph " + std::to_string(r.state.returnParagraph) +
                          ", the file says " + std::to_string(starts));
    }
    if (r.saved.bytes[kSavedSound] != (size > 2 ? data[kSavedSound] : 0)) {
        detail::fault(out, "start-up", "sound setting not the file's");
    }
    // At the beginning the first page is the presents screen, which changes nothing: the
    // items and the restart point are still as loaded. A loaded value is the file's where
    // the item has a state of that number (or no states at all), and one of its states
    // where it has not.
    if (starts == kBeginningParagraph && marked) {
        auto loaded = [&](const std::string& what, int16_t i, uint8_t got, uint8_t file) {
            uint8_t states = r.story.items[i].stateCount;
            bool good = states == 0 || file < states ? got == file : got < states;
            if (!good) {
                detail::fault(out, "start-up",
                              what + " of item " + std::to_string(i) + " loaded as " +
                                  std::to_string(got) + " from " + std::to_string(file));
            }
        };
        for (int16_t i = 0; i < std::min<int16_t>(r.story.itemCount, kSavedItemSlotCount); ++i) {
            const uint8_t* slot = data + kSavedItemSlots + i * kSavedItemSlotSize;
            loaded("the value", i, r.story.items[i].value, slot[4]);
            if (r.story.items[i].held != (slot[5] != 0 ? 1 : 0)) {
                detail::fault(out, "start-up", "held flag of item " + std::to_string(i));
            }
            if (r.story.restartPointCount > 0) {
                const ItemSnapshot& snapshot = r.story.restartSnapshots[0][i];
                loaded("the restart value", i, snapshot.value, data[kSavedSnapshots + 2 * i + 1]);
                if (snapshot.held != (data[kSavedSnapshots + 2 * i] != 0 ? 1 : 0)) {
                    detail::fault(out, "start-up",
                                  "restart held flag of item " + std::to_string(i));
                }
            }
        }
        if (r.story.restartPointCount > 0 &&
            r.story.restartPoints[0].saved != (data[kSavedRestartSaved] != 0 ? 1 : 0)) {
            detail::fault(out, "start-up", "restart point's saved flag");
        }
    }
    // The opening sequence, when the reader starts at the beginning.
    for (int32_t step = 0; step < 2; ++step) {
        p.advanceTime(kOpeningDelayMs);
        out += checkReader(r, p, "opening step " + std::to_string(step));
    }

    // The inventory, and each of its items opened in turn (one choice per page, so the
    // inventory is shown again before each).
    r.onCommand(IDM_INFORMATION, 0);
    out += checkReader(r, p, "inventory");
    for (int16_t i = 0; i < std::min<int16_t>(r.story.itemCount, kMaxItems); ++i) {
        r.onCommand(IDM_INFORMATION, 0);
        int16_t id = r.screens.inventoryButtons[i];
        if (id >= kHotwordButtonIdBase) {
            Handle button = p.controlById(id);
            p.click(button);
            out += checkReader(r, p, "inventory item " + std::to_string(i));
            r.onCommand(IDC_RETURN, 0);
            out += checkReader(r, p, "return from item " + std::to_string(i));
        }
    }

    // The state of every item printed, in running text and in a heading.
    std::string print = "<H>";
    for (int16_t i = 0; i < r.story.itemCount; ++i) {
        print += "<l %" + std::to_string(i) + ">";
    }
    print += "<J>";
    for (int16_t i = 0; i < r.story.itemCount; ++i) {
        print += "<l %" + std::to_string(i) + "> ";
    }
    print += "<G>";
    scanParagraph(r, print.c_str());
    p.invalidate();
    p.update();
    out += checkReader(r, p, "state print");

    // The restart page offers the restart point that the file recorded; choosing it
    // brings back the items of the record's snapshot.
    r.onCommand(IDM_RESTART, 0);
    for (int32_t i = 0; i < std::min<int32_t>(r.hotwords.hotwordCount, kMaxHotwords); ++i) {
        if (r.hotwords.records[i].kind == 'u') {
            r.onCommand(static_cast<uint32_t>(r.hotwords.records[i].controlId), 0);
            break;
        }
    }
    out += checkReader(r, p, "restart");
    r.onCommand(IDM_INFORMATION, 0);
    out += checkReader(r, p, "inventory after the restart");
    r.onCommand(IDM_HINTS, 0);
    out += checkReader(r, p, "hints");
    r.onCommand(IDC_RETURN, 0);
    out += checkReader(r, p, "return");

    // Shutdown writes the whole record back, and the bytes it does not own as they were.
    int16_t returnParagraph = r.state.returnParagraph;
    p.closeWindow();
    shutDown(r);
    int32_t written = p.stateFileSize();
    if (written != std::max<int32_t>(SAVED_STATE_SIZE, static_cast<int32_t>(size))) {
        detail::fault(out, "shutdown", "the file holds " + std::to_string(written) + " bytes");
        return out;
    }
    const uint8_t* file = p.stateFileData();
    for (int32_t i = 0; i < written; ++i) {
        bool kept = i >= SAVED_STATE_SIZE || savedByteIsReserved(i);
        uint8_t before = static_cast<size_t>(i) < size ? data[i] : 0;
        if (kept && file[i] != before) {
            detail::fault(out, "shutdown", "byte " + std::to_string(i) + " changed");
        }
    }
    auto paragraph = static_cast<int16_t>(static_cast<uint16_t>(file[0] | (file[1] << 8)));
    if (paragraph != returnParagraph || file[kSavedMarker] != SAVED_STATE_MARKER) {
        detail::fault(out, "shutdown", "paragraph or marker not written");
    }
    return out;
}

// What must hold between the events of a session on the Quillmoor book: the reader is on a
// paragraph of the book, the paragraph it returns to (and saves) is a story page, and the
// Rtrn, Next and Prev icons say what the page offers.
inline std::string checkSession(const Reader& r, const HeadlessPlatform& p,
                                const std::string& where) {
    std::string out = checkReader(r, p, where);
    const ReaderState& state = r.state;
    int16_t count = r.book.text.paragraphCount;
    if (state.currentParagraph < 1 || state.currentParagraph > count) {
        detail::fault(out, where, "on paragraph " + std::to_string(state.currentParagraph));
    }
    if (!paragraphHasText(r.book, state.returnParagraph)) {
        detail::fault(out, where,
                      "returns to paragraph " + std::to_string(state.returnParagraph) +
                          ", which is no story page");
    }
    if (state.rebuildRequested == 0 && p.windowExists()) {
        struct Icon {
            int32_t position;
            bool enabled;
            const char* name;
        };
        const Icon icons[] = {
            {kIconPositionReturn, state.inStory == 0, "Rtrn"},
            {kIconPositionNext, state.nextTarget.kind != kTargetNone, "Next"},
            {kIconPositionPrev, state.prevTarget.kind != kTargetNone, "Prev"},
        };
        for (const Icon& icon : icons) {
            const HeadlessControl* c = p.control(r.window.iconButtons[icon.position]);
            if (c != nullptr && c->enabled != icon.enabled) {
                detail::fault(out, where,
                              std::string(icon.name) + (c->enabled ? " enabled" : " disabled"));
            }
        }
    }
    return out;
}

constexpr size_t kSessionInputLimit = 1024;

// The bytes as what a reader does, from a first run (no saved-state file): each byte picks
// an event, and the bytes after it its details. Exit from the menu ends the program; the
// next event starts it again on the file it wrote, as a new process would, up to three
// times.
inline std::string runSession(const uint8_t* data, size_t size) {
    std::string out;
    size = std::min(size, kSessionInputLimit);
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    static const uint32_t kCommands[] = {IDM_BEGINNING, IDM_INFORMATION, IDM_RESTART, IDM_OBJECTIVE,
                                         IDM_SOUNDS,    IDM_HINTS,       IDM_ABOUT,   IDM_CREDITS,
                                         IDM_EXIT,      IDC_RETURN,      IDC_NEXT,    IDC_PREV,
                                         IDC_HELP,      IDC_SOUND,       IDC_SOUND_OK};
    static const int32_t kKeys[] = {kKeyPageUp, kKeyPageDown, kKeyEnd,   kKeyHome, kKeyUp,
                                    kKeyDown,   kKeyLeft,     kKeyRight, kKeyTab,  kKeyReturn};

    std::vector<uint8_t> file;
    bool haveFile = false;
    for (int32_t run = 0; run < 4 && at < size && out.empty(); ++run) {
        Session s(quillmoorBook().book);
        HeadlessPlatform& p = s.platform();
        Reader& r = s.reader();
        if (haveFile) {
            p.setStateFile(file.data(), static_cast<int32_t>(file.size()));
        }
        int32_t code = -1;
        if (!startUp(r, &code)) {
            detail::fault(out, "run " + std::to_string(run), "did not start");
            break;
        }
        std::string label = "run " + std::to_string(run) + " event ";
        out += checkSession(r, p, label + "0 (start)");

        for (int32_t event = 1; at < size && p.windowExists() && out.empty(); ++event) {
            uint8_t kind = next();
            std::string what;
            switch (kind % 12) {
            case 0: { // a click on a button of the page
                int32_t buttons = std::clamp<int32_t>(r.controls.buttonCount, 0, kMaxButtons);
                if (buttons > 0) {
                    int32_t k = next() % buttons;
                    what = "click on button " + std::to_string(k);
                    p.click(r.controls.buttonWindows[k]);
                }
                break;
            }
            case 1: { // an answer typed into a field, then Tab or Return
                int32_t fields = std::clamp<int32_t>(r.controls.fieldCount, 0, kMaxFields);
                if (fields > 0) {
                    int32_t k = next() % fields;
                    std::string text;
                    uint8_t how = next();
                    int32_t id = kEditFieldIdBase + k;
                    for (int32_t i = 0;
                         i < std::min<int32_t>(r.hotwords.hotwordCount, kMaxHotwords); ++i) {
                        const Hotword& h = r.hotwords.records[i];
                        if (h.controlId == id && how % 4 < 3) {
                            const char* answers[] = {h.answer1, h.answer2, h.answer3};
                            text.assign(answers[how % 4], strnlen(answers[how % 4], kAnswerSize));
                        }
                    }
                    if (how % 4 == 3) {
                        for (int32_t n = next() % 24; n > 0; --n) {
                            text += static_cast<char>(next() % 95 + 32);
                        }
                    }
                    what = "answer " + detail::shown(text) + " in field " + std::to_string(k);
                    p.typeText(r.controls.fieldWindows[k], text.c_str());
                    r.onEditKey(id, how & 0x80 ? kKeyTab : kKeyReturn);
                }
                break;
            }
            case 2: { // a menu command, or a click the icon bar or a screen reports
                uint32_t id = kCommands[next() % (sizeof kCommands / sizeof kCommands[0])];
                what = "command " + std::to_string(id);
                p.confirmAnswer = (next() & 1) != 0;
                r.onCommand(id, 0);
                break;
            }
            case 3: { // a click on an icon of the icon bar
                int32_t k = next() % kIconButtons;
                what = "icon " + std::to_string(k);
                p.click(r.window.iconButtons[k]);
                break;
            }
            case 4: { // a key in the main window
                int32_t key = kKeys[next() % (sizeof kKeys / sizeof kKeys[0])];
                what = "key " + std::to_string(key);
                r.onKeyDown(key);
                break;
            }
            case 5: { // a key in an answer field
                int32_t fields = std::clamp<int32_t>(r.controls.fieldCount, 0, kMaxFields);
                if (fields > 0) {
                    int32_t id = kEditFieldIdBase + next() % fields;
                    int32_t key = kKeys[next() % (sizeof kKeys / sizeof kKeys[0])];
                    what = "key " + std::to_string(key) + " in field " + std::to_string(id);
                    r.onEditKey(id, key);
                }
                break;
            }
            case 6: { // time passes
                uint32_t ms = next() * 20u;
                what = "time " + std::to_string(ms);
                p.advanceTime(ms);
                break;
            }
            case 7: { // the window is resized
                int32_t w = next() * 3;
                int32_t h = next() * 3;
                Rect proposed{20, 0, 20 + w, h};
                r.onSizing(&proposed);
                what = "size " + std::to_string(w) + "x" + std::to_string(h);
                r.onSize(proposed.right - proposed.left - 25, proposed.bottom - proposed.top - 49);
                p.invalidate();
                p.update();
                break;
            }
            case 8: { // the scroll bar's thumb dragged
                int32_t position = next() * 8 - 200;
                what = "thumb at " + std::to_string(position);
                p.dragThumb(position);
                break;
            }
            case 9: { // a button asks to be drawn
                int32_t id = kHotwordButtonIdBase + next() % (kMaxButtons + 10);
                what = "draw " + std::to_string(id);
                r.onDrawItem(id, 1, Rect{0, 0, 80, 24});
                break;
            }
            case 10: // the window is uncovered
                what = "repaint";
                p.invalidate();
                p.update();
                break;
            default: // the window is closed
                if (next() % 4 == 0) {
                    what = "close";
                    p.closeWindow();
                }
                break;
            }
            p.dispatchPosted();
            if (!what.empty()) {
                out += checkSession(r, p, label + std::to_string(event) + " (" + what + ")");
            }
        }

        // The program ends: the state goes back into the file, which the next run reads.
        if (p.windowExists()) {
            p.closeWindow();
        }
        int16_t returnParagraph = r.state.returnParagraph;
        shutDown(r);
        const uint8_t* written = p.stateFileData();
        if (p.stateFileSize() != SAVED_STATE_SIZE || written[kSavedMarker] != SAVED_STATE_MARKER ||
            static_cast<int16_t>(static_cast<uint16_t>(written[0] | (written[1] << 8))) !=
                returnParagraph) {
            detail::fault(out, "run " + std::to_string(run), "the saved state is not written");
        }
        file.assign(written, written + p.stateFileSize());
        haveFile = true;
    }
    return out;
}

// The bytes as a book source. A book that compiles must hold tables the reader can run
// on: every row, offset and index inside its table, and every paragraph assembling to
// its source words. Then every paragraph is shown as the reader would show it.
inline std::string runBookSource(const uint8_t* data, size_t size) {
    std::string out;
    std::string source(reinterpret_cast<const char*>(data), size);
    bookc::CompiledBook compiled;
    std::vector<bookc::Diagnostic> diagnostics;
    bool ok = bookc::compileBook("fuzz.book", source, compiled, diagnostics);
    bool hasError = false;
    for (size_t i = 0; i < diagnostics.size(); ++i) {
        hasError = hasError || !diagnostics[i].warning;
        if (i > 0 && diagnostics[i].line < diagnostics[i - 1].line) {
            detail::fault(out, "diagnostics", "not sorted by line");
        }
        if (diagnostics[i].message.empty()) {
            detail::fault(out, "diagnostics", "an empty message");
        }
    }
    if (ok == hasError) {
        detail::fault(out, "compile", ok ? "compiled with errors" : "failed without an error");
    }
    if (!ok) {
        return out;
    }

    const Book& book = compiled.book;
    const BookText& text = book.text;
    for (int16_t k = 0; k < text.segmentCount; ++k) {
        const Segment& seg = text.segments[k];
        if (seg.dictionarySize < 0 || seg.dictionarySize > bookc::kMaxDictionaryBytes ||
            seg.dictionarySize % 2 != 0 ||
            (seg.dictionarySize > 0 && seg.dictionary[seg.dictionarySize - 1] != '\0')) {
            detail::fault(out, "segment " + std::to_string(k), "dictionary size or end");
            return out;
        }
        for (int32_t i = 0; i < seg.wordCount; ++i) {
            if (seg.words[i] >= seg.dictionarySize) {
                detail::fault(out, "segment " + std::to_string(k), "word outside the dictionary");
                return out;
            }
        }
    }
    for (int16_t pn = 1; pn <= text.paragraphCount; ++pn) {
        const ParagraphEntry& row = text.paragraphs[pn];
        bool none = row.segment == -1 && row.firstWord == 0 && row.endWord == 0;
        bool good = row.segment >= 0 && row.segment < text.segmentCount && row.firstWord >= 0 &&
                    row.firstWord <= row.endWord &&
                    row.endWord <= text.segments[row.segment].wordCount;
        if (!none && !good) {
            detail::fault(out, "paragraph " + std::to_string(pn), "row outside the tables");
            return out;
        }
    }
    if (book.itemCount > kMaxItems || book.restartPointCount > kMaxRestartPoints) {
        detail::fault(out, "book", "more items or restart points than the reader has");
    }
    for (int16_t i = 0; i < book.itemCount; ++i) {
        const ItemDefinition& item = book.items[i];
        if (item.paragraphIndex < 0 || item.paragraphIndex >= text.paragraphCount) {
            detail::fault(out, "item " + std::to_string(i), "leads outside the book");
        }
    }
    std::ostringstream written;
    bookc::writeBookSource(compiled, "kFuzzBook", written);
    // The author's check runs every command and builds every page of the book on a reader;
    // what it finds about the book (errors included) names the book and says something.
    for (const bookc::Diagnostic& d : bookc::checkBook(compiled)) {
        if (d.file != compiled.path || d.message.empty() || d.line < 0) {
            detail::fault(out, "check",
                          "a finding without its place: " + detail::shown(d.toString()));
        }
    }

    Session s(book);
    s.openPage();
    Reader& r = s.reader();
    HeadlessPlatform& p = s.platform();
    for (int16_t pn = 1; pn <= text.paragraphCount; ++pn) {
        std::string where = "page " + std::to_string(pn);
        const bookc::SourceParagraph* src = compiled.sourceOf(pn);
        if ((src != nullptr) != paragraphHasText(book, pn)) {
            detail::fault(out, where, "text in the table and in the source differ");
            continue;
        }
        GoToParagraph(r, pn, kGoStory);
        out += checkReader(r, p, where);
        if (src == nullptr || pn == kInventoryParagraph || pn == kHintsParagraph) {
            continue;
        }
        std::string expected;
        for (const std::string& w : src->words) {
            expected += w + " ";
        }
        if (expected != r.paragraphText) {
            detail::fault(out, where,
                          "assembles to " + detail::shown(r.paragraphText) + ", its source is " +
                              detail::shown(expected));
        }
    }
    return out;
}

} // namespace qm::fuzz
