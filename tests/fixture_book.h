// A small hand-made book for tests that do not need the compiler: a picture table, a
// sound table, two items with state names, one without, and one restart point. Its text
// store holds paragraphs 2 ("one two ") and 3 ("two three "), 4 is empty, 1, 5 to 7 have
// no text.
#pragma once

#include "book/book.h"
#include "platform/headless/headless.h"

namespace qm::test {

inline const char kDictionary[] = "one\0two\0three\0";  // 14 bytes, even
inline const uint16_t kWords[] = {0, 4, 4, 8};
inline const Segment kSegments[] = {{kWords, 4, kDictionary, 14}};
inline const ParagraphEntry kParagraphs[] = {
    {-1, 0, 0},  // row 0 is unused
    {-1, 0, 0}, {0, 0, 2}, {0, 2, 4}, {0, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0},
};
inline const PictureEntry kPictures[] = {
    {1100, 160, 130, "a small moor emblem"},
    {1705, 160, 130, nullptr},
    {1706, 160, 130, "the tor in mist"},
    {1725, 160, 130, nullptr},
    {1719, 160, 130, "a tiny lantern"},
    {1729, 160, 130, "Inkwell village at dawn"},
    {1742, 160, 130, "Grandmother Marra's study"},
};
inline const char* const kSounds[] = {"FIRST_SOUND", "SECOND_SOUND", "THIRD_SOUND",
                                      "FOURTH_SOUND"};
inline const char* const kLanternStates[] = {"unlit", "bright", "low", "spent"};
inline const char* const kQuillStates[] = {"dry", "inked", "shining"};
inline const ItemDefinition kItems[] = {
    {"Lantern", 10, 4, kLanternStates},
    {"Quill", 11, 3, kQuillStates},
    {"Pebble", 12, 0, nullptr},
};
inline const RestartPointDefinition kRestartPoints[] = {{"", 1}};

inline const Book kFixtureBook = {
    {kSegments, 1, kParagraphs, 7},
    {"Fixture", "The holders", "English", "The author", 1, "A book for tests.", 2,
     "https://example.org/fixture", "contact@example.org", "support@example.org"},
    kPictures,
    7,
    kSounds,
    4,
    kItems,
    3,
    kRestartPoints,
    1,
};

// Bitmap sizes the headless platform knows.
inline const BitmapResource kBitmaps[] = {
    {1100, 159, 134}, {1705, 225, 150}, {1706, 227, 184}, {1725, 16, 9},  {1719, 22, 22},
    {1729, 320, 260}, {1742, 320, 260}, {1107, 40, 22},   {1108, 40, 22}, {1109, 40, 22},
    {1110, 40, 22},   {1111, 40, 22},   {1112, 40, 22},   {1113, 40, 22}, {1114, 40, 22},
    {1115, 40, 22},
};

}  // namespace qm::test
