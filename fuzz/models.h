// Second readings of what the reader is given, written from the descriptions of the markup
// and the conditions rather than from the reader's code, for the targets to compare with.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/checks.h"
#include "shell/reader.h"

namespace qm::fuzz {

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

} // namespace qm::fuzz
