// The language server's reading of a book source: which numbers and names refer to what,
// and what a completion at the cursor would offer, for every kind of command.

#ifdef QM_HAVE_LSP

#include <gtest/gtest.h>

#include <string>

#include "tools/bookc/lsp/document.h"
#include "tools/bookc/lsp/source_index.h"

namespace {

using bookc::lsp::RefKind;

// Runs small book sources through indexSource and checks what comes out: the references in order,
// the line of each table row, each paragraph's heading and first line, and, through slotAt, what a
// cursor position expects. kindName and referencesOf flatten kinds and references into plain
// words, so a case is one string and a failure can be read at a glance. Lines and columns count
// from 0 throughout, while paragraphs go by the number in their directive. The last test stands
// apart from the index and checks the conversion between UTF-16 and byte columns and from URIs to
// paths.
const char* kindName(RefKind k) {
    switch (k) {
    case RefKind::Target:
        return "target";
    case RefKind::PictureRow:
        return "picture";
    case RefKind::SoundRow:
        return "sound";
    case RefKind::Item:
        return "item";
    case RefKind::Restart:
        return "restart";
    case RefKind::Bitmap:
        return "bitmap";
    case RefKind::SoundName:
        return "sound-name";
    }
    return "?";
}

// Every reference of a one-paragraph source, as "kind value" words.
std::string referencesOf(const std::string& text) {
    // The markup needs a paragraph around it to be read as page text. The directive adds no
    // reference of its own, as the prose case with its empty result shows.
    bookc::lsp::SourceIndex index = bookc::lsp::indexSource("@paragraph 2\n" + text + "\n");
    std::string out;
    for (const bookc::lsp::Reference& r : index.references) {
        // A sound name is a word and has no number to show, so its text stands in for the value.
        out += std::string(out.empty() ? "" : " ") + kindName(r.kind) + " " +
               (r.kind == RefKind::SoundName ? r.text : std::to_string(r.value));
    }
    return out;
}

TEST(LspIndex, EachCommandsNumbersReferToWhatTheReaderTakesThemFor) {
    struct Case {
        const char* markup;
        const char* references;
    };
    // Numbers that are not references must stay out of the result. In <R %0 2 "Light" 11> the 2 is
    // a state, so only item 0 and target 11 count; the -1 of <r %1 -1> leads nowhere; chances in
    // brackets and digits inside labels or prose are passed over. A command left open loses its
    // own number, but the next one is still read.
    const Case cases[] = {
        {"<M \"Go on\" 40>", "target 40"},
        {"<m \"Back\" 1> <g \"Aside\" 12>", "target 1 target 12"},
        {"<M 5 40> <M $6 41>", "picture 5 target 40 picture 6 target 41"},
        {"<V 3> <v 4> <A 2> <n 7> <p 8>", "picture 3 picture 4 sound 2 target 7 target 8"},
        {"<N %1> <Q %2 \"Drop\" 9>", "item 1 item 2 target 9"},
        {"<R %0 2 \"Light\" 11> <r %1 -1> <R %0 %1>", "item 0 target 11 item 1 item 0 item 1"},
        {"<L \"Run\" (10) 17 18>", "target 17 target 18"},
        {"<d \"Roll\" (20) 1 (30) 2 3>", "target 1 target 2 target 3"},
        {"<S (home) 17 (hearth) 18 19>", "target 17 target 18 target 19"},
        {"<O (%0 = 2) & !(X %1)>{ x } <l %3>", "item 0 item 1 item 3"},
        {"<s *1> <u *2 \"Again\">{ x }", "restart 1 restart 2"},
        {"The year 1703 and <U> a label \"12\" in prose.", ""},
        {"<M \"Forty-two 42\" 43>", "target 43"},
        {"<M \"Never closed 5 } <M \"Ok\" 6>", "target 6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(referencesOf(c.markup), c.references) << c.markup;
    }
    // Directives refer to things too: the logo's 1 is a picture row, 1705 a bitmap, and the item's
    // 8 a target, while its final 2, the number of states, is no reference.
    bookc::lsp::SourceIndex tables = bookc::lsp::indexSource(
        "@logo 1\n@picture 0 1705 160 130 \"picture\"\n@sound 0 MOOR_WIND\n@item 0 \"Lamp\" 8 2\n"
        "@restart 0 \"Lane\" 3\n");
    std::string out;
    for (const bookc::lsp::Reference& r : tables.references) {
        out += std::string(kindName(r.kind)) + " " + r.text + "; ";
    }
    EXPECT_EQ(out, "picture 1; bitmap 1705; sound-name MOOR_WIND; target 8; target 3; ");
    EXPECT_EQ(tables.rowLines.at(RefKind::PictureRow).at(0), 1);
    EXPECT_EQ(tables.rowLines.at(RefKind::Item).at(0), 3);
}

TEST(LspIndex, ACompletionOffersWhatTheCommandExpectsAtTheCursor) {
    struct Case {
        const char* before; // the line up to the cursor ("@..." for a directive)
        bool any;
        RefKind kind;
        // The byte column where the word being typed begins, which is what a completion would
        // replace: 3 for "<V 1" with the cursor at 4. With nothing typed yet it is the cursor
        // itself.
        int typedFrom;
    };
    const Case cases[] = {
        {"<V ", true, RefKind::PictureRow, 3},
        {"<V 1", true, RefKind::PictureRow, 3},
        {"<A ", true, RefKind::SoundRow, 3},
        {"<M \"Go\" ", true, RefKind::Target, 8},
        {"<M \"Go\" 4", true, RefKind::Target, 8},
        {"<M ", true, RefKind::PictureRow, 3},
        {"<M 5 ", true, RefKind::Target, 5},
        {"<M $", true, RefKind::PictureRow, 4},
        {"<N %", true, RefKind::Item, 4},
        {"<R %0 ", false, RefKind::Target, 6},
        {"<R %0 1 \"Light\" ", true, RefKind::Target, 16},
        {"<L \"Run\" (", false, RefKind::Target, 10},
        {"<L \"Run\" (10) ", true, RefKind::Target, 14},
        {"<S (home) ", true, RefKind::Target, 10},
        {"<u *", true, RefKind::Restart, 4},
        {"<M \"Go ", false, RefKind::Target, 7},
        {"<M \"Go\" 4> and ", false, RefKind::Target, 15},
        {"@picture 0 ", true, RefKind::Bitmap, 11},
        {"@picture 0 17", true, RefKind::Bitmap, 11},
        {"@sound 3 MOOR", true, RefKind::SoundName, 9},
        {"@item 0 \"Lamp\" ", true, RefKind::Target, 15},
        {"@logo ", true, RefKind::PictureRow, 6},
        {"@title ", false, RefKind::Target, 7},
    };
    for (const Case& c : cases) {
        std::string line = c.before;
        std::string text = line[0] == '@' ? line + "\n" : "@paragraph 2\n" + line + "\n";
        bookc::lsp::SourceIndex index = bookc::lsp::indexSource(text);
        int at = line[0] == '@' ? 0 : 1;
        bookc::lsp::Slot slot = bookc::lsp::slotAt(index, at, static_cast<int>(line.size()));
        EXPECT_EQ(slot.any, c.any) << c.before;
        // Where nothing is offered the kind in the table is only a filler and is not compared;
        // typedFrom is checked in either case.
        if (c.any && slot.any) {
            EXPECT_EQ(kindName(slot.kind), std::string(kindName(c.kind))) << c.before;
        }
        EXPECT_EQ(slot.typedFrom, c.typedFrom) << c.before;
    }
}

TEST(LspIndex, ParagraphsKeepTheirHeadingAndFirstLine) {
    // A comment line vanishes and source lines join with a space, so the first line runs on from
    // "The quill is" to "It shines." and ends at <U>. Pictures are dropped, and an item's state,
    // unknown until play, reads as [state].
    bookc::lsp::SourceIndex index = bookc::lsp::indexSource(
        "@paragraph 12\n<H>The Heron <a> Quill<J> <V 1> The quill is <l %1>.\n"
        "# a comment\nIt shines. <U> Second line. <G>\n@paragraph 13\n<G>\n");
    ASSERT_EQ(index.paragraphs.size(), 2u);
    EXPECT_EQ(index.paragraphs[0].heading, "The Heron Quill");
    EXPECT_EQ(index.paragraphs[0].firstLine, "The quill is [state]. It shines.");
    EXPECT_EQ(index.paragraphs[0].lastLine, 3);
    EXPECT_EQ(index.paragraphs[1].heading, "");
    EXPECT_EQ(index.paragraph(13)->line, 4);
}

TEST(LspPositions, ProtocolColumnsCountUtf16CodeUnits) {
    // In bytes the characters take 1, 2, 1, 4 and 1, nine in all; in UTF-16 units 1, 1, 1, 2 and
    // 1. The literal is split because b and c are hex digits and would be drawn into the escape
    // before them.
    const std::string line = "a\xc3\xa9"
                             "b\xf0\x9f\x90\xa6"
                             "c";                   // a é b 🐦 c
    EXPECT_EQ(bookc::lsp::byteColumn(line, 2), 3);  // before b
    EXPECT_EQ(bookc::lsp::byteColumn(line, 5), 8);  // after the bird (two code units)
    EXPECT_EQ(bookc::lsp::byteColumn(line, 99), 9); // past the end: the end
    EXPECT_EQ(bookc::lsp::utf16Column(line, 8), 5);
    EXPECT_EQ(bookc::lsp::utf16Column(line, 3), 2);
    // A byte that starts no UTF-8 sequence (a Latin-1 book) counts as one.
    EXPECT_EQ(bookc::lsp::utf16Column("\xe9t\xe9", 3), 3);
    EXPECT_EQ(bookc::lsp::pathOfUri("file:///home/a/b%20c.book"), "/home/a/b c.book");
    EXPECT_EQ(bookc::lsp::pathOfUri("untitled:1"), "untitled:1");
}

} // namespace

#endif
