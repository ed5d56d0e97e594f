// Paragraph assembly copies most words sixteen characters at a time, four words in a step. Whatever
// the words' lengths and places in the dictionary, the text must be the words of the stream with
// one blank after each, as long as they fit; the message must come after every word that leaves the
// text longer than 776 characters; and nothing may be written past the buffer.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "book/book.h"
#include "platform/headless/headless.h"

namespace qm {
namespace {

// A book of one segment built from a list of words, every paragraph of it a run of the one
// word stream; the dictionary may be cut short so that its last word has no NUL.
struct WordBook {
    std::string dictionary;
    std::unique_ptr<char[]> block; // the dictionary in a block of its own exact size, so that
                                   // a read past its end is caught by the address sanitizer
    std::vector<uint16_t> offsets; // of each distinct word
    std::vector<uint16_t> stream;
    Segment segment{};
    ParagraphEntry paragraphs[2]{};
    Book book{};

    explicit WordBook(const std::vector<std::string>& words, size_t cutEnd = 0) {
        for (const std::string& w : words) {
            offsets.push_back(static_cast<uint16_t>(dictionary.size()));
            dictionary += w;
            dictionary += '\0';
        }
        if (dictionary.size() % 2 != 0) {
            dictionary += '\0';
        }
        dictionary.erase(dictionary.size() - cutEnd);
        block = std::make_unique<char[]>(dictionary.size());
        std::memcpy(block.get(), dictionary.data(), dictionary.size());
    }

    // Makes paragraph 1 the given words (indexes into the word list); offsets past the
    // dictionary may be given as -1 - offset.
    void setParagraph(const std::vector<int>& words) {
        stream.clear();
        for (int w : words) {
            stream.push_back(w >= 0 ? offsets[static_cast<size_t>(w)]
                                    : static_cast<uint16_t>(-1 - w));
        }
        segment = Segment{stream.data(), static_cast<int32_t>(stream.size()), block.get(),
                          static_cast<int32_t>(dictionary.size())};
        paragraphs[0] = ParagraphEntry{-1, 0, 0};
        paragraphs[1] = ParagraphEntry{0, 0, static_cast<int32_t>(stream.size())};
        book.text = BookText{&segment, 1, paragraphs, 1};
    }

    // The paragraph by the rules: each word up to its NUL (or the dictionary's end) and a
    // blank, until a word does not fit with its blank into 779 characters; a message
    // after every word that leaves the whole text longer than 776 characters.
    void expected(std::string& text, int& messages) const {
        text.clear();
        messages = 0;
        size_t total = 0;
        bool dropping = false;
        for (uint16_t offset : stream) {
            if (offset >= dictionary.size()) {
                break;
            }
            std::string word(dictionary.c_str() + offset,
                             strnlen(dictionary.data() + offset, dictionary.size() - offset));
            total += word.size() + 1;
            if (!dropping && text.size() + word.size() + 1 < kParagraphTextSize) {
                text += word + " ";
            } else {
                dropping = true;
            }
            if (total > static_cast<size_t>(kParagraphTextLimit)) {
                ++messages;
            }
        }
    }
};

// Assembles paragraph 1 into a buffer with a guard after it and checks it by the rules.
void expectAssembledByTheRules(const WordBook& b, const std::string& label) {
    constexpr int kGuard = 16;
    char buffer[kParagraphTextSize + kGuard];
    std::memset(buffer, '#', sizeof buffer);
    HeadlessPlatform platform;
    assembleParagraph(b.book, platform, 1, buffer);
    std::string text;
    int messages = 0;
    b.expected(text, messages);
    EXPECT_EQ(std::string(buffer), text) << label;
    EXPECT_EQ(platform.countCalls(CallKind::MessageBox), messages) << label;
    if (messages > 0) {
        EXPECT_STREQ(platform.lastCall(CallKind::MessageBox)->text,
                     (std::to_string(b.stream.size()) + " is Too many words").c_str())
            << label;
    }
    for (int i = 0; i < kGuard; ++i) {
        ASSERT_EQ(buffer[kParagraphTextSize + i], '#') << label << ": written past the buffer";
    }
}

std::vector<std::string> wordsOfEveryLength(int longest) {
    std::vector<std::string> words;
    for (int n = 1; n <= longest; ++n) {
        words.push_back(std::string(static_cast<size_t>(n), static_cast<char>('a' + n % 26)));
    }
    return words;
}

// Texts that end just short of, at and past the limits: 776 characters without a message,
// 777 with one, the last word that fits into the 780-character buffer and the first that
// does not, with words of every length from one to nine and beyond.
TEST(BookAssemblyTest, TextsAtTheLimitsOfTheBuffer) {
    WordBook b(wordsOfEveryLength(40));
    for (int last = 0; last < 40; ++last) {
        for (int fill = 0; fill < 12; ++fill) {
            // Words of seven letters and a blank up to near the end, then words of the
            // lengths around the limits.
            std::vector<int> words(static_cast<size_t>(94 + fill / 4), 6);
            for (int k = 0; k < fill % 4 + 1; ++k) {
                words.push_back((last + k) % 40);
            }
            words.push_back(last);
            words.push_back(0);
            b.setParagraph(words);
            expectAssembledByTheRules(b, "last " + std::to_string(last) + " fill " +
                                             std::to_string(fill));
        }
    }
}

// Words that end at the end of the dictionary, one whose NUL is missing, offsets past the
// dictionary (the assembly stops there), and streams of random words.
TEST(BookAssemblyTest, WordsAnywhereInTheDictionary) {
    for (int lastLength = 1; lastLength <= 24; ++lastLength) {
        for (size_t cut = 0; cut <= 3 && cut <= static_cast<size_t>(lastLength); ++cut) {
            std::vector<std::string> words = wordsOfEveryLength(9);
            words.push_back(std::string(static_cast<size_t>(lastLength), 'z'));
            WordBook b(words, cut);
            std::string label =
                "last word " + std::to_string(lastLength) + ", cut " + std::to_string(cut);
            b.setParagraph({9, 0, 9, 7, 8, 9});
            expectAssembledByTheRules(b, label);
            b.setParagraph({3, 8, -1 - static_cast<int>(b.dictionary.size()), 4});
            expectAssembledByTheRules(b, "past the end, " + label);
        }
    }
    WordBook b(wordsOfEveryLength(300));
    std::mt19937 random(7u);
    std::uniform_int_distribution<int> shortWord(0, 12);
    std::uniform_int_distribution<int> anyWord(0, 299);
    for (int t = 0; t < 300; ++t) {
        std::vector<int> words(static_cast<size_t>(random() % 200));
        for (int& w : words) {
            w = random() % 8 == 0 ? anyWord(random) : shortWord(random);
        }
        b.setParagraph(words);
        expectAssembledByTheRules(b, "random " + std::to_string(t));
    }
}

// ---- Assembled texts kept -------------------------------------------------------------------

// A book of many paragraphs, each a window of one long stream of random words: some short,
// some past the limit (they show a message), numbered beyond what the cache keeps as well,
// and more text in all than the cache holds.
struct ManyParagraphs {
    std::string dictionary;
    std::vector<uint16_t> offsets;
    std::vector<uint16_t> stream;
    std::vector<ParagraphEntry> rows;
    Segment segment{};
    Book book{};

    explicit ManyParagraphs(int16_t count) {
        std::mt19937 random(11u);
        for (int n = 1; n <= 14; ++n) {
            offsets.push_back(static_cast<uint16_t>(dictionary.size()));
            dictionary += std::string(static_cast<size_t>(n), static_cast<char>('a' + n));
            dictionary += '\0';
        }
        if (dictionary.size() % 2 != 0) {
            dictionary += '\0';
        }
        for (int i = 0; i < 40000; ++i) {
            stream.push_back(offsets[random() % offsets.size()]);
        }
        rows.push_back(ParagraphEntry{-1, 0, 0});
        for (int16_t p = 1; p <= count; ++p) {
            auto first = static_cast<int32_t>(random() % 30000);
            // Mostly 20 to 110 words (up to about 900 characters), every seventh one of
            // none at all, every ninth one without text.
            auto words = p % 7 == 0 ? 0 : static_cast<int32_t>(20 + random() % 90);
            rows.push_back(
                ParagraphEntry{static_cast<int16_t>(p % 9 == 0 ? -1 : 0), first, first + words});
        }
        segment = Segment{stream.data(), static_cast<int32_t>(stream.size()), dictionary.data(),
                          static_cast<int32_t>(dictionary.size())};
        book.text = BookText{&segment, 1, rows.data(), count};
    }
};

// Whatever is kept, emptied or never kept, the cache gives each paragraph the text and the
// messages that assembling it gives, and writes nothing past the buffer.
TEST(BookAssemblyTest, KeptTextsAreTheTextsAssembled) {
    ManyParagraphs b(700);
    auto cache = std::make_unique<TextCache>();
    clearTextCache(*cache);
    cache->emptied = 0;
    cache->kept = 0;
    std::mt19937 random(5u);
    HeadlessPlatform fresh;
    HeadlessPlatform cached;
    constexpr int kGuard = 16;
    for (int turn = 0; turn < 6000; ++turn) {
        auto p = static_cast<int16_t>(turn < 700 ? turn + 1 : random() % 702);
        char assembled[kParagraphTextSize + kGuard];
        char kept[kParagraphTextSize + kGuard];
        std::memset(assembled, '#', sizeof assembled);
        std::memset(kept, '#', sizeof kept);
        fresh.clearLog();
        cached.clearLog();
        assembleParagraph(b.book, fresh, p, assembled);
        assembleKeptParagraph(b.book, cached, *cache, p, kept);
        const std::string where =
            "paragraph " + std::to_string(p) + ", turn " + std::to_string(turn);
        if (paragraphHasText(b.book, p)) {
            ASSERT_EQ(std::string(kept), std::string(assembled)) << where;
        } else {
            ASSERT_EQ(std::memcmp(kept, assembled, sizeof kept), 0) << where << ": buffer changed";
        }
        ASSERT_EQ(cached.callCount(), fresh.callCount()) << where;
        for (int32_t i = 0; i < fresh.callCount(); ++i) {
            ASSERT_STREQ(cached.call(i).text, fresh.call(i).text) << where;
        }
        for (int i = 0; i < kGuard; ++i) {
            ASSERT_EQ(kept[kParagraphTextSize + i], '#') << where << ": written past the buffer";
        }
    }
    // The texts were more than the cache holds, and most turns found their text kept.
    EXPECT_GT(cache->emptied, 0u);
    EXPECT_GT(cache->kept, 1000u);
    EXPECT_LE(cache->used, kTextCacheBytes);
}

// A text that shows a message is assembled, and shows it, at every turn to it; a paragraph
// without text shows its message every time and leaves the buffer as it was.
TEST(BookAssemblyTest, TextsThatShowAMessageAreNeverKept) {
    WordBook b(wordsOfEveryLength(9));
    b.setParagraph(std::vector<int>(120, 8)); // 120 words of nine letters: past the limit
    auto cache = std::make_unique<TextCache>();
    clearTextCache(*cache);
    cache->kept = 0;
    for (int turn = 0; turn < 3; ++turn) {
        HeadlessPlatform platform;
        char text[kParagraphTextSize];
        assembleKeptParagraph(b.book, platform, *cache, 1, text);
        EXPECT_GT(platform.countCalls(CallKind::MessageBox), 0) << "turn " << turn;
        EXPECT_EQ(std::strlen(text), 770u) << "turn " << turn; // 77 words and their blanks

        HeadlessPlatform missing;
        std::memset(text, '#', sizeof text);
        assembleKeptParagraph(b.book, missing, *cache, 2, text);
        ASSERT_EQ(missing.countCalls(CallKind::MessageBox), 1) << "turn " << turn;
        EXPECT_STREQ(missing.lastCall(CallKind::MessageBox)->text, "Paragraph 2 does not exist");
        EXPECT_EQ(text[0], '#');
    }
    EXPECT_EQ(cache->kept, 0u);
    EXPECT_EQ(cache->used, 0);
}

} // namespace
} // namespace qm
